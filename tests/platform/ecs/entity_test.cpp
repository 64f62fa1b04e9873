/*
 * Checks the life of entities and their component records inside a context. Records move between
 * an entity and a pool per component index, so the tests compare pointers and pool sizes as well
 * as values. Entities are recycled too: a destroyed one becomes reusable only when its last owner
 * releases it, and links and collectors count as owners. Further tests cover refused operations,
 * callbacks that run during destruction, and what the context deletes at its end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/platform/ecs/test_context.h"

namespace ecs_test {
namespace {

using ecs::EntityError;

// Gives each test its own context, so creation indices start at 0 and pools start empty. The
// context is a fixture member and outlives the locals of the test body.
class EcsEntityTest : public ::testing::Test {
protected:
    TestContext ctx;
};

TEST(EcsEntityErrorTest, WhatJoinsMessageAndHint) {
    EntityError withHint("Something broke!", "Do it differently.");
    EXPECT_EQ(withHint.message(), "Something broke!");
    EXPECT_EQ(withHint.hint(), "Do it differently.");
    EXPECT_STREQ(withHint.what(), "Something broke!\nDo it differently.");
    // With an empty hint, what() is the message alone, without a trailing line break.
    EntityError bare("Only a message", "");
    EXPECT_STREQ(bare.what(), "Only a message");
}

TEST_F(EcsEntityTest, AddGetHasRemove) {
    TestEntity* e = ctx.CreateEntity();
    EXPECT_TRUE(e->isEnabled());
    EXPECT_EQ(e->totalComponents(), Idx::Total);
    EXPECT_FALSE(e->hasMoney());
    e->AddMoney(5);
    EXPECT_TRUE(e->hasMoney());
    EXPECT_EQ(e->money()->value, 5);
    EXPECT_TRUE(e->HasComponents({Idx::Money}));
    // HasComponents needs every listed index, while HasAnyComponent is satisfied by one. With only
    // Money attached, the same pair gives false here and true on the next line.
    EXPECT_FALSE(e->HasComponents({Idx::Money, Idx::Name}));
    EXPECT_TRUE(e->HasAnyComponent({Idx::Money, Idx::Name}));
    EXPECT_FALSE(e->HasAnyComponent({Idx::Name, Idx::Position}));
    e->RemoveMoney();
    EXPECT_FALSE(e->hasMoney());
}

// One misuse: act must throw an EntityError whose message contains messagePart. Only a part is
// compared, because the full message can hold variable text such as the entity's name.
struct MisuseCase {
    const char* name;
    std::function<void(TestContext&)> act;
    const char* messagePart;
};

// Runs each forbidden operation and checks that it is reported with a usable hint. The
// out-of-range case uses Idx::Total, which is 6 here, so the valid indices are 0 to 5.
TEST_F(EcsEntityTest, MisuseThrowsEntityErrorWithMessageAndHint) {
    const MisuseCase cases[] = {
        {"add present",
         [](TestContext& c) {
             auto* e = c.CreateEntity();
             e->AddMoney(1);
             e->AddMoney(2);
         },
         "Cannot add component 'Money' to Entity_"},
        {"remove absent", [](TestContext& c) { c.CreateEntity()->RemoveMoney(); }, "Cannot remove component 'Money'"},
        {"get absent", [](TestContext& c) { c.CreateEntity()->money(); }, "Cannot get component 'Money'"},
        {"add null", [](TestContext& c) { c.CreateEntity()->AddComponent(Idx::Money, nullptr); }, "null component"},
        {"index out of range", [](TestContext& c) { c.CreateEntity()->GetComponent(Idx::Total); }, "component index 6"},
        {"negative pool index", [](TestContext& c) { c.GetComponentPool(-1); }, "Component index -1"},
        {"add to destroyed",
         [](TestContext& c) {
             auto* e = c.CreateEntity();
             e->Destroy();
             e->AddMoney(1);
         },
         "it is destroyed"},
        {"replace on destroyed",
         [](TestContext& c) {
             auto* e = c.CreateEntity();
             e->Destroy();
             e->ReplaceMoney(1);
         },
         "it is destroyed"},
        {"remove all on destroyed",
         [](TestContext& c) {
             auto* e = c.CreateEntity();
             e->Destroy();
             e->RemoveAllComponents();
         },
         "it is destroyed"},
        {"destroy twice",
         [](TestContext& c) {
             auto* e = c.CreateEntity();
             e->Destroy();
             e->Destroy();
         },
         "destroyed already"},
        {"retain twice by one owner",
         [](TestContext& c) {
             auto* e = c.CreateEntity();
             // Only the address serves as the owner's identity. The value is not read, so it needs
             // no initial value.
             int owner;
             e->Retain(&owner);
             e->Retain(&owner);
         },
         "retains it already"},
        {"release by non-owner",
         [](TestContext& c) {
             int owner;
             c.CreateEntity()->Release(&owner);
         },
         "does not retain it"},
        {"unknown entity index", [](TestContext& c) { c.GetEntityIndex("Nope"); }, "no entity index 'Nope'"},
        {"group for empty matcher", [](TestContext& c) { c.GetGroup(ecs::Matcher()); }, "without indices"},
        {"group index out of range", [](TestContext& c) { c.GetGroup(ecs::Matcher::AllOf({99})); },
         "Component index 99"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // A new context per case keeps entities or pool entries left by one misuse from affecting
        // the next.
        TestContext fresh;
        try {
            tc.act(fresh);
            // Reached only when act returned normally. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const EntityError& err) {
            EXPECT_NE(err.message().find(tc.messagePart), std::string::npos) << err.message();
            EXPECT_FALSE(err.hint().empty());
        }
    }
}

// A refused add must leave ownership with the caller. If the record had been attached or pooled,
// the delete at the end would leave the context with a dangling pointer.
TEST_F(EcsEntityTest, RefusedAddLeavesEntityAndRecordUntouched) {
    TestEntity* e = ctx.CreateEntity();
    e->AddMoney(1);
    auto* extra = new MoneyComponent();
    EXPECT_THROW(e->AddComponent(Idx::Money, extra), EntityError);
    EXPECT_EQ(e->money()->value, 1);
    EXPECT_TRUE(ctx.GetComponentPool(Idx::Money).empty());
    delete extra;  // still the caller's
}

// Two records alternate. Replacing 1 with 2 attaches a second record and pools the first.
// Replacing 2 with 3 takes the first back out of the pool, so the pointer matches again with the
// new value.
TEST_F(EcsEntityTest, ReplaceReturnsOldRecordToPoolAndCreateReusesIt) {
    TestEntity* e = ctx.CreateEntity();
    e->AddMoney(1);
    MoneyComponent* first = e->money();
    e->ReplaceMoney(2);
    ASSERT_EQ(ctx.GetComponentPool(Idx::Money).size(), 1u);
    EXPECT_EQ(ctx.GetComponentPool(Idx::Money).back(), first);
    EXPECT_EQ(e->money()->value, 2);
    // The next record comes from the pool: no new allocation of the record.
    e->ReplaceMoney(3);
    EXPECT_EQ(e->money(), first);
    EXPECT_EQ(e->money()->value, 3);
}

// Replacing a record with itself is how an in-place edit is announced. The record must not be
// pooled, since it is still attached and a later pool user would then share it with this entity.
TEST_F(EcsEntityTest, ReplaceWithAttachedRecordPoolsNothing) {
    TestEntity* e = ctx.CreateEntity();
    e->AddMoney(1);
    MoneyComponent* record = e->money();
    record->value = 9;
    e->ReplaceComponent(Idx::Money, record);
    EXPECT_EQ(e->money(), record);
    EXPECT_TRUE(ctx.GetComponentPool(Idx::Money).empty());
}

TEST_F(EcsEntityTest, ReplaceAddsWhenAbsentAndNullRemoves) {
    TestEntity* e = ctx.CreateEntity();
    e->ReplaceMoney(4);
    EXPECT_EQ(e->money()->value, 4);
    // A null replacement acts as a removal, and the removed record goes to the pool as with a
    // normal remove.
    e->ReplaceComponent(Idx::Money, nullptr);
    EXPECT_FALSE(e->hasMoney());
    EXPECT_EQ(ctx.GetComponentPool(Idx::Money).size(), 1u);
    e->ReplaceComponent(Idx::Money, nullptr);  // absent: nothing happens
    EXPECT_FALSE(e->hasMoney());
}

// A flag carries no data, so both entities point to one shared record. Each clear pushes that
// pointer, which is why the pool may contain duplicates and must not be treated as a set of
// distinct objects.
TEST_F(EcsEntityTest, FlagUsesSharedInstanceAndPoolMayHoldItSeveralTimes) {
    TestEntity* a = ctx.CreateEntity();
    TestEntity* b = ctx.CreateEntity();
    a->isMarked(true);
    b->isMarked(true);
    EXPECT_EQ(a->GetComponent(Idx::Marked), &TestEntity::sharedMarked());
    EXPECT_EQ(b->GetComponent(Idx::Marked), &TestEntity::sharedMarked());
    a->isMarked(false);
    b->isMarked(false);
    auto& pool = ctx.GetComponentPool(Idx::Marked);
    ASSERT_EQ(pool.size(), 2u);
    EXPECT_EQ(pool[0], &TestEntity::sharedMarked());
    EXPECT_EQ(pool[1], &TestEntity::sharedMarked());
    a->isMarked(true);  // taken from the pool
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_TRUE(a->isMarked());
}

// The flag operation against what a group and a collector over the flag see, and the pool.
TEST_F(EcsEntityTest, FlagWriteReportsOnlyChangesAndKeepsThePool) {
    auto* single = ctx.GetGroup(M(Idx::Marked));
    auto* both = ctx.GetGroup(ecs::Matcher::AllOf({Idx::Marked, Idx::Money}));
    auto* either = ctx.GetGroup(ecs::Matcher::AnyOf({Idx::Marked, Idx::Name}));
    // Listens in both directions, so the count shows any change that gets reported. It is cleared
    // between steps because an entity that is already collected would hide a second report.
    auto collector = ctx.CreateCollector(M(Idx::Marked), ecs::GroupEvent::AddedOrRemoved);
    auto& pool = ctx.GetComponentPool(Idx::Marked);
    TestEntity* e = ctx.CreateEntity();
    e->AddMoney(1);

    // Clearing an absent flag changes nothing, so it must not reach the collector.
    e->WriteFlag(Idx::Marked, false, &TestEntity::sharedMarked());  // absent already
    EXPECT_EQ(collector->count(), 0);
    e->WriteFlag(Idx::Marked, true, &TestEntity::sharedMarked());
    EXPECT_EQ(e->GetComponent(Idx::Marked), &TestEntity::sharedMarked());
    EXPECT_TRUE(single->ContainsEntity(e));
    EXPECT_TRUE(both->ContainsEntity(e));
    EXPECT_TRUE(either->ContainsEntity(e));
    EXPECT_EQ(collector->count(), 1);
    collector->ClearCollectedEntities();
    e->WriteFlag(Idx::Marked, true, &TestEntity::sharedMarked());  // present already
    EXPECT_EQ(collector->count(), 0);

    // The clear leaves all three groups: the single match, the all-of group that still has Money,
    // and the any-of group, since Name is not attached either.
    e->WriteFlag(Idx::Marked, false, &TestEntity::sharedMarked());
    EXPECT_FALSE(single->ContainsEntity(e));
    EXPECT_FALSE(both->ContainsEntity(e));
    EXPECT_FALSE(either->ContainsEntity(e));
    EXPECT_EQ(collector->count(), 1);
    ASSERT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool.back(), &TestEntity::sharedMarked());

    // A pooled record is taken before the shared one.
    MarkedComponent* pooled = new MarkedComponent();
    // The pool now holds the shared record with this one on top. The set takes the last entry, so
    // one entry remains and the attached record is the new one.
    pool.push_back(pooled);
    e->WriteFlag(Idx::Marked, true, &TestEntity::sharedMarked());
    EXPECT_EQ(e->GetComponent(Idx::Marked), pooled);
    EXPECT_EQ(pool.size(), 1u);
    collector->ClearCollectedEntities();
}

// Each refused write has to fail before it takes from the pool or changes a group. Otherwise a
// record would be lost or a group would list an entity without the flag.
TEST_F(EcsEntityTest, RefusedFlagWriteChangesNothing) {
    auto* group = ctx.GetGroup(M(Idx::Marked));
    auto& pool = ctx.GetComponentPool(Idx::Marked);
    TestEntity* e = ctx.CreateEntity();

    // An unknown index is never present: clearing it is nothing, setting it an error.
    e->WriteFlag(Idx::Total, false, &TestEntity::sharedMarked());
    EXPECT_THROW(e->WriteFlag(Idx::Total, true, &TestEntity::sharedMarked()), EntityError);
    EXPECT_THROW(e->WriteFlag(-1, true, &TestEntity::sharedMarked()), EntityError);

    // Without a shared record and with an empty pool there is nothing to attach.
    EXPECT_THROW(e->WriteFlag(Idx::Marked, true, nullptr), EntityError);
    EXPECT_FALSE(e->isMarked());
    EXPECT_TRUE(pool.empty()) << "no null record is pooled";

    // A destroyed entity: the pooled record stays in the pool.
    e->isMarked(true);
    e->isMarked(false);
    e->Destroy();
    EXPECT_THROW(e->WriteFlag(Idx::Marked, true, &TestEntity::sharedMarked()), EntityError);
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(group->count(), 0);
    e->WriteFlag(Idx::Marked, false, &TestEntity::sharedMarked());  // absent: nothing to refuse
}

// An observer that refuses a set (as an index refuses a duplicate key): the set is taken back
// and the record is in the pool again; a refused clear stands, as a refused removal does.
TEST_F(EcsEntityTest, FlagSetRefusedByAnObserverIsTakenBack) {
    // Throws on additions while refuse is true and on removals while it is false. One object can
    // thus test a refused set first and a refused clear afterwards.
    struct Refuser : ecs::IGroupObserver {
        bool refuse = true;
        int removed = 0;
        void OnEntityAdded(ecs::GroupBase&, ecs::Entity*, int, ecs::IComponent*) override {
            if (refuse) throw EntityError("refused", "");
        }
        void OnEntityRemoved(ecs::GroupBase&, ecs::Entity*, int, ecs::IComponent*) override {
            ++removed;
            if (!refuse) throw EntityError("refused removal", "");
        }
        void OnEntityUpdated(ecs::GroupBase&, ecs::Entity*, int, ecs::IComponent*, ecs::IComponent*) override {}
    } refuser;
    auto* group = ctx.GetGroup(M(Idx::Marked));
    group->AddObserver(&refuser);
    TestEntity* e = ctx.CreateEntity();
    // The observer throws after the flag was attached, so the set has to be undone: the entity
    // loses the flag, the group drops it, and the record returns to the pool.
    EXPECT_THROW(e->isMarked(true), EntityError);
    EXPECT_FALSE(e->isMarked());
    EXPECT_EQ(group->count(), 0);
    EXPECT_EQ(refuser.removed, 1) << "the group tells of the take-back";
    auto& pool = ctx.GetComponentPool(Idx::Marked);
    ASSERT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool.back(), &TestEntity::sharedMarked());

    // Now the addition passes and the removal throws. The error still reaches the caller, but the
    // flag stays cleared and the group stays empty.
    refuser.refuse = false;
    e->isMarked(true);
    EXPECT_THROW(e->isMarked(false), EntityError);
    EXPECT_FALSE(e->isMarked());
    EXPECT_EQ(group->count(), 0);
    // The observer is a local and the context is a fixture member destroyed later, so it must be
    // detached before the test body ends.
    group->RemoveObserver(&refuser);
}

TEST_F(EcsEntityTest, ComponentsInIndexOrder) {
    TestEntity* e = ctx.CreateEntity();
    e->AddPosition(1, 2);
    e->AddMoney(3);
    e->isMarked(true);
    // Prefilled with more slots than there are components, to show that the call replaces the
    // contents and size of the buffer instead of appending. The index buffer below starts with a
    // stray 42 for the same reason.
    std::vector<ecs::IComponent*> comps{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    e->GetComponents(comps);
    ASSERT_EQ(comps.size(), 3u);
    EXPECT_EQ(comps[0], e->GetComponent(Idx::Marked));
    EXPECT_EQ(comps[1], e->money());
    EXPECT_EQ(comps[2], e->position());
    std::vector<int> indices{42};
    e->GetComponentIndices(indices);
    // The components were added as Position, Money, Marked, but they are listed by index and not
    // in order of addition.
    EXPECT_EQ(indices, (std::vector<int>{Idx::Marked, Idx::Money, Idx::Position}));
    EXPECT_EQ(e->ToString(), "Entity_0(Marked, Money, Position)");
    e->RemoveAllComponents();
    e->GetComponents(comps);
    EXPECT_TRUE(comps.empty());
}

// Callbacks run in order of subscription, while the entity is still enabled and its components can
// still be read. Removing a callback during the run takes effect at once, even for one that has
// not been called yet.
TEST_F(EcsEntityTest, DestroyNotificationSeesComponentsAndMayUnsubscribe) {
    TestEntity* e = ctx.CreateEntity();
    e->AddMoney(7);
    std::vector<std::string> calls;
    // Declared before the first callback so that it can be captured by reference. Its real value
    // is assigned later, but before Destroy runs the callback.
    ecs::Entity::CallbackId second = 0;
    ecs::Entity::CallbackId first = e->OnDestroyEntity([&](ecs::Entity* d) {
        calls.push_back("first money=" + std::to_string(static_cast<TestEntity*>(d)->money()->value));
        d->RemoveOnDestroyEntity(first);   // itself
        d->RemoveOnDestroyEntity(second);  // a later one: not called any more
    });
    second = e->OnDestroyEntity([&](ecs::Entity*) { calls.push_back("second"); });
    e->OnDestroyEntity([&](ecs::Entity* d) { calls.push_back(d->isEnabled() ? "third enabled" : "third"); });
    const ecs::Entity::CallbackId removed = e->OnDestroyEntity([&](ecs::Entity*) { calls.push_back("removed"); });
    e->RemoveOnDestroyEntity(removed);
    e->Destroy();
    EXPECT_EQ(calls, (std::vector<std::string>{"first money=7", "third enabled"}));
    EXPECT_FALSE(e->isEnabled());
    EXPECT_FALSE(e->hasMoney());

    // The subscriptions ended with that life: the reused object calls nobody.
    TestEntity* reused = ctx.CreateEntity();
    // The context hands the same object out again, so subscriptions left over from its earlier
    // life would fire on the Destroy below.
    ASSERT_EQ(reused, e);
    calls.clear();
    reused->Destroy();
    EXPECT_TRUE(calls.empty());
}

// A bound view deletes itself from its callback and unsubscribes in its destructor.
TEST_F(EcsEntityTest, DestroyCallbackMayDeleteItsOwner) {
    // Holds both a link and a destroy callback on the entity. The link retains the entity, so the
    // pointer used in the destructor stays valid until Unlink releases it.
    struct View {
        ecs::Entity* entity;
        ecs::Entity::CallbackId id;
        ecs::EntityLink link;
        int* deleted;
        View(ecs::Entity* e, int* d) : entity(e), deleted(d) {
            link.Link(e);
            // Deleting the view runs its destructor, which removes the very callback being
            // executed. The entity must therefore tolerate that removal, and the callback must not
            // use its captures afterwards.
            id = e->OnDestroyEntity([this](ecs::Entity*) { delete this; });
        }
        ~View() {
            entity->RemoveOnDestroyEntity(id);
            link.Unlink();
            ++*deleted;
        }
    };
    TestEntity* e = ctx.CreateEntity();
    int deleted = 0;
    // Two views show that the notification carries on after the first has deleted itself. The
    // entity becomes reusable only because both links released it.
    new View(e, &deleted);
    new View(e, &deleted);
    e->Destroy();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(ctx.reusableEntitiesCount(), 1);
}

// A failing callback must not leave an entity half destroyed. The remaining callbacks still run,
// components and groups are cleaned up, and only then is the first error thrown to the caller.
TEST_F(EcsEntityTest, DestroyCompletesWhenCallbackThrowsOrDestroysAgain) {
    ecs::Group<TestEntity>* money = ctx.GetGroup(M(Idx::Money));
    TestEntity* e = ctx.CreateEntity();
    e->AddMoney(1);
    int later = 0;
    e->OnDestroyEntity([](ecs::Entity* d) { d->Destroy(); });
    // This is the second error of the run. The caller still sees an EntityError, since the first
    // one is kept.
    e->OnDestroyEntity([](ecs::Entity*) { throw std::runtime_error("view failed"); });
    e->OnDestroyEntity([&](ecs::Entity*) { ++later; });
    EXPECT_THROW(e->Destroy(), EntityError);  // the first error: destroying twice
    EXPECT_EQ(later, 1);
    EXPECT_FALSE(e->isEnabled());
    EXPECT_EQ(money->count(), 0);
    EXPECT_EQ(ctx.count(), 0);
    EXPECT_EQ(ctx.reusableEntitiesCount(), 1);
}

// The object is recycled but its identity is not: the third creation gets index 2 although it
// reuses the object that had index 0. Code that keeps entity pointers can compare creation indices
// to notice this.
TEST_F(EcsEntityTest, DestroyedEntityIsReusedWithNewCreationIndex) {
    TestEntity* a = ctx.CreateEntity();
    TestEntity* b = ctx.CreateEntity();
    EXPECT_EQ(a->creationIndex(), 0);
    EXPECT_EQ(b->creationIndex(), 1);
    a->AddMoney(1);
    a->Destroy();
    EXPECT_EQ(ctx.count(), 1);
    EXPECT_EQ(ctx.reusableEntitiesCount(), 1);
    EXPECT_FALSE(ctx.HasEntity(a));
    TestEntity* c = ctx.CreateEntity();
    EXPECT_EQ(c, a);
    EXPECT_EQ(c->creationIndex(), 2);
    EXPECT_TRUE(c->isEnabled());
    EXPECT_FALSE(c->hasMoney());
    EXPECT_TRUE(ctx.HasEntity(c));
    // The one owner of a new entity is the context. Retaining it in other tests therefore raises
    // the count to 2.
    EXPECT_EQ(c->retainCount(), 1);
}

// An owner that still holds a destroyed entity keeps it out of reuse, so its pointer cannot
// silently turn into another entity. Release moves it from the retained to the reusable count, and
// the next creation takes it.
TEST_F(EcsEntityTest, RetainedDestroyedEntityIsNotReusedUntilReleased) {
    TestEntity* e = ctx.CreateEntity();
    int owner = 0;
    e->Retain(&owner);
    EXPECT_EQ(e->retainCount(), 2);
    e->Destroy();
    EXPECT_EQ(ctx.retainedEntitiesCount(), 1);
    EXPECT_EQ(ctx.reusableEntitiesCount(), 0);
    TestEntity* other = ctx.CreateEntity();
    EXPECT_NE(other, e);
    e->Release(&owner);
    EXPECT_EQ(ctx.retainedEntitiesCount(), 0);
    EXPECT_EQ(ctx.reusableEntitiesCount(), 1);
    EXPECT_EQ(ctx.CreateEntity(), e);
}

TEST_F(EcsEntityTest, EntityLinkRetainsWhileLinked) {
    TestEntity* e = ctx.CreateEntity();
    {
        ecs::EntityLink link;
        EXPECT_THROW(link.Unlink(), EntityError);
        link.Link(e);
        EXPECT_TRUE(link.isLinked());
        EXPECT_EQ(link.entity(), e);
        EXPECT_THROW(link.Link(e), EntityError);
        // The context gives up its own hold here, so only the link keeps the entity. That is why
        // the next creation must return a different object.
        e->Destroy();
        EXPECT_EQ(ctx.retainedEntitiesCount(), 1);
        EXPECT_NE(ctx.CreateEntity(), e);
        link.Unlink();
        EXPECT_FALSE(link.isLinked());
        EXPECT_EQ(ctx.reusableEntitiesCount(), 1);
        EXPECT_THROW(link.Link(e), EntityError);  // destroyed
    }
    TestEntity* f = ctx.CreateEntity();
    // Unlinking left this object as the only reusable one, so the creation has to return it.
    ASSERT_EQ(f, e);
    {
        ecs::EntityLink link;
        link.Link(f);
        f->Destroy();
    }  // the destructor releases
    EXPECT_EQ(ctx.reusableEntitiesCount(), 1);
}

TEST(EcsContextTest, DeletesAttachedAndPooledRecordsButNotSharedInstance) {
    // Makes sure the shared record exists before the baseline is read. If it were built later, it
    // would look like a leak.
    TestEntity::sharedMarked();
    const int before = Counted::live();
    {
        TestContext ctx;
        std::vector<TestEntity*> es;
        for (int i = 0; i < 3; ++i) {
            TestEntity* e = ctx.CreateEntity();
            e->AddMoney(i);
            e->ReplaceMoney(i + 10);  // one record pooled, one attached
            e->isMarked(true);
            es.push_back(e);
        }
        // One entity keeps the shared record attached while two pool entries point to it. Deleting
        // blindly at the end of the context would free the same object several times.
        es[1]->isMarked(false);  // the shared instance twice in the pool
        es[2]->isMarked(false);
        ctx.CreateEntity()->AddName("n");
        ctx.CreateEntity()->Destroy();
        EXPECT_EQ(ctx.GetComponentPool(Idx::Marked).size(), 2u);
        EXPECT_GT(Counted::live(), before);
    }
    EXPECT_EQ(Counted::live(), before);
    // Reading the shared record after the context is gone checks that it was left alive.
    EXPECT_EQ(TestEntity::sharedMarked().fullTypeName(), std::string("Test.MarkedComponent"));
}

TEST(EcsContextTest, ClearComponentPoolsKeepsSharedAndAttached) {
    TestContext ctx;
    TestEntity* e = ctx.CreateEntity();
    e->AddMoney(1);
    e->ReplaceMoney(2);
    e->isMarked(true);
    e->isMarked(false);
    const int before = Counted::live();
    ctx.ClearComponentPools();
    // The only record to go is the Money record that the replacement pooled. The shared flag
    // record leaves the pool but is not deleted, and the attached Money record keeps its value of
    // 2.
    EXPECT_EQ(Counted::live(), before - 1);
    EXPECT_TRUE(ctx.GetComponentPool(Idx::Money).empty());
    EXPECT_TRUE(ctx.GetComponentPool(Idx::Marked).empty());
    EXPECT_EQ(e->money()->value, 2);
}

TEST(EcsContextTest, EntitiesListedInEntryOrderWithSwapRemoval) {
    TestContext ctx;
    TestEntity* a = ctx.CreateEntity();
    TestEntity* b = ctx.CreateEntity();
    TestEntity* c = ctx.CreateEntity();
    TestEntity* d = ctx.CreateEntity();
    EXPECT_EQ(ctx.GetEntities(), (std::vector<TestEntity*>{a, b, c, d}));
    // The last entity fills the gap: removing b from a, b, c, d moves d into its slot and gives a,
    // d, c. Removal thus needs no shifting, but callers cannot rely on creation order afterwards.
    b->Destroy();
    EXPECT_EQ(ctx.GetEntities(), (std::vector<TestEntity*>{a, d, c}));
    std::vector<TestEntity*> buffer{a};
    ctx.GetEntities(buffer);
    EXPECT_EQ(buffer, (std::vector<TestEntity*>{a, d, c}));
    EXPECT_EQ(ctx.count(), 3);
}

TEST(EcsContextTest, DestroyAllAndReset) {
    TestContext ctx;
    for (int i = 0; i < 3; ++i) ctx.CreateEntity()->AddMoney(i);
    // Collects the three entities as their Money is removed and retains them, which is what makes
    // the following call throw.
    auto collector = ctx.CreateCollector(M(Idx::Money), ecs::GroupEvent::Removed);
    // The error comes after the work is done: the entities are destroyed and the count is 0, but
    // three stay retained.
    EXPECT_THROW(ctx.DestroyAllEntities(), EntityError);  // the collector retains them
    EXPECT_EQ(ctx.count(), 0);
    EXPECT_EQ(collector->count(), 3);
    EXPECT_EQ(ctx.retainedEntitiesCount(), 3);
    // Gives Reset a live entity to destroy before it fails on the three retained ones. This
    // explains the 4 reusable entities once the collector lets go.
    ctx.CreateEntity();
    try {
        ctx.Reset();
        ADD_FAILURE() << "no error";
    } catch (const EntityError& err) {
        EXPECT_NE(err.message().find("retained"), std::string::npos);
    }
    collector->ClearCollectedEntities();
    EXPECT_EQ(ctx.reusableEntitiesCount(), 4);
    // With nothing retained, Reset succeeds, starts creation indices at 0 again and empties the
    // component pools.
    ctx.Reset();
    EXPECT_EQ(ctx.CreateEntity()->creationIndex(), 0);
    EXPECT_TRUE(ctx.GetComponentPool(Idx::Money).empty());
}

TEST(EcsContextTest, RejectsMismatchedInfoAndMissingFactory) {
    ecs::ContextInfo info = MakeInfo();
    // One name fewer than the number of components. The constructor must refuse this, since names
    // are looked up by component index.
    info.componentNames.pop_back();
    EXPECT_THROW(ecs::Context<TestEntity>(Idx::Total, 0, info, nullptr,
                                          [] { return static_cast<ecs::Entity*>(new TestEntity()); }),
                 EntityError);
    EXPECT_THROW(ecs::Context<TestEntity>(Idx::Total, 0, MakeInfo(), nullptr, nullptr), EntityError);
}

TEST(EcsContextTest, EmptyAercFactoryGivesOwnerCheckingCounter) {
    // A null counter factory selects the default reference counter. The second argument sets the
    // first creation index, here 5.
    ecs::Context<TestEntity> ctx(Idx::Total, 5, MakeInfo(), nullptr,
                                 [] { return static_cast<ecs::Entity*>(new TestEntity()); });
    TestEntity* e = ctx.CreateEntity();
    EXPECT_EQ(e->creationIndex(), 5);
    int owner;
    e->Retain(&owner);
    // The default counter remembers who retains an entity and not just how many do, so a second
    // retain with the same address is refused.
    EXPECT_THROW(e->Retain(&owner), EntityError);
}

}  // namespace
}  // namespace ecs_test
