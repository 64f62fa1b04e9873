/*
 * Checks matchers as values and groups as live sets of entities. The context turns a matcher into
 * a group, and component changes on an entity then move it in or out of that group and notify the
 * group's observers in turn. Contexts are local to a test, so no state carries over between tests,
 * and observers are declared before the context so that they outlive its groups. Loops that change
 * membership walk a copied snapshot, because a removal reorders the group's own list.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/ecs/test_context.h"

namespace ecs_test {
namespace {

using ecs::EntityError;
using ecs::Matcher;

TEST(EcsMatcherTest, EqualityByIndexSetAndCombination) {
    const Matcher money = M(Idx::Money);
    const Matcher name = M(Idx::Name);
    // Order and repeats must not matter: Money, Name, Money reduces to the same set as Name,
    // Money. Groups are shared by matcher equality, so a difference here would split one group
    // into two.
    EXPECT_EQ(Matcher::AllOf({Idx::Name, Idx::Money}), Matcher::AllOf({Idx::Money, Idx::Name, Idx::Money}));
    EXPECT_EQ(Matcher::AllOf({&money, &name}), Matcher::AllOf({Idx::Money, Idx::Name}));
    EXPECT_EQ(Matcher::AnyOf({&money, &name}), Matcher::AnyOf({Idx::Money, Idx::Name}));
    // The same indices under the other combination are another condition, so the kind takes part
    // in equality.
    EXPECT_FALSE(Matcher::AllOf({Idx::Money, Idx::Name}) == Matcher::AnyOf({Idx::Money, Idx::Name}));
    EXPECT_EQ(Matcher::AllOf({Idx::Name, Idx::Money}).hash(), Matcher::AllOf({Idx::Money, Idx::Name}).hash());
    // The vector comparison is order-sensitive, so this also shows that indices come out sorted,
    // not in the order given.
    EXPECT_EQ(Matcher::AnyOf({Idx::Position, Idx::Money}).indices(), (std::vector<int>{Idx::Money, Idx::Position}));
}

TEST(EcsMatcherTest, PrintsWithNamesAndRefusesMeaningChangingCombinations) {
    const Matcher money = M(Idx::Money);
    const Matcher name = M(Idx::Name);
    EXPECT_EQ(money.ToString(), "AllOf(Money)");
    EXPECT_EQ(Matcher::AllOf({&money, &name}).ToString(), "AllOf(Money, Name)");
    EXPECT_EQ(Matcher::AnyOf({&name, &money}).ToString(), "AnyOf(Money, Name)");
    // Bare indices bring no names along, so the sorted numbers are printed instead: {3, 1} gives
    // 1, 3.
    EXPECT_EQ(Matcher::AllOf({3, 1}).ToString(), "AllOf(1, 3)");
    const Matcher any = Matcher::AnyOf({&money, &name});
    const Matcher all = Matcher::AllOf({&money, &name});
    // A combined matcher is one flat index set. Flattening "(Money or Name) and Money" to
    // AllOf(Money, Name) would demand both components, so mixing the kinds throws.
    EXPECT_THROW(Matcher::AllOf({&any, &money}), EntityError);
    EXPECT_THROW(Matcher::AnyOf({&all, &money}), EntityError);
    // Merging the same kind keeps the meaning: Money, Name plus Money is still the set Money,
    // Name.
    EXPECT_EQ(Matcher::AllOf({&all, &money}), all);
    EXPECT_EQ(Matcher::AnyOf({&any, &money}), any);
}

TEST(EcsGroupTest, SameGroupForEqualMatcherAndFilledOnCreation) {
    TestContext ctx;
    TestEntity* a = ctx.CreateEntity();
    a->AddMoney(1);
    a->AddName("a");
    ctx.CreateEntity()->AddMoney(2);
    // Both entities got their components before this first request, so the group has to be filled
    // from the entities that exist already.
    auto* g = ctx.GetGroup(Matcher::AllOf({Idx::Name, Idx::Money}));
    EXPECT_EQ(g, ctx.GetGroup(Matcher::AllOf({Idx::Money, Idx::Name})));
    EXPECT_NE(static_cast<ecs::GroupBase*>(g), ctx.GetGroup(Matcher::AnyOf({Idx::Money, Idx::Name})));
    // The second entity has Money but no Name, so one of the two matches.
    EXPECT_EQ(g->count(), 1);
    EXPECT_TRUE(g->ContainsEntity(a));
}

// Which of three groups holds the entity after each step.
TEST(EcsGroupTest, MembershipFollowsAddRemoveReplaceAndDestroy) {
    TestContext ctx;
    auto* allOf = ctx.GetGroup(Matcher::AllOf({Idx::Money, Idx::Name}));
    auto* anyOf = ctx.GetGroup(Matcher::AnyOf({Idx::Money, Idx::Name}));
    auto* money = ctx.GetGroup(M(Idx::Money));
    TestEntity* e = ctx.CreateEntity();
    // The flags give the expected membership after the step has run. Steps build on each other, so
    // moving or dropping a row changes what the later rows must say.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool inAll, inAny, inMoney;
    };
    // The second replace follows a removal, so it finds no Money and acts as an add: the entity
    // comes back into all three groups.
    const Step steps[] = {
        {"add money", [&] { e->AddMoney(1); }, false, true, true},
        {"add name", [&] { e->AddName("x"); }, true, true, true},
        {"replace money", [&] { e->ReplaceMoney(2); }, true, true, true},
        {"remove money", [&] { e->RemoveMoney(); }, false, true, false},
        {"add marked", [&] { e->isMarked(true); }, false, true, false},
        {"replace money again", [&] { e->ReplaceMoney(3); }, true, true, true},
        {"destroy", [&] { e->Destroy(); }, false, false, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(allOf->ContainsEntity(e), s.inAll);
        EXPECT_EQ(anyOf->ContainsEntity(e), s.inAny);
        EXPECT_EQ(money->ContainsEntity(e), s.inMoney);
        EXPECT_EQ(money->count(), s.inMoney ? 1 : 0);
    }
}

TEST(EcsGroupTest, MembersInEntryOrderWithSwapRemoval) {
    TestContext ctx;
    auto* g = ctx.GetGroup(M(Idx::Money));
    std::vector<TestEntity*> e;
    for (int i = 0; i < 4; ++i) {
        e.push_back(ctx.CreateEntity());
        e.back()->AddMoney(i);
    }
    EXPECT_EQ(g->GetEntities(), (std::vector<TestEntity*>{e[0], e[1], e[2], e[3]}));
    e[1]->RemoveMoney();
    // The last member fills the gap: without e[1], e[3] moves to slot 1 and e[2] stays where it
    // was.
    EXPECT_EQ(g->GetEntities(), (std::vector<TestEntity*>{e[0], e[3], e[2]}));
    e[1]->AddMoney(9);
    // An entity that returns goes to the end and does not get its old slot back.
    EXPECT_EQ(g->GetEntities(), (std::vector<TestEntity*>{e[0], e[3], e[2], e[1]}));
}

TEST(EcsGroupTest, SingleEntity) {
    TestContext ctx;
    EXPECT_EQ(ctx.markedEntity(), nullptr);
    TestEntity* a = ctx.CreateEntity();
    a->isMarked(true);
    EXPECT_EQ(ctx.markedEntity(), a);
    // A second marked entity makes the single-entity getter ambiguous. It then throws and does not
    // pick one of them.
    ctx.CreateEntity()->isMarked(true);
    try {
        ctx.markedEntity();
        ADD_FAILURE() << "no error";
    } catch (const EntityError& err) {
        EXPECT_NE(err.message().find("AllOf(Marked)"), std::string::npos) << err.message();
        EXPECT_NE(err.message().find("2 entities"), std::string::npos) << err.message();
    }
}

TEST(EcsGroupTest, SnapshotIsSafeWhileDestroying) {
    TestContext ctx;
    auto* g = ctx.GetGroup(M(Idx::Money));
    for (int i = 0; i < 5; ++i) ctx.CreateEntity()->AddMoney(i);
    std::vector<TestEntity*> buffer;
    // Destroying an entity takes it out of the group, which would change the list under the loop.
    // The copy keeps all five pointers in place.
    g->GetEntities(buffer);
    int visited = 0;
    for (TestEntity* e : buffer) {
        ++visited;
        e->Destroy();
    }
    EXPECT_EQ(visited, 5);
    EXPECT_EQ(g->count(), 0);
    // Nothing but the context and the group held these entities, so all five objects are free for
    // reuse at once.
    EXPECT_EQ(ctx.reusableEntitiesCount(), 5);
}

// The cleanup-system shape: a remove over a snapshot visits every member that was there.
TEST(EcsGroupTest, CleanupOverSnapshotVisitsEveryEntityOfThePassStart) {
    TestContext ctx;
    auto* g = ctx.GetGroup(M(Idx::Marked));
    std::vector<TestEntity*> all;
    for (int i = 0; i < 6; ++i) {
        all.push_back(ctx.CreateEntity());
        all.back()->isMarked(true);
    }
    std::vector<TestEntity*> buffer;
    g->GetEntities(buffer);
    std::vector<TestEntity*> visited;
    for (TestEntity* e : buffer) {
        visited.push_back(e);
        // Clearing the mark moves the group's last member into the gap. A forward walk over the
        // live list would skip that member; the snapshot does not move.
        e->isMarked(false);
    }
    EXPECT_EQ(visited, all);
    EXPECT_EQ(g->count(), 0);
}

// Writes group events as text so that a test can compare order and values in one step. The cast in
// value() is unchecked, so attach it just to groups whose events carry a MoneyComponent.
struct Recorder : ecs::IGroupObserver {
    std::vector<std::string> log;
    void OnEntityAdded(ecs::GroupBase&, ecs::Entity*, int, ecs::IComponent* c) override {
        log.push_back("added " + value(c));
    }
    void OnEntityRemoved(ecs::GroupBase&, ecs::Entity*, int, ecs::IComponent* c) override {
        log.push_back("removed " + value(c));
    }
    void OnEntityUpdated(ecs::GroupBase&, ecs::Entity*, int, ecs::IComponent* p, ecs::IComponent* c) override {
        log.push_back("updated " + value(p) + "->" + value(c));
    }
    static std::string value(ecs::IComponent* c) { return std::to_string(static_cast<MoneyComponent*>(c)->value); }
};

TEST(EcsGroupTest, ReplaceReportsRemovedAddedUpdated) {
    TestContext ctx;
    Recorder rec;
    auto* g = ctx.GetGroup(M(Idx::Money));
    g->AddObserver(&rec);
    g->AddObserver(&rec);  // once only
    TestEntity* e = ctx.CreateEntity();
    e->AddMoney(1);
    e->ReplaceMoney(2);
    e->RemoveMoney();
    // A replace is reported as three events, old out, new in, then the pair: 1 to 2 gives "removed
    // 1", "added 2", "updated 1->2". The double registration would show up here as doubled lines.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"added 1", "removed 1", "added 2", "updated 1->2", "removed 2"}));
    g->RemoveObserver(&rec);
    e->AddMoney(3);
    // Still the five lines from before: adding Money after the observer was taken off leaves no
    // trace.
    EXPECT_EQ(rec.log.size(), 5u);
}

// An observer that removes another during a dispatch: the removed one hears nothing more.
TEST(EcsGroupTest, ObserverRemovedDuringDispatchIsSkipped) {
    // Observers are declared before the context: they must not die before its groups.
    Recorder second;
    // Unregisters the victim from inside the callback, while the group is still going through its
    // observers.
    struct Remover : ecs::IGroupObserver {
        ecs::GroupBase* group;
        ecs::IGroupObserver* victim;
        void OnEntityAdded(ecs::GroupBase&, ecs::Entity*, int, ecs::IComponent*) override {
            group->RemoveObserver(victim);
        }
        void OnEntityRemoved(ecs::GroupBase&, ecs::Entity*, int, ecs::IComponent*) override {}
        void OnEntityUpdated(ecs::GroupBase&, ecs::Entity*, int, ecs::IComponent*, ecs::IComponent*) override {}
    } first;
    TestContext ctx;
    auto* g = ctx.GetGroup(M(Idx::Money));
    first.group = g;
    first.victim = &second;
    // The order of registration matters: the remover must be called before its victim, or the
    // victim would already have logged the change.
    g->AddObserver(&first);
    g->AddObserver(&second);
    ctx.CreateEntity()->AddMoney(1);
    EXPECT_TRUE(second.log.empty());
}

// An observer that adds another during a dispatch: the added one hears only the changes
// after that dispatch, not the one being dispatched.
TEST(EcsGroupTest, ObserverAddedDuringDispatchHearsOnlyLaterChanges) {
    Recorder late;
    // Registers the newcomer from inside the callback. It does so again on the add that belongs to
    // a later replace, which has no effect because an observer is registered once.
    struct Adder : ecs::IGroupObserver {
        ecs::GroupBase* group;
        ecs::IGroupObserver* newcomer;
        void OnEntityAdded(ecs::GroupBase&, ecs::Entity*, int, ecs::IComponent*) override {
            group->AddObserver(newcomer);
        }
        void OnEntityRemoved(ecs::GroupBase&, ecs::Entity*, int, ecs::IComponent*) override {}
        void OnEntityUpdated(ecs::GroupBase&, ecs::Entity*, int, ecs::IComponent*, ecs::IComponent*) override {}
    } first;
    TestContext ctx;
    auto* g = ctx.GetGroup(M(Idx::Money));
    first.group = g;
    first.newcomer = &late;
    g->AddObserver(&first);
    TestEntity* e = ctx.CreateEntity();
    e->AddMoney(1);
    EXPECT_TRUE(late.log.empty()) << "it came in during the dispatch of this change";
    e->ReplaceMoney(2);
    // The replace reaches the newcomer in full, starting with the removal of a value whose adding
    // it never heard.
    EXPECT_EQ(late.log, (std::vector<std::string>{"removed 1", "added 2", "updated 1->2"}));
    g->RemoveObserver(&late);
}

}  // namespace
}  // namespace ecs_test
