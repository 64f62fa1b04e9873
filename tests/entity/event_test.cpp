// Generated change-event systems: self events (Game, Input, Advertisement, Analytic) and
// any-events (State).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "entity/advertisement/advertisement_event_systems.h"
#include "entity/analytic/analytic_event_systems.h"
#include "entity/contexts.h"
#include "entity/game/game_cleanup_systems.h"
#include "entity/game/game_event_systems.h"
#include "entity/game/game_matcher.h"
#include "entity/input/input_event_systems.h"
#include "entity/state/state_cleanup_systems.h"
#include "entity/state/state_event_systems.h"

namespace {

// Records every call; an optional hook runs inside the call.
class MoneyListener : public IPlayerMoneyListener {
public:
    // The list is held by reference so that several listeners can write to one list in the order
    // they are called. It has to outlive the listener.
    explicit MoneyListener(std::vector<std::pair<GameEntity*, int>>& calls) : calls_(calls) {}
    void OnPlayerMoney(GameEntity* entity, int value) override {
        // Recorded before the hook runs, so the entry holds what was passed in, whatever the hook
        // changes on the entity.
        calls_.emplace_back(entity, value);
        if (hook) hook(entity);
    }
    std::function<void(GameEntity*)> hook;

private:
    std::vector<std::pair<GameEntity*, int>>& calls_;
};

// Member order matters: the contexts come first because both system groups take their address, and
// the systems exist before the player so that they see every change made to it.
class GameEventTest : public ::testing::Test {
protected:
    using Calls = std::vector<std::pair<GameEntity*, int>>;
    Contexts contexts;
    GameEventSystems events{&contexts};
    GameCleanupSystems cleanup{&contexts};
    GameEntity* player = contexts.game()->CreateEntity();
    Calls calls;

    // Events run first because cleanup removes one-frame data such as AdsRewardResult; in the
    // other order its listeners would hear nothing.
    void Frame() {
        events.Execute();
        cleanup.Cleanup();
    }
};

// Guards the size of the generated groups: an event or cleanup component added to the Game context
// changes these numbers.
TEST_F(GameEventTest, GroupsHoldEverySystem) {
    EXPECT_EQ(events.size(), 26u);
    EXPECT_EQ(cleanup.size(), 8u);
}

// The change is still collected by the event system, but without a listener component the entity
// is passed over, and the pass must not create one.
TEST_F(GameEventTest, WithoutListenerNobodyIsCalledAndNothingIsAdded) {
    player->ReplacePlayerMoney(5);
    Frame();
    EXPECT_FALSE(player->hasPlayerMoneyListener());
    EXPECT_EQ(player->playerMoney()->value, 5);
}

TEST_F(GameEventTest, ListenerIsCalledOncePerPassWithTheCurrentValue) {
    MoneyListener listener(calls);
    player->AddPlayerMoneyListener(&listener);
    // Registering a listener is not a change of PlayerMoney, and the entity has no money yet, so
    // nothing is reported.
    Frame();
    EXPECT_TRUE(calls.empty());

    // An equal value notifies again.
    player->ReplacePlayerMoney(5);
    Frame();
    player->ReplacePlayerMoney(5);
    Frame();
    EXPECT_EQ(calls, (Calls{{player, 5}, {player, 5}}));

    // Two replaces before the system runs notify once, with the value held when it runs.
    calls.clear();
    player->ReplacePlayerMoney(6);
    player->ReplacePlayerMoney(7);
    Frame();
    EXPECT_EQ(calls, (Calls{{player, 7}}));

    // No change, no call.
    calls.clear();
    Frame();
    EXPECT_TRUE(calls.empty());

    // An entity that lost the component before the system ran is not told.
    player->ReplacePlayerMoney(8);
    // The replace has already been collected at this point. The component is looked for again when
    // the system runs, and by then it is gone.
    player->RemovePlayerMoney();
    Frame();
    EXPECT_TRUE(calls.empty());
}

// The listener list keeps duplicates, and a removal takes out one entry only: two registrations
// give two calls, and after one removal a single call is left.
TEST_F(GameEventTest, TheSameListenerTwiceIsCalledTwice) {
    MoneyListener listener(calls);
    player->AddPlayerMoneyListener(&listener);
    player->AddPlayerMoneyListener(&listener);
    player->ReplacePlayerMoney(1);
    Frame();
    EXPECT_EQ(calls.size(), 2u);
    player->RemovePlayerMoneyListener(&listener);
    calls.clear();
    player->ReplacePlayerMoney(2);
    Frame();
    EXPECT_EQ(calls.size(), 1u);
}

// Shows that a dispatch works on the list as it stood at its start, so a listener may register or
// remove listeners, itself included, from inside its call.
TEST_F(GameEventTest, ChangesToTheListenersDuringADispatchShowFromTheNextOne) {
    MoneyListener first(calls), second(calls), late(calls);
    // The first listener removes itself and the second, and adds a third.
    first.hook = [&](GameEntity* e) {
        e->RemovePlayerMoneyListener(&first);
        e->RemovePlayerMoneyListener(&second);
        e->AddPlayerMoneyListener(&late);
        first.hook = nullptr;
    };
    player->AddPlayerMoneyListener(&first);
    player->AddPlayerMoneyListener(&second);
    player->ReplacePlayerMoney(1);
    Frame();
    ASSERT_EQ(calls.size(), 2u);  // first and second, as registered when the dispatch began
    calls.clear();
    player->ReplacePlayerMoney(2);
    Frame();
    EXPECT_EQ(calls, (Calls{{player, 2}}));  // only the late one
    // All three listeners write to the same list, so the calls alone do not tell who was called.
    // The stored list proves that only the late one is left.
    EXPECT_EQ(player->playerMoneyListener()->value, std::vector<IPlayerMoneyListener*>{&late});
}

TEST_F(GameEventTest, ListenersSeeTheValueReadBeforeTheDispatch) {
    MoneyListener changer(calls), observer(calls);
    // Replaces the value while the dispatch is under way, before the observer has had its turn.
    changer.hook = [](GameEntity* e) { e->ReplacePlayerMoney(99); };
    player->AddPlayerMoneyListener(&changer);
    player->AddPlayerMoneyListener(&observer);
    player->ReplacePlayerMoney(1);
    events.Execute();
    // Without this the hook would replace the value again in the next pass and leave yet another
    // change waiting.
    changer.hook = nullptr;
    // The observer still receives 1 although the entity already holds 99, because the value is
    // read once for the whole dispatch. All listeners of one pass thus agree on it.
    EXPECT_EQ(calls, (Calls{{player, 1}, {player, 1}}));
    // The replace inside the dispatch is told in the next pass.
    calls.clear();
    events.Execute();
    EXPECT_EQ(calls, (Calls{{player, 99}, {player, 99}}));
}

// Keeps the entity with each value, because one listener is registered on two entities and the
// test must tell their results apart.
class RewardListener : public IAdsRewardResultListener {
public:
    void OnAdsRewardResult(GameEntity* entity, bool value) override { calls.emplace_back(entity, value); }
    std::vector<std::pair<GameEntity*, bool>> calls;
};

TEST_F(GameEventTest, EachEntityIsToldWithItsOwnValueAndTheResultGoesAtCleanup) {
    RewardListener listener;
    GameEntity* other = contexts.game()->CreateEntity();
    player->AddAdsRewardResultListener(&listener);
    other->AddAdsRewardResultListener(&listener);
    player->ReplaceAdsRewardResult(true);
    other->ReplaceAdsRewardResult(false);
    Frame();
    // The comparison covers the order too: the entities are told in the order in which they
    // changed, player before other.
    EXPECT_EQ(listener.calls, (std::vector<std::pair<GameEntity*, bool>>{{player, true}, {other, false}}));
    // After the frame the result is gone, so a listener has to use the value it is handed and
    // cannot read it from the entity later.
    EXPECT_FALSE(player->hasAdsRewardResult());
    EXPECT_FALSE(other->hasAdsRewardResult());
}

// One object listening to several components, logging which event came.
class Everything : public IAdsRewardResultListener,
                   public IPlayerMoneyListener,
                   public IPositionListener,
                   public IStoreUnlockItemListener {
public:
    void OnAdsRewardResult(GameEntity*, bool) override { log.push_back("AdsRewardResult"); }
    void OnPlayerMoney(GameEntity*, int) override { log.push_back("PlayerMoney"); }
    void OnPosition(GameEntity*, const glm::vec3&) override { log.push_back("Position"); }
    void OnStoreUnlockItem(GameEntity*) override { log.push_back("StoreUnlockItem"); }
    std::vector<std::string> log;
};

// The setup avoids the expected order on purpose: components are set from StoreUnlockItem back to
// AdsRewardResult, and the listeners are registered in yet another order. Only the order of the
// systems in the group can give the sorted log.
TEST_F(GameEventTest, EventSystemsRunInAlphabeticalOrderOfTheComponents) {
    Everything listener;
    player->AddPositionListener(&listener);
    player->AddStoreUnlockItemListener(&listener);
    player->AddPlayerMoneyListener(&listener);
    player->AddAdsRewardResultListener(&listener);
    player->isStoreUnlockItem(true);
    player->ReplacePosition(glm::vec3(1.0f));
    player->ReplacePlayerMoney(1);
    player->ReplaceAdsRewardResult(true);
    Frame();
    EXPECT_EQ(listener.log,
              (std::vector<std::string>{"AdsRewardResult", "PlayerMoney", "Position", "StoreUnlockItem"}));
}

// Setting a flag counts as a change only when it was clear before. Data components differ:
// replacing one with an equal value notifies again.
TEST_F(GameEventTest, FlagEventFiresOncePerSet) {
    Everything listener;
    player->AddStoreUnlockItemListener(&listener);
    player->isStoreUnlockItem(true);
    // StoreUnlockItem is not a one-frame signal, so the flag is still set after this frame's
    // cleanup.
    Frame();
    player->isStoreUnlockItem(true);  // already set: no second event
    Frame();
    EXPECT_EQ(listener.log, std::vector<std::string>{"StoreUnlockItem"});
    // A flag cleared before the system runs is not told.
    player->isStoreUnlockItem(false);
    // This set is a real change and is collected, but the flag is checked again when the system
    // runs and is clear by then, so the log keeps its single entry.
    player->isStoreUnlockItem(true);
    player->isStoreUnlockItem(false);
    Frame();
    EXPECT_EQ(listener.log.size(), 1u);
}

// A reactive system triggered by PlayerMoney, as features write them.
class MoneyReactSystem : public platform::ecs::ReactiveSystem<GameEntity> {
public:
    explicit MoneyReactSystem(Contexts* contexts)
        : platform::ecs::ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::PlayerMoney()) {}
    using platform::ecs::ReactiveSystem<GameEntity>::Execute;
    // Counts the runs that had entities to handle. The base class does not call the overload below
    // when nothing was collected.
    int runs = 0;

protected:
    bool Filter(GameEntity*) override { return true; }
    // This overload hides the parameterless one of the base class, which the using-declaration
    // above makes visible again.
    void Execute(std::vector<GameEntity*>&) override { ++runs; }
};

TEST_F(GameEventTest, AReplaceWithAnEqualValueTriggersReactiveSystemsAgain) {
    MoneyReactSystem react(&contexts);
    player->ReplacePlayerMoney(4);
    react.Execute();
    player->ReplacePlayerMoney(4);
    react.Execute();
    // Nothing has changed since the previous run, so this call must not count: three calls give
    // two runs.
    react.Execute();
    EXPECT_EQ(react.runs, 2);
}

// ---------------------------------------------------------------------------------------
// Any-events of the State context.

class ScreenProbe : public IAnyDefeatListener, public IAnyVictoryListener {
public:
    // Several probes share one log, so each entry starts with the probe's name; the log has to
    // outlive them.
    ScreenProbe(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void OnAnyDefeat(StateEntity* entity) override {
        log_.push_back(name_ + " defeat");
        last = entity;
        // Runs last, after the call is logged, so a test can change other listeners in the middle
        // of a dispatch.
        if (hook) hook();
    }
    void OnAnyVictory(StateEntity* entity) override {
        log_.push_back(name_ + " victory");
        last = entity;
    }
    // The entity passed to the latest call, used to tell the flagged entity from the one the
    // listener is registered on.
    StateEntity* last = nullptr;
    std::function<void()> hook;

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class StateEventTest : public ::testing::Test {
protected:
    Contexts contexts;
    StateEventSystems events{&contexts};
    StateCleanupSystems cleanup{&contexts};
    StateEntity* app = nullptr;
    std::vector<std::string> log;

    // Setting the unique flag on the context creates the entity that carries it, which is why it
    // can be fetched right after. Until then app is null.
    void SetUp() override {
        contexts.state()->isStaticAppState(true);
        app = contexts.state()->appStateEntity();
    }
    // Each screen listens on an entity of its own.
    StateEntity* Register(ScreenProbe& screen) {
        StateEntity* own = contexts.state()->CreateEntity();
        // The caller gets the entity back so that it can drop one of these registrations later.
        own->AddAnyDefeatListener(&screen);
        own->AddAnyVictoryListener(&screen);
        return own;
    }
    // Listeners are told before cleanup clears the transition flags; an any-event is sent only
    // while its flag is still set.
    void Frame() {
        events.Execute();
        cleanup.Cleanup();
    }
};

TEST_F(StateEventTest, EveryListenerEntityIsToldWithTheFlaggedEntity) {
    EXPECT_EQ(events.size(), 7u);
    ScreenProbe a(log, "a"), b(log, "b");
    Register(a);
    Register(b);
    app->transitionDefeat(true);
    // The flag is already set, so this is no second change and each screen is told once.
    app->transitionDefeat(true);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a defeat", "b defeat"}));
    // An any-event passes the entity that carries the flag, not the screen's own entity on which
    // the listener was registered.
    EXPECT_EQ(a.last, app);
    EXPECT_FALSE(app->transitionDefeat());
}

// The flags are set in the opposite order to show that the order of the systems decides, not that
// of the changes.
TEST_F(StateEventTest, DefeatIsToldBeforeVictoryInOnePass) {
    ScreenProbe a(log, "a");
    Register(a);
    app->transitionVictory(true);
    app->transitionDefeat(true);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a defeat", "a victory"}));
}

TEST_F(StateEventTest, OnlyWhileTheFlagIsStillSet) {
    ScreenProbe a(log, "a");
    Register(a);
    app->transitionDefeat(true);
    // The set was collected, but the flag is looked at again when the system runs, so a transition
    // taken back within the frame is never announced.
    app->transitionDefeat(false);
    Frame();
    EXPECT_TRUE(log.empty());
    // A flag without a listener entity notifies nobody.
    app->transitionStore(true);
    Frame();
    EXPECT_TRUE(log.empty());
}

TEST_F(StateEventTest, AListenerMayDropAnotherEntitysListDuringTheDispatch) {
    ScreenProbe a(log, "a"), b(log, "b");
    Register(a);
    StateEntity* second = Register(b);
    // Runs inside the call to a, before the turn of b. Each entity's listeners are looked up when
    // its turn comes, so b is not told. This differs from changes to the list being dispatched,
    // which take effect from the next dispatch only.
    a.hook = [&] { second->RemoveAnyDefeatListener(&b); };
    app->transitionDefeat(true);
    Frame();
    EXPECT_EQ(log, std::vector<std::string>{"a defeat"});
}

TEST_F(StateEventTest, NoTransitionFlagOutlivesTheCleanupPass) {
    app->transitionMainMenu(true);
    app->transitionGame(true);
    app->transitionVictory(true);
    app->transitionDefeat(true);
    app->transitionStore(true);
    app->transitionRestartLevel(true);
    app->transitionCompleteLevelAndGetReward(true);
    Frame();
    // Relies on the index order: listeners take 0 to 6, AppState 7 and the seven transition flags
    // 8 to 14, so starting at the first flag checks those seven and nothing else.
    for (int i = StateComponentsLookup::CompleteLevelAndGetReward; i < StateComponentsLookup::TotalComponents; ++i) {
        EXPECT_FALSE(app->HasComponent(i)) << StateComponentsLookup::componentNames[i];
    }
    // The flag that marks the entity is not a transition, so neither it nor the entity may go in
    // cleanup.
    EXPECT_TRUE(app->isStaticAppState());
}

// ---------------------------------------------------------------------------------------
// Self events of the other contexts.

class SwipeListener : public ITouchSwipeDirectionListener {
public:
    void OnTouchSwipeDirection(InputEntity* entity, Core::Input::SwipeDirection value) override {
        // Stored as an int so that it compares directly with the raw number the test casts to the
        // enum.
        calls.emplace_back(entity, static_cast<int>(value));
    }
    std::vector<std::pair<InputEntity*, int>> calls;
};

// Two swipes in the same direction must both be reported, so a replace with an equal value has to
// count as a change.
TEST(OtherEventsTest, InputSwipeEventFiresForEveryRecognisedSwipe) {
    Contexts contexts;
    InputEventSystems events(&contexts);
    EXPECT_EQ(events.size(), 1u);
    contexts.input()->isTouchData(true);
    InputEntity* touch = contexts.input()->touchDataEntity();
    SwipeListener listener;
    touch->AddTouchSwipeDirectionListener(&listener);
    touch->ReplaceTouchSwipeDirection(static_cast<Core::Input::SwipeDirection>(3));
    events.Execute();
    touch->ReplaceTouchSwipeDirection(static_cast<Core::Input::SwipeDirection>(3));
    events.Execute();
    EXPECT_EQ(listener.calls, (std::vector<std::pair<InputEntity*, int>>{{touch, 3}, {touch, 3}}));
}

// Both events write to a single log, which makes their order visible.
class AdsListener : public IAdvertisementStateListener, public IAdvertisementServiceInitializedListener {
public:
    // The number is logged as well, so the check covers the value passed and not just the fact of
    // the call.
    void OnAdvertisementState(AdvertisementEntity*, Core::Advertisement::AdvertisementState value) override {
        log.push_back("state " + std::to_string(static_cast<int>(value)));
    }
    void OnAdvertisementServiceInitialized(AdvertisementEntity*) override { log.push_back("initialized"); }
    std::vector<std::string> log;
};

class FirebaseListener : public IFirebaseServiceInitializedListener {
public:
    void OnFirebaseServiceInitialized(AnalyticEntity* entity) override { seen.push_back(entity); }
    std::vector<AnalyticEntity*> seen;
};

TEST(OtherEventsTest, AdvertisementAndAnalyticEvents) {
    Contexts contexts;
    AdvertisementEventSystems adsEvents(&contexts);
    AnalyticEventSystems analyticEvents(&contexts);
    EXPECT_EQ(adsEvents.size(), 2u);
    EXPECT_EQ(analyticEvents.size(), 1u);

    AdsListener ads;
    AdvertisementEntity* slot = contexts.advertisement()->CreateEntity();
    slot->AddAdvertisementStateListener(&ads);
    slot->AddAdvertisementServiceInitializedListener(&ads);
    // Set before the initialized flag, yet reported after it: the systems run in the order of the
    // component names, and AdvertisementServiceInitialized sorts before AdvertisementState.
    slot->ReplaceAdvertisementState(static_cast<Core::Advertisement::AdvertisementState>(2));
    slot->isAdvertisementServiceInitialized(true);
    adsEvents.Execute();
    EXPECT_EQ(ads.log, (std::vector<std::string>{"initialized", "state 2"}));

    FirebaseListener firebase;
    AnalyticEntity* service = contexts.analytic()->CreateEntity();
    service->AddFirebaseServiceInitializedListener(&firebase);
    // The flag is set on the same entity that holds the listener, as a self event requires.
    service->isFirebaseServiceInitialized(true);
    analyticEvents.Execute();
    EXPECT_EQ(firebase.seen, std::vector<AnalyticEntity*>{service});
}

}  // namespace
