// The Contexts registry, the "HashCode" entity index, ContextsExtensions and Feature.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entity/contexts.h"
#include "entity/contexts_extensions.h"
#include "entity/feature.h"
#include "entity/hash_code_entity.h"

namespace {

using platform::ecs::EntityError;

// The shared registry is static state that outlives a single test, so it is dropped on both sides:
// before, so that each test starts with none built, and after, so that no entities reach later
// tests in the same process.
class SharedRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { Contexts::DestroySharedInstance(); }
    void TearDown() override { Contexts::DestroySharedInstance(); }
};

TEST_F(SharedRegistryTest, IsBuiltOnFirstReadAndThenReused) {
    Contexts* first = Contexts::sharedInstance();
    ASSERT_NE(first, nullptr);
    // Both context pointers are taken before the second read, so the checks below also catch a
    // registry that keeps its address but rebuilds its contexts.
    GameContext* game = first->game();
    UiContext* ui = first->ui();
    Contexts* second = Contexts::sharedInstance();
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->game(), game);
    EXPECT_EQ(second->ui(), ui);

    // The indices exist once: adding them again is refused by the framework.
    EXPECT_NE(game->GetEntityIndex(Contexts::HashCode), nullptr);
    EXPECT_NE(ui->GetEntityIndex(Contexts::HashCode), nullptr);
    EXPECT_THROW(first->InitializeEntityIndices(), EntityError);
}

TEST_F(SharedRegistryTest, SetterAndDestroyReplaceTheSharedRegistry) {
    auto own = std::make_unique<Contexts>();
    // The address is taken before the move, because own can't be relied on afterwards. The pointer
    // is only compared and never owns the registry.
    Contexts* raw = own.get();
    Contexts::sharedInstance(std::move(own));
    EXPECT_EQ(Contexts::sharedInstance(), raw);
    Contexts::DestroySharedInstance();
    Contexts* fresh = Contexts::sharedInstance();
    EXPECT_NE(fresh, nullptr);
    // An empty game context is checked, not a new address: once the old registry is freed, the new
    // one may land at the same place.
    EXPECT_EQ(fresh->game()->count(), 0);
}

TEST(ContextsTest, BuildsTheEightContextsInOrder) {
    Contexts contexts;
    std::vector<std::string> names;
    for (platform::ecs::IContext* context : contexts.allContexts()) names.push_back(context->ToString());
    EXPECT_EQ(names, (std::vector<std::string>{"Advertisement", "Analytic", "Audio", "Game", "Input", "Level", "State",
                                               "Ui"}));
    struct Expected {
        platform::ecs::ContextBase* context;
        int total;
    };
    // The info arrays run parallel to the component indices, so each must be as long as the
    // context's total. A component added to a context changes its number here, for example 81 to
    // 82 for Game.
    for (const Expected& e :
         {Expected{contexts.advertisement(), 14}, Expected{contexts.analytic(), 26}, Expected{contexts.audio(), 23},
          Expected{contexts.game(), 81}, Expected{contexts.input(), 18}, Expected{contexts.level(), 2},
          Expected{contexts.state(), 15}, Expected{contexts.ui(), 3}}) {
        SCOPED_TRACE(e.context->ToString());
        EXPECT_EQ(e.context->totalComponents(), e.total);
        EXPECT_EQ(static_cast<int>(e.context->contextInfo().componentNames.size()), e.total);
        EXPECT_EQ(static_cast<int>(e.context->contextInfo().componentTypes.size()), e.total);
        EXPECT_EQ(static_cast<int>(e.context->contextInfo().sharedInstances.size()), e.total);
    }
    EXPECT_EQ(contexts.game()->contextInfo().name, "Game");
}

TEST(ContextsTest, ResetEmptiesEveryContext) {
    Contexts contexts;
    contexts.game()->CreateEntity()->AddHashCode(7);
    contexts.ui()->CreateEntity()->AddHashCode(7);
    contexts.state()->isStaticAppState(true);
    contexts.Reset();
    for (platform::ecs::IContext* context : contexts.allContexts()) {
        // The downcast is unchecked and holds only while everything in allContexts() derives from
        // ContextBase.
        EXPECT_EQ(static_cast<platform::ecs::ContextBase*>(context)->count(), 0) << context->ToString();
    }
    // A count of zero doesn't show that the index was emptied too; looking up the old key does.
    EXPECT_EQ(ContextsExtensions::GetEntityWithHashCode(contexts.game(), 7), nullptr);
}

// The "HashCode" index behaves the same in Game and Ui.
template <class TContext>
void CheckHashCodeIndex(TContext* context) {
    // Keys through the stages: a takes 11 and b is refused it; b takes 20, is refused 11 and lets
    // go; a moves to 12 and b takes 11; both are freed, and a new entity takes 12.
    auto* a = context->CreateEntity();
    a->AddHashCode(11);
    EXPECT_EQ(ContextsExtensions::GetEntityWithHashCode(context, 11), a);
    EXPECT_EQ(ContextsExtensions::GetEntityWithHashCode(context, 12), nullptr);

    // A second entity with the same key cannot exist.
    auto* b = context->CreateEntity();
    EXPECT_THROW(b->AddHashCode(11), EntityError);
    // The refused add must leave no component behind, or the add of 20 below would meet an entity
    // that already has one.
    EXPECT_FALSE(b->hasHashCode());
    EXPECT_EQ(ContextsExtensions::GetEntityWithHashCode(context, 11), a);
    // A refused replace keeps the value the entity had.
    b->AddHashCode(20);
    EXPECT_THROW(b->ReplaceHashCode(11), EntityError);
    EXPECT_EQ(b->hashCode()->value, 20);
    // The index must agree with the component after the refusal. A replace that gave up the old
    // key before testing the new one would lose b here.
    EXPECT_EQ(ContextsExtensions::GetEntityWithHashCode(context, 20), b);
    EXPECT_EQ(ContextsExtensions::GetEntityWithHashCode(context, 11), a);
    // Without this, b would still hold its component when 11 is added to it below.
    b->RemoveHashCode();

    // A replace moves the entity to its new key; the old key is free again.
    a->ReplaceHashCode(12);
    EXPECT_EQ(ContextsExtensions::GetEntityWithHashCode(context, 12), a);
    EXPECT_EQ(ContextsExtensions::GetEntityWithHashCode(context, 11), nullptr);
    b->AddHashCode(11);
    EXPECT_EQ(ContextsExtensions::GetEntityWithHashCode(context, 11), b);

    // Removing the component or destroying the entity frees the key.
    b->RemoveHashCode();
    EXPECT_EQ(ContextsExtensions::GetEntityWithHashCode(context, 11), nullptr);
    a->Destroy();
    EXPECT_EQ(ContextsExtensions::GetEntityWithHashCode(context, 12), nullptr);
    // This add would throw, and so fail the test, if destroying a had left 12 taken.
    context->CreateEntity()->AddHashCode(12);
    EXPECT_NE(ContextsExtensions::GetEntityWithHashCode(context, 12), nullptr);
}

TEST(HashCodeIndexTest, GameKeysAreUnique) {
    Contexts contexts;
    CheckHashCodeIndex(contexts.game());
}

TEST(HashCodeIndexTest, UiKeysAreUnique) {
    Contexts contexts;
    CheckHashCodeIndex(contexts.ui());
}

TEST(HashCodeIndexTest, GameAndUiIndicesAreSeparate) {
    Contexts contexts;
    GameEntity* game = contexts.game()->CreateEntity();
    UiEntity* ui = contexts.ui()->CreateEntity();
    // Both entities hold 5 at the same time, so one index shared by the two contexts would refuse
    // the second add.
    game->AddHashCode(5);
    ui->AddHashCode(5);
    EXPECT_EQ(ContextsExtensions::GetEntityWithHashCode(contexts.game(), 5), game);
    EXPECT_EQ(ContextsExtensions::GetEntityWithHashCode(contexts.ui(), 5), ui);
}

TEST(HashCodeIndexTest, EntitiesShareTheHashCodeInterface) {
    Contexts contexts;
    std::vector<IHashCodeEntity*> entities{contexts.game()->CreateEntity(), contexts.ui()->CreateEntity()};
    int key = 100;
    for (IHashCodeEntity* entity : entities) {
        EXPECT_FALSE(entity->hasHashCode());
        entity->AddHashCode(key);
        EXPECT_EQ(entity->hashCode()->value, key);
        entity->ReplaceHashCode(key + 1);
        EXPECT_EQ(entity->hashCode()->value, key + 1);
        entity->RemoveHashCode();
        EXPECT_FALSE(entity->hasHashCode());
        // Reading an absent component throws instead of returning null, so callers need
        // hasHashCode() first.
        EXPECT_THROW(entity->hashCode(), EntityError);
    }
    // One record class serves both contexts.
    EXPECT_STREQ(Core::Common::HashCodeComponent::kFullTypeName, "Core.Common.HashCodeComponent");
    // Component indices belong to one context: the same record is 14 in Game and 0 in Ui, so an
    // index from one lookup must not be used on the other.
    EXPECT_EQ(GameComponentsLookup::HashCode, 14);
    EXPECT_EQ(UiComponentsLookup::HashCode, 0);
}

// Writes each call into a log shared by several steps, so that one list shows the order across
// systems and across both phases.
struct Step : platform::ecs::IExecuteSystem, platform::ecs::ICleanupSystem {
    Step(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void Execute() override { log_.push_back("execute " + name_); }
    void Cleanup() override { log_.push_back("cleanup " + name_); }
    // Held by reference, so the log must outlive the step; the test below declares it before the
    // feature that owns the steps.
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(FeatureTest, RunsChildrenInTheOrderTheyWereAdded) {
    std::vector<std::string> log;
    Feature outer("Outer");
    outer.Add<Step>(log, "a");
    // The nested feature is filled after it was added, yet b still runs between a and c: its place
    // in the outer feature decides, and its children run there as a block.
    auto& inner = outer.Add<Feature>();
    inner.Add<Step>(log, "b");
    outer.Add<Step>(log, "c");
    outer.Execute();
    outer.Cleanup();
    // Cleanup keeps the order of Execute and doesn't reverse it.
    EXPECT_EQ(log,
              (std::vector<std::string>{"execute a", "execute b", "execute c", "cleanup a", "cleanup b", "cleanup c"}));
}

}  // namespace
