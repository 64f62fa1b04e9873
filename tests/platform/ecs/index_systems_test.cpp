/*
 * Exercises two things built on top of groups and collectors: lookup of an entity by a unique key,
 * and trees of systems run pass by pass. An index follows a group, asks a key function for the
 * entity's key and refuses a second owner; where that key can be read decides whether the refusal
 * comes before or after the change. A system tree hands a pass down depth first in the order of
 * adding, and a shared log shows who ran and when. The fixture tests start with one entity under
 * key 7, the others build their own context or tree.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/platform/ecs/test_context.h"

namespace ecs_test {
namespace {

using ecs::EntityError;

// Takes the key from the component handed in when there is one, because a refusal before the
// change needs the key of a record the entity does not hold yet. With null it reads the entity,
// which must then have a HashCode.
long long HashKey(ecs::Entity* e, ecs::IComponent* c) {
    if (c != nullptr) return static_cast<HashCodeComponent*>(c)->value;
    return static_cast<TestEntity*>(e)->hashCode()->value;
}

class EcsIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        existing = ctx.CreateEntity();
        existing->AddHashCode(7);  // before the index: indexed on activation
        // The context takes ownership of the index, so the fixture gets it back by name as a plain
        // pointer. The static_cast relies on this being the type registered under that name.
        ctx.AddEntityIndex(std::make_unique<ecs::PrimaryEntityIndex<TestEntity>>(
            "HashCode", ctx.GetGroup(M(Idx::HashCode)), &HashKey));
        index = static_cast<ecs::PrimaryEntityIndex<TestEntity>*>(ctx.GetEntityIndex("HashCode"));
    }
    TestContext ctx;
    TestEntity* existing = nullptr;
    ecs::PrimaryEntityIndex<TestEntity>* index = nullptr;
};

TEST_F(EcsIndexTest, LooksUpByKey) {
    EXPECT_EQ(index->name(), "HashCode");
    EXPECT_EQ(index->GetEntity(7), existing);
    // An unknown key gives null and no error.
    EXPECT_EQ(index->GetEntity(8), nullptr);
    TestEntity* e = ctx.CreateEntity();
    e->AddHashCode(8);
    EXPECT_EQ(index->GetEntity(8), e);
}

TEST_F(EcsIndexTest, DuplicateKeyIsRefusedBeforeAnythingChanges) {
    // Made after the fixture's entity entered the group, so it starts empty and would show any
    // event caused by the refused add.
    auto collector = ctx.CreateCollector(M(Idx::HashCode));
    auto* group = ctx.GetGroup(M(Idx::HashCode));
    TestEntity* dup = ctx.CreateEntity();
    try {
        // Key 7 belongs to the fixture's entity. The index covers one component, so the key is
        // known from the new record and the add can be stopped before it takes place.
        dup->AddHashCode(7);
        ADD_FAILURE() << "no error";
    } catch (const EntityError& err) {
        EXPECT_NE(err.message().find("key 7"), std::string::npos) << err.message();
        EXPECT_NE(err.message().find("'HashCode'"), std::string::npos) << err.message();
    }
    EXPECT_EQ(index->GetEntity(7), existing);
    EXPECT_FALSE(dup->HasComponent(Idx::HashCode));
    EXPECT_FALSE(group->ContainsEntity(dup));
    EXPECT_EQ(collector->count(), 0);
    EXPECT_EQ(ctx.GetComponentPool(Idx::HashCode).size(), 1u);  // the refused record, back with its owner

    // A replace onto a taken key is refused too and keeps the old key and record.
    dup->AddHashCode(8);
    HashCodeComponent* record = dup->hashCode();
    EXPECT_THROW(dup->ReplaceHashCode(7), EntityError);
    // Compares the pointer, not the value: the refused replace must leave the very same record
    // attached.
    EXPECT_EQ(dup->hashCode(), record);
    EXPECT_EQ(index->GetEntity(8), dup);
    EXPECT_EQ(index->GetEntity(7), existing);
    // Its own key again is fine.
    dup->ReplaceHashCode(8);
    EXPECT_EQ(index->GetEntity(8), dup);
}

// Over several indices the key is known only after the change: it stands, everyone hears of
// it, the error follows, and the owner keeps its key.
TEST(EcsIndexMultiTest, DuplicateKeyOverSeveralIndicesLeavesEverythingConsistent) {
    TestContext ctx;
    const ecs::Matcher matcher = ecs::Matcher::AllOf({Idx::HashCode, Idx::Name});
    // Ignores the component argument. With two indices in the matcher, the change that completes
    // the match may bring a Name as well as a HashCode, so a cast of it could hit the wrong type.
    auto key = [](ecs::Entity* e, ecs::IComponent*) -> long long {
        return static_cast<TestEntity*>(e)->hashCode()->value;
    };
    ecs::PrimaryEntityIndex<TestEntity> index("Named", ctx.GetGroup(matcher), key);
    auto collector = ctx.CreateCollector(matcher);
    TestEntity* owner = ctx.CreateEntity();
    owner->AddName("a");
    owner->AddHashCode(7);
    TestEntity* dup = ctx.CreateEntity();
    dup->AddName("b");
    // This add completes the match, and the clash on 7 shows up just then. The call throws, yet
    // the component stays on the entity.
    EXPECT_THROW(dup->AddHashCode(7), EntityError);
    EXPECT_TRUE(dup->HasComponent(Idx::HashCode));
    EXPECT_TRUE(ctx.GetGroup(matcher)->ContainsEntity(dup));
    // The owner and the duplicate: the error must not keep other observers of the group from
    // hearing of the change.
    EXPECT_EQ(collector->count(), 2);
    EXPECT_TRUE(ctx.GetComponentPool(Idx::HashCode).empty());  // attached, so not handed back
    EXPECT_EQ(index.GetEntity(7), owner);
    dup->RemoveHashCode();  // not indexed: frees nothing
    // The duplicate's value was 7 too, so freeing by value alone would have taken the key from its
    // owner.
    EXPECT_EQ(index.GetEntity(7), owner);
}

TEST_F(EcsIndexTest, RemoveAndDestroyFreeTheKey) {
    existing->RemoveHashCode();
    EXPECT_EQ(index->GetEntity(7), nullptr);
    TestEntity* e = ctx.CreateEntity();
    e->AddHashCode(7);
    EXPECT_EQ(index->GetEntity(7), e);
    // Destroying has to free the key just as removing the component does, or the next entity with
    // 7 would be refused.
    e->Destroy();
    EXPECT_EQ(index->GetEntity(7), nullptr);
    TestEntity* f = ctx.CreateEntity();
    f->AddHashCode(7);
    EXPECT_EQ(index->GetEntity(7), f);
}

TEST_F(EcsIndexTest, ReplaceMovesTheKeyEvenWithTheSameRecord) {
    existing->ReplaceHashCode(9);
    EXPECT_EQ(index->GetEntity(7), nullptr);
    EXPECT_EQ(index->GetEntity(9), existing);
    // Writing into the record tells nobody, so the index still has the entity under 9 until the
    // replace below.
    existing->hashCode()->value = 11;
    // Old and new record are the same object, which already says 11. The old key 9 can no longer
    // be read from it, so the index must know by itself what to free.
    existing->ReplaceComponent(Idx::HashCode, existing->hashCode());
    EXPECT_EQ(index->GetEntity(9), nullptr);
    EXPECT_EQ(index->GetEntity(11), existing);
}

TEST_F(EcsIndexTest, NamesAreUniqueAndDeactivationEmptiesTheIndex) {
    EXPECT_THROW(ctx.AddEntityIndex(std::make_unique<ecs::PrimaryEntityIndex<TestEntity>>(
                     "HashCode", ctx.GetGroup(M(Idx::HashCode)), &HashKey)),
                 EntityError);
    index->Deactivate();
    // A switched-off index answers as if it were empty, although the entity still has its
    // component.
    EXPECT_EQ(index->GetEntity(7), nullptr);
    // Activating fills the index again from the group's present members.
    index->Activate();
    EXPECT_EQ(index->GetEntity(7), existing);
    // The context owned the index, so the fixture's pointer is not used after this.
    ctx.DeactivateAndRemoveEntityIndices();
    EXPECT_THROW(ctx.GetEntityIndex("HashCode"), EntityError);
}

TEST(EcsIndexLifetimeTest, IndexOutlivingItsContextIsSafe) {
    auto ctx = std::make_unique<TestContext>();
    ecs::PrimaryEntityIndex<TestEntity> index("HashCode", ctx->GetGroup(M(Idx::HashCode)), &HashKey);
    ctx->CreateEntity()->AddHashCode(1);
    EXPECT_NE(index.GetEntity(1), nullptr);
    ctx.reset();
    // The index holds on to a group that died with the context. Lookups must find nothing, and
    // activating again must not touch that group.
    EXPECT_EQ(index.GetEntity(1), nullptr);
    index.Activate();
}

// ---------------------------------------------------------------------------------------

struct Log {
    std::vector<std::string> lines;
};

// Takes part in all four passes and leaves one line for each, such as "init a".
struct Recording : ecs::IInitializeSystem, ecs::IExecuteSystem, ecs::ICleanupSystem, ecs::ITearDownSystem {
    Recording(Log* log, std::string name) : log(log), name(std::move(name)) {}
    void Initialize() override { log->lines.push_back("init " + name); }
    void Execute() override { log->lines.push_back("exec " + name); }
    void Cleanup() override { log->lines.push_back("clean " + name); }
    void TearDown() override { log->lines.push_back("down " + name); }
    Log* log;
    std::string name;
};

// Has an execute step and nothing else, so the other passes must go past it.
struct ExecuteOnly : ecs::IExecuteSystem {
    ExecuteOnly(Log* log, std::string name) : log(log), name(std::move(name)) {}
    void Execute() override { log->lines.push_back("exec " + name); }
    Log* log;
    std::string name;
};

TEST(EcsSystemsTest, FourPassesWalkChildrenInOrderRecursing) {
    Log log;
    ecs::Systems root;
    root.Add<Recording>(&log, "a");
    // The returned reference is used while more children are added, so a child must keep its
    // address when the list grows.
    auto& inner = root.Add<ecs::Systems>();
    inner.Add<Recording>(&log, "b1");
    auto& deepest = inner.Add<ecs::Systems>();
    deepest.Add<Recording>(&log, "b2a");
    inner.Add<ExecuteOnly>(&log, "b3");
    root.Add(std::make_unique<Recording>(&log, "c"));
    // Counts direct children: a, the inner tree and c. What is inside the inner tree does not add
    // to it.
    EXPECT_EQ(root.size(), 3u);
    // An inner tree runs completely at its own place, so b1, b2a and b3 all come before c.
    const std::vector<std::string> order{"a", "b1", "b2a", "b3", "c"};
    for (const char* pass : {"init", "exec", "clean", "down"}) {
        SCOPED_TRACE(pass);
        log.lines.clear();
        const std::string p = pass;
        if (p == "init") root.Initialize();
        if (p == "exec") root.Execute();
        if (p == "clean") root.Cleanup();
        if (p == "down") root.TearDown();
        std::vector<std::string> expected;
        for (const auto& name : order) {
            // The execute pass gives five lines and the other three passes four, without b3.
            if (name == "b3" && p != "exec") continue;
            expected.push_back(p + " " + name);
        }
        EXPECT_EQ(log.lines, expected);
    }
    // A null child is refused when added, so the passes need not deal with one.
    EXPECT_THROW(root.Add(std::unique_ptr<ecs::ISystem>()), EntityError);
}

TEST(EcsSystemsTest, ChildrenAreDeletedInReverseOrder) {
    struct Noted : ecs::IExecuteSystem {
        Noted(Log* log, std::string name) : log(log), name(std::move(name)) {}
        ~Noted() override { log->lines.push_back(name); }
        void Execute() override {}
        Log* log;
        std::string name;
    };
    Log log;
    {
        // The inner block ends the tree's life while the log still exists, so the destructors can
        // write to it.
        ecs::Systems root;
        root.Add<Noted>(&log, "first");
        root.Add<ecs::Systems>().Add<Noted>(&log, "nested");
        root.Add<Noted>(&log, "last");
    }
    // The nested tree sits between the two others, and its child goes with it, in the middle.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"last", "nested", "first"}));
}

TEST(EcsSystemsTest, ExceptionEndsThePass) {
    struct Thrower : ecs::IExecuteSystem {
        void Execute() override { throw std::runtime_error("boom"); }
    };
    Log log;
    ecs::Systems root;
    root.Add<ExecuteOnly>(&log, "a");
    root.Add<Thrower>();
    root.Add<ExecuteOnly>(&log, "c");
    EXPECT_THROW(root.Execute(), std::runtime_error);
    // The exception reaches the caller with its own type, and the system after the thrower gets no
    // turn.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"exec a"}));
}

TEST(EcsSystemsTest, ReactiveSystemsAreActivatedDeactivatedAndClearedRecursively) {
    TestContext ctx;
    ecs::Systems root;
    auto& top = root.Add<LambdaReactive>(&ctx, M(Idx::Money));
    auto& nested = root.Add<ecs::Systems>().Add<LambdaReactive>(&ctx, M(Idx::Money));
    TestEntity* e = ctx.CreateEntity();
    e->AddMoney(1);
    root.ClearReactiveSystems();
    EXPECT_EQ(top.collector().count(), 0);
    EXPECT_EQ(nested.collector().count(), 0);
    root.DeactivateReactiveSystems();
    // Made while both collectors are off, so this change is lost for good and does not count after
    // activation.
    e->ReplaceMoney(2);
    EXPECT_EQ(nested.collector().count(), 0);
    root.ActivateReactiveSystems();
    e->ReplaceMoney(3);
    root.Execute();
    // One run each, caused by the replace after activation. A count of 0 for the nested one would
    // mean that the calls stop at the first level.
    EXPECT_EQ(top.runs, 1);
    EXPECT_EQ(nested.runs, 1);
}

// A reactive system sees a signal raised earlier in the same pass; one raised later waits for
// the next pass, even after cleanup removed it, and a filter that tests it then drops it.
TEST(EcsSystemsTest, ReactiveTimingAcrossTheRootOrder) {
    TestContext ctx;
    TestEntity* state = ctx.CreateEntity();
    // Reads its flag at execute time, so the test can switch the signal on and off between passes
    // without rebuilding the tree.
    struct Raise : ecs::IExecuteSystem {
        TestEntity* e;
        bool* when;
        void Execute() override {
            if (*when) e->isMarked(true);
        }
    };
    // Copies the group first, since clearing a mark takes the entity out of the group being
    // cleaned.
    struct Cleaner : ecs::ICleanupSystem {
        ecs::Group<TestEntity>* group;
        std::vector<TestEntity*> buffer;
        void Cleanup() override {
            group->GetEntities(buffer);
            for (auto* e : buffer) e->isMarked(false);
        }
    };
    bool early = false, late = false;
    ecs::Systems root;
    // The order of adding is what is tested: one raiser before the two reactive systems, one after
    // them, the cleanup last.
    auto& r1 = root.Add<Raise>();
    r1.e = state;
    r1.when = &early;
    auto& plain = root.Add<LambdaReactive>(&ctx, M(Idx::Marked));
    auto& testing = root.Add<LambdaReactive>(&ctx, M(Idx::Marked));
    // Looks at the mark when the system has its turn, not when the entity was collected.
    testing.filter = [](TestEntity* e) { return e->isMarked(); };
    auto& r2 = root.Add<Raise>();
    r2.e = state;
    r2.when = &late;
    root.Add<Cleaner>().group = ctx.GetGroup(M(Idx::Marked));

    // First pass: raised ahead of both reactive systems, so both react before the cleanup takes
    // the mark away.
    early = true;
    root.Execute();
    root.Cleanup();
    EXPECT_EQ(plain.runs, 1);
    EXPECT_EQ(testing.runs, 1);
    early = false;
    // Second pass: raised behind them, so the entity is collected but waits, and the cleanup
    // clears the mark in the meantime.
    late = true;
    root.Execute();
    root.Cleanup();
    EXPECT_EQ(plain.runs, 1);  // raised after its turn
    late = false;
    // Third pass: nothing is raised, but the waiting entity is still collected. The plain system
    // runs for it; the testing one finds no mark and stays at 1.
    root.Execute();
    root.Cleanup();
    EXPECT_EQ(plain.runs, 2);
    EXPECT_EQ(testing.runs, 1);
}

}  // namespace
}  // namespace ecs_test
