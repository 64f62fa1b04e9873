// Costs of the framework's per-frame operations. Run by hand in a release build.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ecs/per_unit.h"

#include "tests/platform/ecs/test_context.h"

namespace {

using namespace ecs_test;
namespace ecs = platform::ecs;
using ecs_bench::PerUnit;

// Several groups over the indices touched, so every change is reported to all of them.
void WatchMoney(TestContext& ctx, int groups) {
    // The order matters, since a count of n takes the first n matchers. On an entity that already
    // has Position, adding Money with n = 4 makes it enter the first three groups, while the
    // fourth already held it through Position and sees only a changed component.
    const std::vector<ecs::Matcher> extra{
        ecs::Matcher::AllOf({Idx::Money}),
        ecs::Matcher::AllOf({Idx::Money, Idx::Position}),
        ecs::Matcher::AnyOf({Idx::Money, Idx::Name}),
        ecs::Matcher::AnyOf({Idx::Money, Idx::Position}),
        ecs::Matcher::AllOf({Idx::Money, Idx::Marked}),
        ecs::Matcher::AnyOf({Idx::Money, Idx::HashCode}),
        ecs::Matcher::AnyOf({Idx::Money, Idx::Marked, Idx::Name}),
        ecs::Matcher::AllOf({Idx::Money, Idx::Name}),
    };
    // The second bound caps the count at the eight matchers, so a larger request watches all of
    // them and does not read past the end.
    for (int i = 0; i < groups && i < static_cast<int>(extra.size()); ++i) ctx.GetGroup(extra[i]);
}

// Create, add one or two components, destroy.
void BM_CreateDestroy(benchmark::State& state) {
    TestContext ctx;
    WatchMoney(ctx, 2);
    // With one component the entity enters only the Money group. With two, AddPosition also brings
    // it into the Money and Position group, so the second row pays for one more membership change.
    const bool two = state.range(0) == 2;
    for (auto _ : state) {
        TestEntity* e = ctx.CreateEntity();
        e->AddMoney(1);
        if (two) e->AddPosition(1, 2);
        e->Destroy();
        // Only the pointer's value is passed on; the destroyed entity is not read.
        benchmark::DoNotOptimize(e);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateDestroy)->Arg(1)->Arg(2);

void BM_IterateGroupTwoComponents(benchmark::State& state) {
    TestContext ctx;
    // The group exists before the entities do, so each one joins it in the set-up when AddPosition
    // completes the pair. The timed loop only reads.
    auto* group = ctx.GetGroup(ecs::Matcher::AllOf({Idx::Money, Idx::Position}));
    for (int i = 0; i < state.range(0); ++i) {
        TestEntity* e = ctx.CreateEntity();
        e->AddMoney(i);
        e->AddPosition(i, -i);
    }
    long sum = 0;
    for (auto _ : state) {
        for (ecs::Entity* member : group->entitiesView()) {
            // The group hands out base pointers and this cast is unchecked; it relies on a
            // TestContext holding only TestEntity objects. Both components can be dereferenced
            // without a test because AllOf admits only entities that have them.
            auto* e = static_cast<TestEntity*>(member);
            sum += e->money()->value + e->position()->x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));  // per entity
    PerUnit(state, "per_entity", static_cast<double>(state.range(0)));
}
BENCHMARK(BM_IterateGroupTwoComponents)->Arg(10000);

void BM_FlagWrite(benchmark::State& state) {
    TestContext ctx;
    ctx.GetGroup(M(Idx::Marked));
    // The entity never gets a Name, so this group matches through Marked alone: setting the flag
    // enters both groups and clearing it leaves both.
    ctx.GetGroup(ecs::Matcher::AnyOf({Idx::Marked, Idx::Name}));
    auto collector = ctx.CreateCollector(M(Idx::Marked));
    TestEntity* e = ctx.CreateEntity();
    for (auto _ : state) {
        e->isMarked(true);
        e->isMarked(false);
        // Clearing here gives every iteration the same start. Otherwise the entity would be
        // collected already from the second iteration on, and adding it again would be a different
        // cost.
        collector->ClearCollectedEntities();
    }
    state.SetItemsProcessed(state.iterations() * 2);  // per write
}
BENCHMARK(BM_FlagWrite);

// Add, replace and remove a component that `groups` groups watch; with a collector, it
// collects the entity and is cleared every iteration.
void AddReplaceRemove(benchmark::State& state, bool withCollector) {
    TestContext ctx;
    WatchMoney(ctx, static_cast<int>(state.range(0)));
    auto collector = withCollector ? ctx.CreateCollector(M(Idx::Money)) : nullptr;
    TestEntity* e = ctx.CreateEntity();
    // Position stays for the whole run, so the groups that pair it with Money can gain and lose
    // the entity.
    e->AddPosition(1, 1);
    int v = 0;
    for (auto _ : state) {
        // The counter rises before each write, so the replacement always differs from the value
        // added: the first pass adds 1 and replaces it with 2, the second adds 3 and replaces it
        // with 4. The removal must end the pass, because the next one adds the component again.
        e->AddMoney(++v);
        e->ReplaceMoney(++v);
        e->RemoveMoney();
        if (collector) collector->ClearCollectedEntities();
    }
    state.SetItemsProcessed(state.iterations() * 3);  // per operation
    // Three operations share one iteration, so a pass of 90 ns is shown as 30 ns per operation.
    PerUnit(state, "per_op", 3);
}

void BM_AddReplaceRemove(benchmark::State& state) { AddReplaceRemove(state, true); }
BENCHMARK(BM_AddReplaceRemove)->Arg(1)->Arg(4)->Arg(8);

void BM_ReactiveSystem(benchmark::State& state) {
    TestContext ctx;
    LambdaReactive sys(&ctx, M(Idx::Money));
    // The reaction dereferences money(), so entities without it have to be dropped here first.
    sys.filter = [](TestEntity* e) { return e->hasMoney(); };
    long sum = 0;
    sys.react = [&sum](std::vector<TestEntity*>& es) {
        for (TestEntity* e : es) sum += e->money()->value;
    };
    std::vector<TestEntity*> entities;
    for (int i = 0; i < state.range(0); ++i) {
        entities.push_back(ctx.CreateEntity());
        entities.back()->AddMoney(i);
    }
    // Handles the entities collected by the AddMoney calls of the set-up, which keeps that work
    // out of the timing.
    sys.Execute();
    for (auto _ : state) {
        // The value is 1 in every pass, so this row relies on a replacement being reported even
        // when the number stays the same.
        for (TestEntity* e : entities) e->ReplaceMoney(1);  // collected
        sys.Execute();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));  // per entity: replace + reaction
    PerUnit(state, "per_entity", static_cast<double>(state.range(0)));
}
BENCHMARK(BM_ReactiveSystem)->Arg(16)->Arg(256)->Arg(4096);

struct Listener : IMoneyListener {
    long sum = 0;
    void OnMoney(TestEntity*, int value) override { sum += value; }
};

// Overriding Execute with a vector parameter hides the base's Execute without one. The using
// declaration brings it back, and the benchmark needs it to start a run.
struct MoneyEvents : ecs::ReactiveSystem<TestEntity> {
    explicit MoneyEvents(TestContext* ctx) : ecs::ReactiveSystem<TestEntity>(ctx, M(Idx::Money)) {}
    using ecs::ReactiveSystem<TestEntity>::Execute;
    // Execute dereferences both components, so an entity missing either must not get through.
    bool Filter(TestEntity* e) override { return e->hasMoney() && e->hasMoneyListener(); }
    void Execute(std::vector<TestEntity*>& entities) override {
        for (TestEntity* e : entities) {
            const int value = e->money()->value;
            // The listeners are copied before any is called, so a callback that changes the
            // entity's list cannot invalidate this loop. The value is read beforehand for the same
            // reason, and all listeners get the same number.
            buffer.clear();
            const auto& list = e->moneyListener()->value;
            buffer.insert(buffer.end(), list.begin(), list.end());
            for (IMoneyListener* l : buffer) l->OnMoney(e, value);
        }
    }
    // Holds the listeners of one entity at a time. It is a member so that its capacity is reused
    // from run to run.
    std::vector<IMoneyListener*> buffer;
};

void BM_EventDispatch(benchmark::State& state) {
    TestContext ctx;
    MoneyEvents events(&ctx);
    // Sized once and never grown, because the entity keeps the addresses of these elements.
    std::vector<Listener> listeners(static_cast<std::size_t>(state.range(0)));
    TestEntity* e = ctx.CreateEntity();
    for (Listener& l : listeners) e->AddMoneyListener(&l);
    e->AddMoney(0);
    events.Execute();
    int v = 0;
    for (auto _ : state) {
        // One replacement is one notification however many listeners there are: with 16, a single
        // iteration makes 16 OnMoney calls but counts as one item.
        e->ReplaceMoney(++v);
        events.Execute();
    }
    benchmark::DoNotOptimize(listeners.front().sum);
    state.SetItemsProcessed(state.iterations());  // per notification (all listeners)
}
BENCHMARK(BM_EventDispatch)->Arg(1)->Arg(4)->Arg(16);

void BM_CleanupPass(benchmark::State& state) {
    TestContext ctx;
    auto* group = ctx.GetGroup(M(Idx::Marked));
    std::vector<TestEntity*> entities;
    for (int i = 0; i < state.range(0); ++i) entities.push_back(ctx.CreateEntity());
    std::vector<TestEntity*> buffer;
    for (auto _ : state) {
        for (TestEntity* e : entities) e->isMarked(true);
        // Clearing the flag takes the entity out of the group, so the members are first copied to
        // a buffer and the loop runs over that. The buffer lives outside the timed loop to keep
        // its storage. Every pass ends with the group empty, ready for the flags to be set again.
        group->GetEntities(buffer);
        for (TestEntity* e : buffer) e->isMarked(false);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));  // per entity: set + cleanup
}
BENCHMARK(BM_CleanupPass)->Arg(16)->Arg(256)->Arg(4096);

void BM_UniqueLookup(benchmark::State& state) {
    TestContext ctx;
    // The remainder keeps both indices below Idx::Total when i runs past it. Each group pairs
    // neighbouring indices, starting with 0 and 1.
    for (int i = 0; i < 8; ++i) ctx.GetGroup(ecs::Matcher::AllOf({i % Idx::Total, (i + 1) % Idx::Total}));
    // Exactly one entity carries the flag, as a lookup of a unique entity expects.
    ctx.CreateEntity()->isMarked(true);
    for (auto _ : state) benchmark::DoNotOptimize(ctx.markedEntity());
    state.SetItemsProcessed(state.iterations());
    PerUnit(state, "per_lookup", 1);
}
BENCHMARK(BM_UniqueLookup);

// The rows below have the shapes of the comparison against the reference framework: nothing
// watches what the row does not name.

// No group, no collector: one iteration is the whole sequence.
void BM_RowCreateTwoComponentsDestroy(benchmark::State& state) {
    TestContext ctx;
    for (auto _ : state) {
        TestEntity* e = ctx.CreateEntity();
        e->AddMoney(1);
        e->AddPosition(1, 2);
        e->Destroy();
        benchmark::DoNotOptimize(e);
    }
    PerUnit(state, "per_sequence", 1);
}
BENCHMARK(BM_RowCreateTwoComponentsDestroy);

// 1, 4 or 8 groups over the changed component, no collector.
void BM_RowAddReplaceRemove(benchmark::State& state) { AddReplaceRemove(state, false); }
BENCHMARK(BM_RowAddReplaceRemove)->Arg(1)->Arg(4)->Arg(8);

// One group over the flag.
void BM_RowFlagSetClear(benchmark::State& state) {
    TestContext ctx;
    ctx.GetGroup(M(Idx::Marked));
    TestEntity* e = ctx.CreateEntity();
    for (auto _ : state) {
        e->isMarked(true);
        e->isMarked(false);
    }
    PerUnit(state, "per_pair", 1);
}
BENCHMARK(BM_RowFlagSetClear);

// A reactive system as the game writes them: replace on every entity, then one run collects
// and processes them all.
struct MoneySum : ecs::ReactiveSystem<TestEntity> {
    explicit MoneySum(TestContext* ctx) : ecs::ReactiveSystem<TestEntity>(ctx, M(Idx::Money)) {}
    using ecs::ReactiveSystem<TestEntity>::Execute;
    // Keeps the money() dereference in Execute valid.
    bool Filter(TestEntity* e) override { return e->hasMoney(); }
    void Execute(std::vector<TestEntity*>& entities) override {
        for (TestEntity* e : entities) sum += e->money()->value;
    }
    long sum = 0;
};

void BM_RowReactiveSystem(benchmark::State& state) {
    TestContext ctx;
    MoneySum sys(&ctx);
    std::vector<TestEntity*> entities;
    for (int i = 0; i < state.range(0); ++i) {
        entities.push_back(ctx.CreateEntity());
        entities.back()->AddMoney(i);
    }
    sys.Execute();
    int v = 0;
    for (auto _ : state) {
        // Raised once per pass, so all entities get the same new value. With 256 entities the
        // third pass adds 3 * 256 = 768 to the sum.
        ++v;
        for (TestEntity* e : entities) e->ReplaceMoney(v);
        sys.Execute();
    }
    benchmark::DoNotOptimize(sys.sum);
    PerUnit(state, "per_entity", static_cast<double>(state.range(0)));
}
BENCHMARK(BM_RowReactiveSystem)->Arg(256)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
