// A steady frame over existing entities allocates nothing. This executable replaces the global
// allocation functions to count calls between a warm-up frame and the measured frames.

#include <gtest/gtest.h>

#include "tests/platform/ecs/test_context.h"
#include "tests/platform/support/allocation_count.h"

namespace ecs_test {
namespace {

struct CountingListener : IMoneyListener {
    long calls = 0;
    void OnMoney(TestEntity*, int value) override { calls += value > 0 ? 1 : 0; }
};

// Writes flags and replaces data on every entity, as gameplay-facing systems do.
struct Writer : ecs::IExecuteSystem {
    TestContext* ctx = nullptr;
    std::vector<TestEntity*> buffer;
    int frame = 0;
    void Execute() override {
        ++frame;
        ctx->GetEntities(buffer);
        for (TestEntity* e : buffer) {
            e->isMarked(true);
            e->ReplaceMoney(frame % 3 == 0 ? 5 : frame);  // equal values too
            e->ReplacePosition(frame, -frame);
        }
        // A unique lookup each frame, as unique accessors do.
        if (ctx->GetGroup(M(Idx::Name))->GetSingleEntity() == nullptr) ++missing;
    }
    int missing = 0;
};

// The generated self-event shape: filter, read the value, copy the listeners, call them.
struct MoneyEvents : ecs::ReactiveSystem<TestEntity> {
    explicit MoneyEvents(TestContext* ctx) : ecs::ReactiveSystem<TestEntity>(ctx, M(Idx::Money)) {}
    bool Filter(TestEntity* e) override { return e->hasMoney() && e->hasMoneyListener(); }
    void Execute(std::vector<TestEntity*>& entities) override {
        for (TestEntity* e : entities) {
            const int value = e->money()->value;
            listenerBuffer.clear();
            const auto& list = e->moneyListener()->value;
            listenerBuffer.insert(listenerBuffer.end(), list.begin(), list.end());
            for (IMoneyListener* l : listenerBuffer) l->OnMoney(e, value);
        }
    }
    std::vector<IMoneyListener*> listenerBuffer;
};

// The any-event shape: a snapshot of the listener entities into a reused buffer.
struct AnyMarkedEvents : ecs::ReactiveSystem<TestEntity> {
    explicit AnyMarkedEvents(TestContext* ctx)
        : ecs::ReactiveSystem<TestEntity>(ctx, M(Idx::Marked)), listeners(ctx->GetGroup(M(Idx::MoneyListener))) {}
    bool Filter(TestEntity* e) override { return e->isMarked(); }
    void Execute(std::vector<TestEntity*>& entities) override {
        for (TestEntity* e : entities) {
            listeners->GetEntities(entityBuffer);
            for (TestEntity* le : entityBuffer) {
                listenerBuffer.clear();
                const auto& list = le->moneyListener()->value;
                listenerBuffer.insert(listenerBuffer.end(), list.begin(), list.end());
                for (IMoneyListener* l : listenerBuffer) l->OnMoney(e, 1);
            }
        }
    }
    ecs::Group<TestEntity>* listeners;
    std::vector<TestEntity*> entityBuffer;
    std::vector<IMoneyListener*> listenerBuffer;
};

// The generated cleanup shape: snapshot, then clear the flag on each.
struct RemoveMarked : ecs::ICleanupSystem {
    explicit RemoveMarked(TestContext* ctx) : group(ctx->GetGroup(M(Idx::Marked))) {}
    void Cleanup() override {
        group->GetEntities(buffer);
        for (TestEntity* e : buffer) e->isMarked(false);
    }
    ecs::Group<TestEntity>* group;
    std::vector<TestEntity*> buffer;
};

TEST(EcsAllocationTest, SteadyFrameAllocatesNothing) {
    TestContext ctx;
    CountingListener a, b;
    std::vector<TestEntity*> entities;
    for (int i = 0; i < 64; ++i) {
        TestEntity* e = ctx.CreateEntity();
        e->AddMoney(0);
        e->AddPosition(0, 0);
        if (i % 4 == 0) {
            e->AddMoneyListener(&a);
            e->AddMoneyListener(&b);
        }
        entities.push_back(e);
    }
    ctx.CreateEntity()->AddName("unique");
    // Groups the frame never touches directly still watch the changes.
    ctx.GetGroup(ecs::Matcher::AllOf({Idx::Money, Idx::Position}));
    ctx.GetGroup(ecs::Matcher::AnyOf({Idx::Marked, Idx::Name}));
    auto removedMarks = ctx.CreateCollector(M(Idx::Marked), ecs::GroupEvent::Removed);

    ecs::Systems root;
    root.Add<Writer>().ctx = &ctx;
    auto& events = root.Add<ecs::Systems>();
    auto& moneyEvents = events.Add<MoneyEvents>(&ctx);
    events.Add<AnyMarkedEvents>(&ctx);
    root.Add<ecs::Systems>().Add<RemoveMarked>(&ctx);
    root.Initialize();

    auto frame = [&] {
        root.Execute();
        root.Cleanup();
        removedMarks->ClearCollectedEntities();
    };
    frame();  // warm-up: buffers and pools reach their size
    frame();

    EXPECT_EQ(alloc_count::CountAllocations([&] {
                  for (int i = 0; i < 200; ++i) frame();
              }),
              0);
    EXPECT_GT(a.calls, 0);
    EXPECT_EQ(moneyEvents.collector().count(), 0);
    EXPECT_EQ(ctx.GetGroup(M(Idx::Marked))->count(), 0);
}

}  // namespace
}  // namespace ecs_test
