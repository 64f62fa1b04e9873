// The accessor rules of the generated entity and context classes, on representative components.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entity/contexts.h"
#include "entity/contexts_extensions.h"
#include "entity/game/game_matcher.h"
#include "entity/input/input_matcher.h"
#include "entity/state/state_matcher.h"

namespace {

using platform::ecs::EntityError;
using platform::ecs::GroupEvent;

// GoogleTest builds a new fixture object for each test, so every test starts with its own
// contexts. The order of the members matters: game is initialised from contexts, which must
// therefore be declared first.
class AccessorTest : public ::testing::Test {
protected:
    Contexts contexts;
    GameContext* game = contexts.game();
};

// Reading or removing an absent component throws, and so does adding one that is present. Replace
// is the one write that works in both states.
TEST_F(AccessorTest, DataComponentAddReplaceRemove) {
    GameEntity* e = game->CreateEntity();
    EXPECT_FALSE(e->hasPlayerMoney());
    EXPECT_THROW(e->playerMoney(), EntityError);
    EXPECT_THROW(e->RemovePlayerMoney(), EntityError);

    e->AddPlayerMoney(10);
    EXPECT_TRUE(e->hasPlayerMoney());
    EXPECT_EQ(e->playerMoney()->value, 10);
    EXPECT_THROW(e->AddPlayerMoney(11), EntityError);
    // The refused add carried 11; the stored value must still be 10.
    EXPECT_EQ(e->playerMoney()->value, 10);

    e->ReplacePlayerMoney(12);
    EXPECT_EQ(e->playerMoney()->value, 12);
    e->RemovePlayerMoney();
    EXPECT_FALSE(e->hasPlayerMoney());
    // Replace adds when absent.
    e->ReplacePlayerMoney(3);
    EXPECT_EQ(e->playerMoney()->value, 3);

    e->AddDataKey("playerData");
    EXPECT_EQ(e->dataKey()->value, "playerData");
    // The glm constructor takes w first, so this is the identity rotation.
    e->AddRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(e->rotation()->value, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    e->AddRect(platform::math::Rect{1, 2, 3, 4});
    EXPECT_EQ(e->rect()->value, (platform::math::Rect{1, 2, 3, 4}));
}

TEST_F(AccessorTest, RefusedAddKeepsTheRecordInThePool) {
    GameEntity* e = game->CreateEntity();
    e->AddPlayerMoney(1);
    // Held by reference, so that the size read after the refused add is the pool's current one.
    auto& pool = e->GetComponentPool(GameComponentsLookup::PlayerMoney);
    const std::size_t before = pool.size();
    EXPECT_THROW(e->AddPlayerMoney(2), EntityError);
    // The record prepared for the refused add ends up in the pool instead of being lost, hence one
    // more than before.
    EXPECT_EQ(pool.size(), before + 1);
}

TEST_F(AccessorTest, ParametersFollowFieldOrder) {
    AudioEntity* channel = contexts.audio()->CreateEntity();
    // Both parameters are floats, so swapped arguments would still compile. The distinct values
    // make a change in field order show up here.
    channel->AddFadeVolume(0.1f, 0.5f);
    EXPECT_FLOAT_EQ(channel->fadeVolume()->step, 0.1f);
    EXPECT_FLOAT_EQ(channel->fadeVolume()->value, 0.5f);
    // The entity has no such component yet, so Replace also takes the adding path here.
    channel->ReplaceRequestFadeVolume(2.0f, 0.25f);
    EXPECT_FLOAT_EQ(channel->requestFadeVolume()->fadeTime, 2.0f);
    EXPECT_FLOAT_EQ(channel->requestFadeVolume()->value, 0.25f);
}

TEST_F(AccessorTest, RecordsAreReusedAndOverwritten) {
    GameEntity* e = game->CreateEntity();
    e->AddDataKey("first");
    // The pointer is kept only to compare addresses. Once the component is replaced, this record
    // is back in the pool and may be filled with other data.
    auto* first = e->dataKey();
    e->ReplaceDataKey("second");
    auto* second = e->dataKey();
    // The new record is obtained while the old one is still attached, so the two can't be the
    // same. Repeated replacing then alternates between them: first, second, first.
    EXPECT_NE(first, second);
    // The replaced record went back to the pool; the next replace takes it again.
    e->ReplaceDataKey("third");
    EXPECT_EQ(e->dataKey(), first);
    EXPECT_EQ(e->dataKey()->value, "third");
}

TEST_F(AccessorTest, FlagWrittenWithItsCurrentValueChangesNothing) {
    GameEntity* e = game->CreateEntity();
    // The collector must exist before the writes it is to observe, and it listens for both
    // directions so that clearing the flag counts as well.
    auto collector = game->CreateCollector(GameMatcher::GameStarted(), GroupEvent::AddedOrRemoved);
    e->isGameStarted(false);
    EXPECT_EQ(collector->count(), 0);
    e->isGameStarted(true);
    EXPECT_TRUE(e->isGameStarted());
    EXPECT_EQ(collector->count(), 1);
    // An entity already collected isn't counted twice, so without this clearing the count would
    // stay at 1 and couldn't show whether the repeated write raised an event.
    collector->ClearCollectedEntities();
    e->isGameStarted(true);
    EXPECT_EQ(collector->count(), 0);
    e->isGameStarted(false);
    EXPECT_FALSE(e->isGameStarted());
    EXPECT_EQ(collector->count(), 1);
}

// A flag set that an observer of its group refuses leaves the flag clear and its record in the
// pool, so the next set succeeds with the same record.
TEST_F(AccessorTest, RefusedFlagSetIsTakenBack) {
    // Throws from inside the group's notification, when setting the flag is already under way. The
    // switch lets the same observer accept the second attempt.
    struct Refuser : platform::ecs::IGroupObserver {
        bool refuse = true;
        void OnEntityAdded(platform::ecs::GroupBase&, platform::ecs::Entity*, int,
                           platform::ecs::IComponent*) override {
            if (refuse) throw EntityError("refused", "");
        }
        void OnEntityRemoved(platform::ecs::GroupBase&, platform::ecs::Entity*, int,
                             platform::ecs::IComponent*) override {}
        void OnEntityUpdated(platform::ecs::GroupBase&, platform::ecs::Entity*, int, platform::ecs::IComponent*,
                             platform::ecs::IComponent*) override {}
    } refuser;
    auto* group = game->GetGroup(GameMatcher::GameStarted());
    // Registered before the flag is set, since only an addition that happens afterwards reaches
    // the observer.
    group->AddObserver(&refuser);
    GameEntity* e = game->CreateEntity();
    EXPECT_THROW(e->isGameStarted(true), EntityError);
    // After the exception the entity, the group and the pool must agree that the flag is clear; a
    // leftover in one of them would upset the next set.
    EXPECT_FALSE(e->isGameStarted());
    EXPECT_EQ(group->count(), 0);
    auto& pool = e->GetComponentPool(GameComponentsLookup::GameStarted);
    ASSERT_EQ(pool.size(), 1u);
    // The flag has no data of its own, so its record is one static object, and the pool must hand
    // back exactly that address.
    EXPECT_EQ(pool.back(), &GameEntity::gameStartedComponent);
    refuser.refuse = false;
    e->isGameStarted(true);
    EXPECT_TRUE(e->isGameStarted());
    // An empty pool shows that the second set took the returned record and didn't make another.
    EXPECT_TRUE(pool.empty());
    // The observer is a local of this test while the context belongs to the fixture and outlives
    // it, so it must be unregistered before the function returns.
    group->RemoveObserver(&refuser);
}

TEST_F(AccessorTest, UniqueFlagOnTheContext) {
    EXPECT_EQ(game->currentGameEntity(), nullptr);
    EXPECT_FALSE(game->isStaticCurrentGame());
    // Writing true on the context creates the entity that carries the flag; until then the lookup
    // gives null.
    game->isStaticCurrentGame(true);
    GameEntity* current = game->currentGameEntity();
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->isStaticCurrentGame());
    // A second true must find the existing entity. Another one would break uniqueness and make the
    // group count 2.
    game->isStaticCurrentGame(true);
    EXPECT_EQ(game->currentGameEntity(), current);
    EXPECT_EQ(game->GetGroup(GameMatcher::CurrentGame())->count(), 1);

    // Written false, the entity goes with every other component it holds.
    current->isGameStarted(true);
    current->AddPlayerMoney(5);
    // Taken while the unique entity is alive, so the expected result is exactly one entity fewer.
    const int before = game->count();
    game->isStaticCurrentGame(false);
    EXPECT_EQ(game->count(), before - 1);
    EXPECT_EQ(game->currentGameEntity(), nullptr);
    // Destroying the entity must also take it out of the groups of its other components, or
    // systems reading them would still meet it.
    EXPECT_EQ(game->GetGroup(GameMatcher::GameStarted())->count(), 0);
    EXPECT_EQ(game->GetGroup(GameMatcher::PlayerMoney())->count(), 0);
    // With no such entity left, writing false does nothing and doesn't throw.
    game->isStaticCurrentGame(false);
    EXPECT_EQ(game->count(), before - 1);
}

// The context keeps the group of each unique component once asked for: it is the group of the
// matcher, lives through a reset, and belongs to that context alone.
TEST_F(AccessorTest, UniqueLookupsKeepTheContextsOwnGroup) {
    EXPECT_EQ(game->currentGameEntity(), nullptr);
    game->isStaticCurrentGame(true);
    // The lookup above ran before the reset, so the next ones show that the group kept by the
    // context still follows entities created afterwards.
    game->Reset();
    EXPECT_EQ(game->currentGameEntity(), nullptr);
    game->isStaticCurrentGame(true);
    GameEntity* current = game->currentGameEntity();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(game->GetGroup(GameMatcher::CurrentGame())->GetSingleEntity(), current);

    // A second context guards against a group shared by all contexts: its lookup would then return
    // the entity of the first one.
    GameContext other;
    EXPECT_EQ(other.currentGameEntity(), nullptr);
    other.isStaticCurrentGame(true);
    EXPECT_NE(other.currentGameEntity(), nullptr);
    EXPECT_NE(other.currentGameEntity(), current);
    EXPECT_EQ(game->currentGameEntity(), current);
}

TEST_F(AccessorTest, TwoUniqueEntitiesAreAnError) {
    InputContext* input = contexts.input();
    input->isTouchData(true);
    // Setting the flag on an entity directly bypasses the context, so nothing refuses the
    // duplicate here. It comes to light only at the next unique lookup, which throws.
    input->CreateEntity()->isTouchData(true);
    EXPECT_THROW(input->touchDataEntity(), EntityError);
    EXPECT_THROW(input->isTouchData(), EntityError);
}

// Wraps the accessors of one unique component in functions of a common shape, so that a single
// loop can run the same steps over different contexts and value types. The message and hint are
// the exact texts expected from a second set.
struct UniqueDataCase {
    const char* label;
    std::function<bool(Contexts&)> has;
    std::function<platform::ecs::Entity*(Contexts&)> set;
    std::function<void(Contexts&)> read;
    std::function<void(Contexts&)> remove;
    const char* message;
    const char* hint;
};

TEST(UniqueDataTest, SetTwiceThrowsTheExactMessageAndHint) {
    // The numbers only serve as distinct non-null pointer values to store; the test itself reads
    // nothing through them.
    auto* schema = reinterpret_cast<Core::Ui::UiRootSchema*>(0x10);
    auto* ads = reinterpret_cast<Core::Advertisement::IAdvertisementService*>(0x20);
    auto* analytics = reinterpret_cast<Core::Analytics::IAnalyticsService*>(0x30);
    // The texts are compared character by character, so even "a appMetricaServiceEntity" must stay
    // as it reads. The message names the component type in full, while the hint uses the accessor
    // name with a lower-case first letter.
    const std::vector<UniqueDataCase> cases = {
        {"UiRootSchema", [](Contexts& c) { return c.ui()->hasUiRootSchema(); },
         [=](Contexts& c) { return c.ui()->SetUiRootSchema(schema); }, [](Contexts& c) { c.ui()->uiRootSchema(); },
         [](Contexts& c) { c.ui()->RemoveUiRootSchema(); },
         "Could not set UiRootSchema!\nUi already has an entity with Core.Common.UiRootSchemaComponent!",
         "You should check if the context already has a uiRootSchemaEntity before setting it or use "
         "context.ReplaceUiRootSchema()."},
        {"Service", [](Contexts& c) { return c.advertisement()->hasService(); },
         [=](Contexts& c) { return c.advertisement()->SetService(ads); },
         [](Contexts& c) { c.advertisement()->service(); }, [](Contexts& c) { c.advertisement()->RemoveService(); },
         "Could not set Service!\nAdvertisement already has an entity with Core.Advertisement.ServiceComponent!",
         "You should check if the context already has a serviceEntity before setting it or use "
         "context.ReplaceService()."},
        {"AppMetricaService", [](Contexts& c) { return c.analytic()->hasAppMetricaService(); },
         [=](Contexts& c) { return c.analytic()->SetAppMetricaService(analytics); },
         [](Contexts& c) { c.analytic()->appMetricaService(); },
         [](Contexts& c) { c.analytic()->RemoveAppMetricaService(); },
         "Could not set AppMetricaService!\nAnalytic already has an entity with "
         "Core.Analytics.AppMetricaServiceComponent!",
         "You should check if the context already has a appMetricaServiceEntity before setting it or use "
         "context.ReplaceAppMetricaService()."},
        {"FacebookService", [](Contexts& c) { return c.analytic()->hasFacebookService(); },
         [=](Contexts& c) { return c.analytic()->SetFacebookService(analytics); },
         [](Contexts& c) { c.analytic()->facebookService(); },
         [](Contexts& c) { c.analytic()->RemoveFacebookService(); },
         "Could not set FacebookService!\nAnalytic already has an entity with Core.Analytics.FacebookServiceComponent!",
         "You should check if the context already has a facebookServiceEntity before setting it or use "
         "context.ReplaceFacebookService()."},
        {"FirebaseService", [](Contexts& c) { return c.analytic()->hasFirebaseService(); },
         [=](Contexts& c) { return c.analytic()->SetFirebaseService(analytics); },
         [](Contexts& c) { c.analytic()->firebaseService(); },
         [](Contexts& c) { c.analytic()->RemoveFirebaseService(); },
         "Could not set FirebaseService!\nAnalytic already has an entity with Core.Analytics.FirebaseServiceComponent!",
         "You should check if the context already has a firebaseServiceEntity before setting it or use "
         "context.ReplaceFirebaseService()."},
        {"KestroService", [](Contexts& c) { return c.analytic()->hasKestroService(); },
         [=](Contexts& c) { return c.analytic()->SetKestroService(analytics); },
         [](Contexts& c) { c.analytic()->kestroService(); }, [](Contexts& c) { c.analytic()->RemoveKestroService(); },
         "Could not set KestroService!\nAnalytic already has an entity with Core.Analytics.KestroServiceComponent!",
         "You should check if the context already has a kestroServiceEntity before setting it or use "
         "context.ReplaceKestroService()."},
    };
    for (const UniqueDataCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets new contexts, because four of them use the analytic context and must not
        // see entities left by one another.
        Contexts contexts;
        // Without the unique entity, reading and removing throw instead of touching nothing.
        EXPECT_FALSE(c.has(contexts));
        EXPECT_THROW(c.read(contexts), EntityError);
        EXPECT_THROW(c.remove(contexts), EntityError);

        platform::ecs::Entity* entity = c.set(contexts);
        ASSERT_NE(entity, nullptr);
        EXPECT_TRUE(c.has(contexts));
        // Caught by hand because both the message and the hint have to be inspected. A missing
        // exception is recorded without ending the loop, so the remaining cases still run.
        try {
            c.set(contexts);
            ADD_FAILURE() << "a second set must throw";
        } catch (const EntityError& error) {
            EXPECT_EQ(error.message(), c.message);
            EXPECT_EQ(error.hint(), c.hint);
        }
        c.remove(contexts);
        EXPECT_FALSE(c.has(contexts));
        // Removal destroys the whole entity and doesn't merely strip the component. The pointer is
        // still read here, so the object must remain readable after it is disabled.
        EXPECT_FALSE(entity->isEnabled());
    }
}

TEST(UniqueDataTest, ReplaceReplacesOrSets) {
    Contexts contexts;
    UiContext* ui = contexts.ui();
    auto* first = reinterpret_cast<Core::Ui::UiRootSchema*>(0x10);
    auto* second = reinterpret_cast<Core::Ui::UiRootSchema*>(0x20);
    // Nothing is set yet, so this replace creates the entity as a set would.
    ui->ReplaceUiRootSchema(first);
    UiEntity* entity = ui->uiRootSchemaEntity();
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(ui->uiRootSchema()->value, first);
    ui->ReplaceUiRootSchema(second);
    // The second replace changes the component on the same entity, so pointers to that entity stay
    // valid.
    EXPECT_EQ(ui->uiRootSchemaEntity(), entity);
    EXPECT_EQ(ui->uiRootSchema()->value, second);
    EXPECT_EQ(entity->uiRootSchema()->value, second);

    // Remove destroys the entity with its other components.
    entity->AddHashCode(3);
    ui->RemoveUiRootSchema();
    EXPECT_EQ(ui->count(), 0);
    // The hash code lookup must forget the destroyed entity, or it would hand out one that is no
    // longer in use.
    EXPECT_EQ(ContextsExtensions::GetEntityWithHashCode(ui, 3), nullptr);
}

// Its callback is empty because these tests never raise the event; only the address of each probe
// matters, as its identity in the list.
class Probe : public IPlayerMoneyListener {
public:
    void OnPlayerMoney(GameEntity*, int) override {}
};

TEST_F(AccessorTest, ListenerListOperations) {
    GameEntity* e = game->CreateEntity();
    Probe a, b;
    // With no list component at all, removal throws. This differs from removing an unknown
    // listener from an existing list, which passes further down.
    EXPECT_THROW(e->RemovePlayerMoneyListener(&a), EntityError);

    e->AddPlayerMoneyListener(&a);
    // Registering the same listener again is accepted and stored twice, so each registration needs
    // its own removal.
    e->AddPlayerMoneyListener(&a);
    e->AddPlayerMoneyListener(&b);
    EXPECT_EQ(e->playerMoneyListener()->value, (std::vector<IPlayerMoneyListener*>{&a, &a, &b}));

    // The first occurrence goes; the other registration stays.
    e->RemovePlayerMoneyListener(&a);
    EXPECT_EQ(e->playerMoneyListener()->value, (std::vector<IPlayerMoneyListener*>{&a, &b}));

    // Removing a listener that is not there still replaces the component.
    auto collector = game->CreateCollector(GameMatcher::PlayerMoneyListener());
    Probe stranger;
    e->RemovePlayerMoneyListener(&stranger);
    EXPECT_EQ(e->playerMoneyListener()->value, (std::vector<IPlayerMoneyListener*>{&a, &b}));
    // The collector was created after the earlier list changes, so this count comes from the
    // unknown listener's removal alone.
    EXPECT_EQ(collector->count(), 1);

    e->RemovePlayerMoneyListener(&a);
    // The false argument keeps the component after its last listener has gone, leaving an empty
    // list instead of no list.
    e->RemovePlayerMoneyListener(&b, false);
    ASSERT_TRUE(e->hasPlayerMoneyListener());
    EXPECT_TRUE(e->playerMoneyListener()->value.empty());

    // With the default, the last removal takes the component away.
    e->AddPlayerMoneyListener(&b);
    e->RemovePlayerMoneyListener(&b);
    // The same removal without the argument ends differently: one listener was in the list, and
    // taking it out drops the component too.
    EXPECT_FALSE(e->hasPlayerMoneyListener());

    // The whole-list data accessors exist beside the list operations.
    e->AddPlayerMoneyListener(std::vector<IPlayerMoneyListener*>{&b, &a});
    // The order given is kept, b before a. This add succeeds only because the previous removal
    // took the component away; add refuses a present one.
    EXPECT_EQ(e->playerMoneyListener()->value, (std::vector<IPlayerMoneyListener*>{&b, &a}));
    e->ReplacePlayerMoneyListener({});
    // Replacing with an empty list keeps the component, unlike removing the last listener by
    // default.
    EXPECT_TRUE(e->playerMoneyListener()->value.empty());
}

TEST_F(AccessorTest, StateAndLevelFlagsUseTheirPrefixes) {
    StateContext* state = contexts.state();
    state->isStaticAppState(true);
    StateEntity* app = state->appStateEntity();
    ASSERT_NE(app, nullptr);
    app->transitionDefeat(true);
    EXPECT_TRUE(app->transitionDefeat());
    // The prefix belongs to the accessor name only: transitionDefeat writes the component indexed
    // as Defeat.
    EXPECT_TRUE(app->HasComponent(StateComponentsLookup::Defeat));

    LevelEntity* request = contexts.level()->CreateEntity();
    request->eventLoadNextGameLevel(true);
    EXPECT_TRUE(request->eventLoadNextGameLevel());
    // Setting one event flag must leave its neighbour on the same entity clear, which would fail
    // if two accessors used one index.
    EXPECT_FALSE(request->eventCleanUpGameLevelCompleted());

    GameEntity* data = game->CreateEntity();
    data->systemTriggerSaveData(true);
    data->requestStoreTrySelectStoreItem(true);
    EXPECT_TRUE(data->systemTriggerSaveData());
    EXPECT_TRUE(data->requestStoreTrySelectStoreItem());
}

}  // namespace
