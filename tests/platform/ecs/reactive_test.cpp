/*
 * Follows a component change from a group through a collector into a reactive system. The
 * collector gathers a changed entity once and retains it; running the system filters that
 * collection, hands what passes to the reaction as a batch and releases it afterwards. Changes
 * made inside a reaction go into a new collection for the next run. Several tests prove ownership
 * by retain counts: an idle entity in one group has 2, for the context and the group, and a
 * collector or a running system adds one.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/platform/ecs/test_context.h"

namespace ecs_test {
namespace {

using ecs::EntityError;
using ecs::GroupEvent;

TEST(EcsCollectorTest, CollectsInFirstCollectionOrderOnceEach) {
    TestContext ctx;
    auto collector = ctx.CreateCollector(M(Idx::Money));
    TestEntity* a = ctx.CreateEntity();
    TestEntity* b = ctx.CreateEntity();
    // Changed in the opposite order of creation, so the result shows which of the two orders the
    // collector follows.
    b->AddMoney(1);
    a->AddMoney(1);
    b->ReplaceMoney(2);
    a->ReplaceMoney(2);
    // The later replaces neither add a second entry nor move an entity: b was collected first and
    // stays first.
    EXPECT_EQ(collector->collectedEntities(), (std::vector<ecs::Entity*>{b, a}));
    EXPECT_EQ(a->retainCount(), 3);  // context, group, collector
    collector->ClearCollectedEntities();
    EXPECT_EQ(collector->count(), 0);
    EXPECT_EQ(a->retainCount(), 2);
}

TEST(EcsCollectorTest, EventsAddedRemovedOrBoth) {
    // One event kind with the counts expected around an add and a remove. A new context is made
    // for each case, so nothing collected earlier can leak in.
    struct Case {
        GroupEvent event;
        int afterAdd, afterRemove;
    };
    for (const Case& c :
         {Case{GroupEvent::Added, 1, 1}, Case{GroupEvent::Removed, 0, 1}, Case{GroupEvent::AddedOrRemoved, 1, 1}}) {
        TestContext ctx;
        auto collector = ctx.CreateCollector(M(Idx::Money), c.event);
        TestEntity* e = ctx.CreateEntity();
        e->AddMoney(1);
        EXPECT_EQ(collector->count(), c.afterAdd);
        collector->ClearCollectedEntities();
        e->RemoveMoney();
        // The collection was cleared just before, so this counts the removal alone: 0 for Added, 1
        // for Removed and 1 for AddedOrRemoved.
        EXPECT_EQ(collector->count(), c.event == GroupEvent::Added ? 0 : c.afterRemove);
    }
}

TEST(EcsCollectorTest, DeactivateClearsAndStopsActivateResumes) {
    TestContext ctx;
    auto collector = ctx.CreateCollector(M(Idx::Money));
    TestEntity* e = ctx.CreateEntity();
    e->AddMoney(1);
    // Drops what is collected and stops listening, so the replace to 2 is missed and not kept for
    // later.
    collector->Deactivate();
    EXPECT_EQ(collector->count(), 0);
    e->ReplaceMoney(2);
    EXPECT_EQ(collector->count(), 0);
    collector->Activate();
    e->ReplaceMoney(3);
    // Comes from the replace to 3, made after activation.
    EXPECT_EQ(collector->count(), 1);
}

TEST(EcsCollectorTest, RetainedDestroyedEntityIsNotReusedUntilCleared) {
    TestContext ctx;
    auto collector = ctx.CreateCollector(M(Idx::Money));
    TestEntity* e = ctx.CreateEntity();
    e->AddMoney(1);
    e->Destroy();
    EXPECT_EQ(collector->count(), 1);
    // Destroyed, but the collector still holds the object, so the context must keep it apart from
    // the reusable ones.
    EXPECT_EQ(ctx.retainedEntitiesCount(), 1);
    TestEntity* other = ctx.CreateEntity();
    // Handing out the same object here would make the collector's entry point to a different,
    // living entity.
    EXPECT_NE(other, e);
    collector->ClearCollectedEntities();
    EXPECT_EQ(ctx.retainedEntitiesCount(), 0);
    // Clearing released the last hold, so the next entity created gets this very object.
    EXPECT_EQ(ctx.CreateEntity(), e);
}

TEST(EcsCollectorTest, RefusesMismatchedGroupsAndEvents) {
    TestContext a, b;
    // One group with no event: the two lists must have the same length.
    EXPECT_THROW(ecs::Collector({a.GetGroup(M(Idx::Money))}, {}), EntityError);
    // The lengths match here, so what is refused is the mix of groups from two contexts.
    EXPECT_THROW(
        ecs::Collector({a.GetGroup(M(Idx::Money)), b.GetGroup(M(Idx::Money))}, {GroupEvent::Added, GroupEvent::Added}),
        EntityError);
}

TEST(EcsCollectorTest, OutlivingItsContextIsSafe) {
    auto ctx = std::make_unique<TestContext>();
    auto collector = ctx->CreateCollector(M(Idx::Money));
    ctx->CreateEntity()->AddMoney(1);
    ctx.reset();
    // The end of the context empties the collector, though nobody cleared it. Switching it off and
    // on afterwards must not reach for the dead group.
    EXPECT_EQ(collector->count(), 0);
    collector->Deactivate();
    collector->Activate();
}

TEST(EcsReactiveTest, EqualValueReplaceRunsAgain) {
    TestContext ctx;
    LambdaReactive sys(&ctx, M(Idx::Money));
    TestEntity* e = ctx.CreateEntity();
    e->AddMoney(5);
    sys.Execute();
    EXPECT_EQ(sys.runs, 1);
    sys.Execute();
    EXPECT_EQ(sys.runs, 1);  // nothing collected
    // Writing the same value 5 is still a change: replaces are not compared by value.
    e->ReplaceMoney(5);
    sys.Execute();
    EXPECT_EQ(sys.runs, 2);
    e->ReplaceComponent(Idx::Money, e->money());  // the same record
    sys.Execute();
    EXPECT_EQ(sys.runs, 3);
}

TEST(EcsReactiveTest, TwoReplacesGiveOneEntryWithTheCurrentValue) {
    TestContext ctx;
    LambdaReactive sys(&ctx, M(Idx::Money));
    std::vector<int> seen;
    sys.react = [&](std::vector<TestEntity*>& es) {
        for (auto* e : es) seen.push_back(e->money()->value);
    };
    TestEntity* e = ctx.CreateEntity();
    e->AddMoney(1);
    e->ReplaceMoney(2);
    e->ReplaceMoney(3);
    sys.Execute();
    // One add and two replaces make one entry, and the reaction reads the component when it runs,
    // so it sees 3 and never 1 or 2.
    EXPECT_EQ(seen, (std::vector<int>{3}));
}

TEST(EcsReactiveTest, FilterIsEvaluatedAtTheSystemsTurn) {
    TestContext ctx;
    LambdaReactive sys(&ctx, M(Idx::Marked));
    sys.filter = [](TestEntity* e) { return e->isMarked(); };
    std::vector<TestEntity*> batch;
    sys.react = [&](std::vector<TestEntity*>& es) { batch = es; };
    TestEntity* kept = ctx.CreateEntity();
    TestEntity* lost = ctx.CreateEntity();
    TestEntity* gone = ctx.CreateEntity();
    kept->isMarked(true);
    lost->isMarked(true);
    gone->isMarked(true);
    // Losing the mark, or being destroyed, does not take an entity out of the collection. Both are
    // sorted out by the filter when the system runs.
    lost->isMarked(false);
    gone->Destroy();
    sys.Execute();
    EXPECT_EQ(batch, (std::vector<TestEntity*>{kept}));
    // The whole collection is used up by a run, including what the filter turned down.
    EXPECT_EQ(sys.collector().count(), 0);
    EXPECT_EQ(ctx.retainedEntitiesCount(), 0);  // the destroyed one was released
    // Nothing passes: no reaction at all.
    lost->isMarked(true);
    lost->isMarked(false);
    sys.Execute();
    // The entity was collected again but did not pass, so the reaction is not called with an empty
    // batch.
    EXPECT_EQ(sys.runs, 1);
}

TEST(EcsReactiveTest, EntitiesCollectedDuringTheReactionWaitForTheNextRun) {
    TestContext ctx;
    LambdaReactive sys(&ctx, M(Idx::Money));
    TestEntity* a = ctx.CreateEntity();
    TestEntity* b = ctx.CreateEntity();
    std::vector<std::vector<TestEntity*>> batches;
    sys.react = [&](std::vector<TestEntity*>& es) {
        batches.push_back(es);
        // Changes are made for the first batch alone; otherwise every run would prepare another
        // one.
        if (batches.size() == 1) {
            b->AddMoney(1);
            a->ReplaceMoney(2);
        }
    };
    a->AddMoney(1);
    sys.Execute();
    // A new collection in its own order: b changed first during the reaction, then a, although a
    // is in the batch being handled.
    EXPECT_EQ(sys.collector().collectedEntities(), (std::vector<ecs::Entity*>{b, a}));
    sys.Execute();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0], (std::vector<TestEntity*>{a}));
    EXPECT_EQ(batches[1], (std::vector<TestEntity*>{b, a}));
}

TEST(EcsReactiveTest, BatchIsRetainedDuringTheReaction) {
    TestContext ctx;
    LambdaReactive sys(&ctx, M(Idx::Money));
    TestEntity* e = ctx.CreateEntity();
    TestEntity* createdInside = nullptr;
    sys.react = [&](std::vector<TestEntity*>& es) {
        // The system's hold keeps the destroyed object from being reused while the batch still
        // points to it, so the entity created next must be a different one.
        es.front()->Destroy();
        EXPECT_EQ(ctx.retainedEntitiesCount(), 1);
        createdInside = ctx.CreateEntity();
        es.clear();  // what the reaction does with its vector does not matter
    };
    e->AddMoney(1);
    sys.Execute();
    EXPECT_NE(createdInside, e);
    EXPECT_EQ(ctx.retainedEntitiesCount(), 0);
    // The destroyed one, released when the run ended. The one created inside is still alive.
    EXPECT_EQ(ctx.reusableEntitiesCount(), 1);
}

TEST(EcsReactiveTest, ThrowingReactionLeavesTheFrameworkConsistent) {
    TestContext ctx;
    LambdaReactive sys(&ctx, M(Idx::Money));
    bool fail = true;
    int seen = 0;
    sys.react = [&](std::vector<TestEntity*>& es) {
        seen += static_cast<int>(es.size());
        for (auto* e : es) e->Destroy();
        // Thrown after the batch was destroyed, so the system's holds are all that keeps the three
        // objects from reuse.
        if (fail) throw std::runtime_error("reaction failed");
    };
    for (int i = 0; i < 3; ++i) ctx.CreateEntity()->AddMoney(i);
    EXPECT_THROW(sys.Execute(), std::runtime_error);
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(sys.collector().count(), 0);
    // The holds must be given back on the way out of the exception too, or these objects would
    // stay retained.
    EXPECT_EQ(ctx.retainedEntitiesCount(), 0);
    EXPECT_EQ(ctx.reusableEntitiesCount(), 3);
    // The next run works as usual.
    fail = false;
    ctx.CreateEntity()->AddMoney(7);
    sys.Execute();
    EXPECT_EQ(seen, 4);
    // Still 3: the new entity took one of the three objects and the reaction destroyed it again.
    // The sum goes from 3 to 4 for the same reason, one more entity seen.
    EXPECT_EQ(ctx.reusableEntitiesCount(), 3);
}

TEST(EcsReactiveTest, ThrowingFilterKeepsTheCollection) {
    TestContext ctx;
    LambdaReactive sys(&ctx, M(Idx::Money));
    TestEntity* a = ctx.CreateEntity();
    TestEntity* b = ctx.CreateEntity();
    a->AddMoney(1);
    b->AddMoney(1);
    sys.filter = [&](TestEntity* e) {
        // Fails on the second entity, after the first has already passed, so a half-filtered batch
        // has to be undone.
        if (e == b) throw std::runtime_error("filter failed");
        return true;
    };
    EXPECT_THROW(sys.Execute(), std::runtime_error);
    // Both stay collected, so the next run picks them up without a new change.
    EXPECT_EQ(sys.collector().count(), 2);
    EXPECT_EQ(a->retainCount(), 3);  // context, group, collector: the system let go
    sys.filter = [](TestEntity*) { return true; };
    sys.Execute();
    EXPECT_EQ(sys.runs, 1);
}

// The batch changes owner from the collector to the system: each kept entity is held once
// throughout, and a filtered-out destroyed one is not reused before every entity was filtered.
TEST(EcsReactiveTest, FilterSeesEveryEntityHeldAndNewCollectionsToo) {
    TestContext ctx;
    LambdaReactive sys(&ctx, M(Idx::Money));
    TestEntity* a = ctx.CreateEntity();
    TestEntity* dropped = ctx.CreateEntity();
    TestEntity* b = ctx.CreateEntity();
    a->AddMoney(1);
    dropped->AddMoney(1);
    b->AddMoney(1);
    dropped->Destroy();
    TestEntity* made = nullptr;
    std::vector<TestEntity*> filtered;
    sys.filter = [&](TestEntity* e) {
        filtered.push_back(e);
        if (e == b) {
            // Made while filtering: not the dropped entity's object, and collected in this pass.
            made = ctx.CreateEntity();
            // Adds to the collection while it is being filtered. The new entity goes to the end
            // and is still filtered in this run.
            made->AddMoney(2);
            a->ReplaceMoney(3);  // collected already: visited once
        }
        // Turns down the destroyed entity, which was still collected and is therefore shown to the
        // filter.
        return e->isEnabled();
    };
    std::vector<int> counts;
    std::vector<TestEntity*> batch;
    sys.react = [&](std::vector<TestEntity*>& es) {
        batch = es;
        for (TestEntity* e : es) counts.push_back(e->retainCount());
        // The collection is handed over before the reaction starts, so changes made there begin a
        // new one.
        EXPECT_EQ(sys.collector().count(), 0);
    };
    sys.Execute();
    ASSERT_NE(made, dropped);
    EXPECT_EQ(filtered, (std::vector<TestEntity*>{a, dropped, b, made}));
    EXPECT_EQ(batch, (std::vector<TestEntity*>{a, b, made}));
    EXPECT_EQ(counts, (std::vector<int>{3, 3, 3}));  // context, group, system
    for (TestEntity* e : batch) EXPECT_EQ(e->retainCount(), 2);
    // The dropped entity, free for reuse once the run has let go of it.
    EXPECT_EQ(ctx.reusableEntitiesCount(), 1);
    EXPECT_EQ(ctx.retainedEntitiesCount(), 0);
}

// An entity the system retains already cannot be handed to it again; the collection stays.
TEST(EcsReactiveTest, BatchEntityRetainedByTheSystemAlreadyIsAnError) {
    TestContext ctx;
    LambdaReactive sys(&ctx, M(Idx::Money));
    std::vector<TestEntity*> es;
    for (int i = 0; i < 3; ++i) {
        es.push_back(ctx.CreateEntity());
        es.back()->AddMoney(i);
    }
    TestEntity* held = es[1];
    // Retains in the system's own name, which is what the system itself does when it takes over a
    // batch. One owner cannot hold an entity twice.
    held->Retain(&sys);
    EXPECT_THROW(sys.Execute(), EntityError);
    EXPECT_EQ(sys.runs, 0);
    EXPECT_EQ(sys.collector().count(), 3);
    // The first entity comes before the held one, so a takeover already begun must be reversed.
    EXPECT_EQ(es[0]->retainCount(), 3) << "context, group, collector: handed back";
    // Context, group, collector and the hold taken by the test.
    EXPECT_EQ(held->retainCount(), 4);
    held->Release(&sys);
    sys.Execute();
    EXPECT_EQ(sys.runs, 1);
    // After the test's hold is released, the same collection runs through and just context and
    // group remain.
    for (TestEntity* e : es) EXPECT_EQ(e->retainCount(), 2);
}

TEST(EcsReactiveTest, RunningItselfFromItsReactionIsAnError) {
    TestContext ctx;
    LambdaReactive sys(&ctx, M(Idx::Money));
    TestEntity* e = ctx.CreateEntity();
    sys.react = [&](std::vector<TestEntity*>&) {
        // Puts the entity into the new collection, so the inner call has something to work on and
        // is not merely an empty run.
        e->ReplaceMoney(2);
        sys.Execute();
    };
    e->AddMoney(1);
    EXPECT_THROW(sys.Execute(), EntityError);
    EXPECT_EQ(e->retainCount(), 3);  // context, group and the collector's new collection
    sys.react = [](std::vector<TestEntity*>&) {};
    // Works off the entity left by the failed run, which shows that the error did not leave the
    // system locked.
    sys.Execute();
    EXPECT_EQ(e->retainCount(), 2);
}

TEST(EcsReactiveTest, DeactivateAndClear) {
    TestContext ctx;
    LambdaReactive sys(&ctx, M(Idx::Money));
    TestEntity* e = ctx.CreateEntity();
    e->AddMoney(1);
    // Forgets the pending change, so the run that follows has nothing to react to.
    sys.Clear();
    sys.Execute();
    EXPECT_EQ(sys.runs, 0);
    sys.Deactivate();
    // Missed while switched off. The single run at the end belongs to the replace to 3.
    e->ReplaceMoney(2);
    sys.Execute();
    EXPECT_EQ(sys.runs, 0);
    sys.Activate();
    e->ReplaceMoney(3);
    sys.Execute();
    EXPECT_EQ(sys.runs, 1);
}

// The change-event shape: listeners copied into a reused buffer before the calls.
struct EventSystem : ecs::ReactiveSystem<TestEntity> {
    explicit EventSystem(TestContext* ctx) : ecs::ReactiveSystem<TestEntity>(ctx, M(Idx::Money)) {}
    using ecs::ReactiveSystem<TestEntity>::Execute;
    // The matcher asks for Money alone, and Money may be gone by the time of the run. The reaction
    // reads both components unchecked, so both are tested here.
    bool Filter(TestEntity* e) override { return e->hasMoney() && e->hasMoneyListener(); }
    void Execute(std::vector<TestEntity*>& entities) override {
        for (TestEntity* e : entities) {
            // Read once before the calls, so all listeners get the same number even if one of them
            // replaces the component.
            const int value = e->money()->value;
            buffer.clear();
            // A listener may add another one during its call, which can move the storage of the
            // component's vector. The loop therefore goes over a copy.
            buffer.insert(buffer.end(), e->moneyListener()->value.begin(), e->moneyListener()->value.end());
            for (IMoneyListener* l : buffer) l->OnMoney(e, value);
        }
    }
    // A member so that its memory is reused from one entity to the next. Its pointers mean nothing
    // after the loop that filled it.
    std::vector<IMoneyListener*> buffer;
};

TEST(EcsReactiveTest, ListenerAddedDuringDispatchHearsFromTheNextChange) {
    TestContext ctx;
    EventSystem events(&ctx);
    // Logs who heard what in one number, id * 100 + value: listener 2 hearing 1 would be 201. The
    // pointer to add is reset after use, so the second listener is added once.
    struct Listener : IMoneyListener {
        std::vector<int>* log;
        int id;
        Listener* addOnCall = nullptr;
        void OnMoney(TestEntity* e, int value) override {
            log->push_back(id * 100 + value);
            if (addOnCall) {
                e->AddMoneyListener(addOnCall);
                addOnCall = nullptr;
            }
        }
    };
    std::vector<int> log;
    Listener second{};
    second.log = &log;
    second.id = 2;
    Listener first{};
    first.log = &log;
    first.id = 1;
    first.addOnCall = &second;
    TestEntity* e = ctx.CreateEntity();
    e->AddMoneyListener(&first);
    e->AddMoney(1);
    events.Execute();
    // The second listener was added during this very dispatch and is not in the copy, so there is
    // no 201.
    EXPECT_EQ(log, (std::vector<int>{101}));
    e->ReplaceMoney(2);
    events.Execute();
    // Now both are in the copy and are called in the order they were added.
    EXPECT_EQ(log, (std::vector<int>{101, 102, 202}));
}

}  // namespace
}  // namespace ecs_test
