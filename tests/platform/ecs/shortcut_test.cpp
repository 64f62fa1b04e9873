// The framework's shortcuts keep its rules: owners past the in-place room of the owner set,
// component rows made in blocks, collectors told directly beside other observers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/ecs/test_context.h"

namespace ecs_test {
namespace {

using ecs::EntityError;

// Gives back the message of an EntityError, or "no error" when nothing was thrown. None of the
// expected texts occurs in that fallback, so a refusal that does not come fails the check. Other
// exception types are not caught here and fail the calling test.
std::string ErrorOf(const std::function<void()>& act) {
    try {
        act();
    } catch (const EntityError& err) {
        return err.message();
    }
    return "no error";
}

TEST(EcsOwnerSetTest, ManyOwnersAreCheckedPastTheInPlaceRoom) {
    TestContext ctx;
    TestEntity* e = ctx.CreateEntity();
    std::vector<int> owners(20);
    for (int& o : owners) e->Retain(&o);
    // The context itself retains each entity it creates, so twenty owners make 21.
    EXPECT_EQ(e->retainCount(), 21);
    for (int& o : owners) EXPECT_NE(ErrorOf([&] { e->Retain(&o); }).find("retains it already"), std::string::npos);
    // Every other one first, so owners leave from the middle of the set.
    for (std::size_t i = 0; i < owners.size(); i += 2) e->Release(&owners[i]);
    // Indices 0, 2 ... 18 are ten releases: 21 - 10 = 11. The number also shows that the twenty
    // refused retains above added nothing.
    EXPECT_EQ(e->retainCount(), 11);
    EXPECT_NE(ErrorOf([&] { e->Release(&owners[0]); }).find("does not retain it"), std::string::npos);
    for (std::size_t i = 1; i < owners.size(); i += 2) e->Release(&owners[i]);
    EXPECT_EQ(e->retainCount(), 1);
    // Only the context's own retain is left, so destroying drops the count to zero and the entity
    // goes straight to the reusable ones.
    e->Destroy();
    EXPECT_EQ(ctx.reusableEntitiesCount(), 1);
}

TEST(EcsOwnerSetTest, TheStandAloneCounterChecksOwnersAlike) {
    // No context stands behind this counter, so there is no retain to start with: twelve owners
    // give 12, not 13.
    auto counter = ecs::MakeOwnerCheckingRetainCounter(nullptr);
    std::vector<int> owners(12);
    for (int& o : owners) counter->Retain(&o);
    EXPECT_EQ(counter->retainCount(), 12);
    EXPECT_EQ(ErrorOf([&] { counter->Retain(&owners[11]); }), "Cannot retain an entity: the owner retains it already!");
    for (int& o : owners) counter->Release(&o);
    EXPECT_EQ(ErrorOf([&] { counter->Release(&owners[0]); }),
              "Cannot release an entity: the owner does not retain it!");
}

// Another kind of counter is still the one the entity asks.
struct CountingCounter : ecs::IRetainCounter {
    // A bare number with no memory of who retains: one owner may count several times, and nothing
    // stops it from going below zero.
    int n = 0;
    int retainCount() const override { return n; }
    void Retain(const void*) override { ++n; }
    void Release(const void*) override { --n; }
};

TEST(EcsOwnerSetTest, ACounterOfAnotherKindIsUsed) {
    ecs::Context<TestEntity> ctx(
        Idx::Total, 0, MakeInfo(), [](ecs::Entity*) { return std::make_unique<CountingCounter>(); },
        [] { return static_cast<ecs::Entity*>(new TestEntity()); });
    TestEntity* e = ctx.CreateEntity();
    int owner;
    e->Retain(&owner);
    e->Retain(&owner);  // this kind does not check owners
    EXPECT_EQ(e->retainCount(), 3);
    // The context gives up its retain, 3 - 1 = 2, so the entity must wait among the retained ones.
    // The second release below brings it to zero and must still hand it back for reuse, although
    // this counter only counts.
    e->Destroy();
    EXPECT_EQ(ctx.retainedEntitiesCount(), 1);
    e->Release(&owner);
    e->Release(&owner);
    EXPECT_EQ(ctx.reusableEntitiesCount(), 1);
}

TEST(EcsOwnerSetTest, ACounterOfAnotherKindFollowsAReactiveBatch) {
    ecs::Context<TestEntity> ctx(
        Idx::Total, 0, MakeInfo(), [](ecs::Entity*) { return std::make_unique<CountingCounter>(); },
        [] { return static_cast<ecs::Entity*>(new TestEntity()); });
    // The system has to exist before the component is added, since it collects the entity when the
    // added event arrives.
    LambdaReactive sys(&ctx, M(Idx::Money));
    TestEntity* e = ctx.CreateEntity();
    e->AddMoney(1);
    int during = 0;
    // The count is read inside the reaction because the system's retain on a collected entity ends
    // with the batch; afterwards only the context and the group are left.
    sys.react = [&](std::vector<TestEntity*>& es) { during = es.front()->retainCount(); };
    sys.Execute();
    EXPECT_EQ(during, 3);  // context, group, system
    EXPECT_EQ(e->retainCount(), 2);
}

// Handing a retain over keeps the owner checks and the owner's place.
TEST(EcsOwnerSetTest, PassingARetain) {
    TestContext ctx;
    TestEntity* e = ctx.CreateEntity();
    int from, to, other;
    e->Retain(&from);
    e->Retain(&other);
    // The handover swaps the owner without a change in the count, which stays at context, `to` and
    // `other`.
    e->PassRetain(&from, &to);
    EXPECT_EQ(e->retainCount(), 3);
    EXPECT_NE(ErrorOf([&] { e->Release(&from); }).find("does not retain it"), std::string::npos);
    EXPECT_THROW(e->PassRetain(&from, &to), EntityError);   // `from` holds nothing
    EXPECT_THROW(e->PassRetain(&to, &other), EntityError);  // `other` holds it already
    // A refused pass must leave both owners as they were. The two releases below would throw if
    // either had lost its retain.
    EXPECT_EQ(e->retainCount(), 3);
    e->Release(&to);
    e->Release(&other);
    EXPECT_EQ(e->retainCount(), 1);
}

TEST(EcsComponentRowsTest, EntitiesOfSeveralBlocksKeepTheirOwnComponents) {
    TestContext ctx;
    std::vector<TestEntity*> entities;
    for (int i = 0; i < 150; ++i) {
        TestEntity* e = ctx.CreateEntity();
        e->AddMoney(i);
        // x and y get opposite values, so a row shared by two entities or a mix-up of the fields
        // would show up in the checks below.
        e->AddPosition(i, -i);
        entities.push_back(e);
    }
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ(entities[i]->money()->value, i);
        EXPECT_EQ(entities[i]->position()->y, -i);
        EXPECT_FALSE(entities[i]->isMarked());
    }
    ctx.DestroyAllEntities();
    for (int i = 0; i < 150; ++i) {
        TestEntity* e = ctx.CreateEntity();
        // The vector starts with a stray element, so an empty result proves both that the reused
        // entity has no components and that the call clears what it is given.
        std::vector<int> indices{-1};
        e->GetComponentIndices(indices);
        EXPECT_TRUE(indices.empty());
    }
    // All 150 destroyed entities were taken up again by the loop, so none is left over.
    EXPECT_EQ(ctx.reusableEntitiesCount(), 0);
}

// Keeps only the kind of each event, in the order of arrival; that order is what the test
// compares.
struct Recorder : ecs::IGroupObserver {
    std::vector<std::string> heard;
    void OnEntityAdded(ecs::GroupBase&, ecs::Entity*, int, ecs::IComponent*) override { heard.push_back("added"); }
    void OnEntityRemoved(ecs::GroupBase&, ecs::Entity*, int, ecs::IComponent*) override { heard.push_back("removed"); }
    void OnEntityUpdated(ecs::GroupBase&, ecs::Entity*, int, ecs::IComponent*, ecs::IComponent*) override {
        heard.push_back("updated");
    }
};

TEST(EcsCollectorShortcutTest, CollectorsBesideOtherObserversAndAlone) {
    TestContext ctx;
    auto* group = ctx.GetGroup(M(Idx::Money));
    auto added = ctx.CreateCollector(M(Idx::Money), ecs::GroupEvent::Added);
    Recorder recorder;
    // The recorder is registered between the two collectors, so the group has to tell a mix of
    // observer kinds.
    group->AddObserver(&recorder);
    auto removed = ctx.CreateCollector(M(Idx::Money), ecs::GroupEvent::Removed);
    TestEntity* e = ctx.CreateEntity();

    e->AddMoney(1);
    e->ReplaceMoney(2);
    // The first entry comes from the add. The replace gives the other three, in the order removed,
    // added, updated, although the entity never leaves the group.
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"added", "removed", "added", "updated"}));
    EXPECT_EQ(added->count(), 1);
    EXPECT_EQ(removed->count(), 1);  // a replace reports the entity removed too

    // Without the recorder the collectors are told alone, the same way.
    group->RemoveObserver(&recorder);
    // Emptied first, so the counts below can come only from the next replace.
    added->ClearCollectedEntities();
    removed->ClearCollectedEntities();
    e->ReplaceMoney(3);
    EXPECT_EQ(recorder.heard.size(), 4u);
    EXPECT_EQ(added->count(), 1);
    EXPECT_EQ(removed->count(), 1);
    added->ClearCollectedEntities();
    removed->ClearCollectedEntities();
    e->RemoveMoney();
    // A plain removal raises no added event, unlike a replace.
    EXPECT_EQ(added->count(), 0);
    EXPECT_EQ(removed->count(), 1);
    removed->ClearCollectedEntities();

    // A collector made an observer of a group it was not made for collects nothing from it.
    auto names = ctx.CreateCollector(M(Idx::Name));
    group->AddObserver(names.get());
    e->AddMoney(4);
    EXPECT_EQ(names->count(), 0);
    EXPECT_EQ(added->count(), 1);
    group->RemoveObserver(names.get());
    added->ClearCollectedEntities();
    // A collector retains what it has collected, so the count is back at two only because `added`
    // and `removed` were cleared and `names` took nothing.
    EXPECT_EQ(e->retainCount(), 2);  // the context and the group
}

}  // namespace
}  // namespace ecs_test
