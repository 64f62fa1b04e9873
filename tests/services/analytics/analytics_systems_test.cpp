// The Analytic group on its own: level events built from the player data, their delivery to
// the service in the same pass, focus and pause records, and the unbuilt bootstraps.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "adapters/analytics/analytic_group_systems.h"
#include "adapters/analytics/facebook_systems.h"
#include "adapters/analytics/firebase_systems.h"
#include "adapters/analytics/initialize_kestro_system.h"
#include "adapters/analytics/kestro.h"
#include "entity/analytic/analytic_matcher.h"
#include "entity/contexts.h"
#include "entity/state/state_cleanup_systems.h"
#include "platform/log/engine_log.h"
#include "services/analytics/analytic_systems.h"
#include "services/analytics/kestro_systems.h"

namespace {

using Adapters::EventGameLevelParameters;
using Adapters::EventParameterValue;
using Adapters::KestroAnalytics::HeadlessPublisherAnalyticsSdk;
using Adapters::KestroAnalytics::PublisherAnalyticsSdk;

// One call received by RecordingService, kept so that a test can inspect it after the pass that
// made it has ended.
struct Delivery {
    std::string kind;  // "start" / "finish"
    EventGameLevelParameters record;
    // Counted while the call runs, so the entity being delivered is included. With three events in
    // a pass the first delivery sees 3 and the last sees 1.
    int liveEventEntities = 0;  // Analytic level-event entities alive at the call
};

// Stands in for the live adapter to see whole records.
class RecordingService final : public Core::Analytics::IAnalyticsService {
public:
    // Must be set before the first delivery, because record() dereferences it without a check. The
    // fixture does this in SetUp.
    Contexts* contexts = nullptr;
    // Answers at once with success and ignores the failure callback, so a test that uses this
    // service cannot reach a failed start. The callback may be empty, hence the check.
    void Initialize(Complete complete, Failed) override {
        if (complete) complete();
    }
    // Counted rather than ignored, so that a test can show the counters stay at 0 when focus and
    // pause change.
    void ApplicationOnFocus(bool) override { ++focusCalls; }
    void ApplicationOnPause(bool) override { ++pauseCalls; }
    void GameLevelStart(EventGameLevelParameters r) override { record("start", std::move(r)); }
    void GameLevelFinish(EventGameLevelParameters r) override { record("finish", std::move(r)); }

    std::vector<Delivery> deliveries;
    int focusCalls = 0, pauseCalls = 0;
    // A one-shot fault: record() lowers it before throwing, so the call after the failing one is
    // stored normally.
    bool throwNext = false;

private:
    // Throws before it stores anything, so a failed call leaves no Delivery behind and the size of
    // deliveries counts only the calls that went through.
    void record(const char* kind, EventGameLevelParameters r) {
        if (throwNext) {
            throwNext = false;
            throw std::runtime_error("service down");
        }
        // Start and finish events are marked by different components, so both groups are added up
        // to get the events still waiting in the pass.
        const int live = contexts->analytic()->GetGroup(AnalyticMatcher::GameLevelStart())->count() +
                         contexts->analytic()->GetGroup(AnalyticMatcher::GameLevelFinish())->count();
        deliveries.push_back({kind, std::move(r), live});
    }
};

// Looks up one parameter of a delivery by key. A missing key throws with its name, so the test
// fails with a readable message instead of dereferencing null.
EventParameterValue At(const Delivery& d, const char* key) {
    const EventParameterValue* v = d.record.Parameters->Find(key);
    if (!v) throw std::runtime_error(std::string("no ") + key);
    return *v;
}

// Runs the Analytic group with only the state cleanup behind it. A test raises transition flags on
// app, the group turns them into events during Execute, and Cleanup takes the flags down again.
// The initialize pass is left to the derived fixture or the test, so a test can put in another
// service before it runs.
class AnalyticsSystemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The contexts are shared by the whole process, so entities and services from an earlier
        // test have to go before new ones are made.
        Contexts::DestroySharedInstance();
        contexts = Contexts::sharedInstance();
        // The callback writes into this fixture, so TearDown has to unsubscribe it before the
        // fixture is destroyed.
        logId = platform::log::EngineLog::Subscribe(
            [this](const std::string& text, const std::string&, platform::log::LogType) { log.push_back(text); });
        group = &systems.Add<Core::Analytics::AnalyticGroupSystems>(contexts);
        systems.Add<StateCleanupSystems>(contexts);
        contexts->state()->isStaticAppState(true);
        app = contexts->state()->appStateEntity();
        service.contexts = contexts;
        // Replaces rather than adds, and comes after the group is built, because the group
        // registers its own service in its constructor.
        contexts->analytic()->ReplaceKestroService(&service);
    }
    // The reactive systems are cleared while the contexts they watch still exist. The focus and
    // pause events are static and the systems member is destroyed only after this method, so both
    // events are emptied here to keep handlers out of the next test.
    void TearDown() override {
        systems.ClearReactiveSystems();
        platform::log::EngineLog::Unsubscribe(logId);
        Contexts::DestroySharedInstance();
        Core::GameCore::AppFocus.Clear();
        Core::GameCore::AppPause.Clear();
    }
    // The player data as Part of the core holds it after a load.
    GameEntity* MakePlayer(int level, int count, int loop = 1, int playTime = 0, float progress = 0.0f) {
        // The setters replace, so a test may call this again to change the values of the same
        // player, as the win and loss test does between its two results.
        contexts->game()->isStaticCurrentPlayerData(true);
        GameEntity* p = contexts->game()->currentPlayerDataEntity();
        p->ReplacePlayerCurrentGameLevel(level);
        p->ReplacePlayerGameLevelCount(count);
        p->ReplacePlayerGameLevelLoop(loop);
        p->ReplacePlayerGameLevelPlayTime(playTime);
        p->ReplacePlayerGameLevelProgress(progress);
        return p;
    }
    // One whole frame. Tests that must look at entities or flags between the two halves call
    // Execute and Cleanup themselves.
    void Frame() {
        systems.Execute();
        systems.Cleanup();
    }
    int AnalyticEntities() const { return contexts->analytic()->count() - 1; }  // minus the service entity

    Contexts* contexts = nullptr;
    platform::ecs::Systems systems;
    Core::Analytics::AnalyticGroupSystems* group = nullptr;
    StateEntity* app = nullptr;
    RecordingService service;
    std::vector<std::string> log;
    platform::log::SubscriptionId logId = 0;
};

// Adds the initialize pass after the base SetUp has put the recording service in place. Tests that
// choose their own service or initialize by themselves use the base fixture.
class AnalyticsEvents : public AnalyticsSystemsTest {
protected:
    void SetUp() override {
        AnalyticsSystemsTest::SetUp();
        systems.Initialize();
    }
};

// The player has loop 4, play time 33 and progress 0.7, yet the start event carries 1, 0 and 0.
// The odd input values are there to show that a start reads just the level and the count from the
// player.
TEST_F(AnalyticsEvents, StartCarriesTheStoredLevelAndCountAndPlaceholders) {
    MakePlayer(0, 0, 4, 33, 0.7f);
    app->transitionGame(true);
    Frame();
    ASSERT_EQ(service.deliveries.size(), 1u);
    const Delivery& d = service.deliveries[0];
    EXPECT_EQ(d.kind, "start");
    const std::vector<std::pair<const char*, EventParameterValue>> expected = {{"level_number", 0},
                                                                               {"level_name", std::string("dummy")},
                                                                               {"level_count", 0},
                                                                               {"level_diff", std::string("normal")},
                                                                               {"level_loop", 1},
                                                                               {"level_random", false},
                                                                               {"level_type", std::string("normal")},
                                                                               {"game_mode", std::string("classic")},
                                                                               {"result", std::string("start")},
                                                                               {"time", 0},
                                                                               {"progress", 0},
                                                                               {"continue", 0}};
    // Walks the record and the list together, so the order of the parameters is checked as well as
    // their values. The ASSERT_LT stops before expected is read past its end if the record is
    // longer.
    std::size_t i = 0;
    for (const auto& [key, value] : *d.record.Parameters) {
        ASSERT_LT(i, expected.size());
        EXPECT_EQ(key, expected[i].first);
        EXPECT_EQ(value, expected[i].second) << key;
        ++i;
    }
    // Catches a record that is too short, which the loop alone would let pass.
    EXPECT_EQ(i, 12u);
}

TEST_F(AnalyticsEvents, WinAndLossCarryPlayTimeProgressAndTheirLoop) {
    MakePlayer(3, 5, 7, 42, 0.5f);
    app->transitionVictory(true);
    Frame();
    // Same player as before, with only the progress changed. 0.999 is 99.9 percent, which tells
    // truncation (99) from rounding (100).
    MakePlayer(3, 5, 7, 42, 0.999f);
    app->transitionDefeat(true);
    Frame();
    ASSERT_EQ(service.deliveries.size(), 2u);
    const Delivery& win = service.deliveries[0];
    const Delivery& loss = service.deliveries[1];
    for (const Delivery* d : {&win, &loss}) {
        EXPECT_EQ(d->kind, "finish");
        EXPECT_EQ(At(*d, "level_number"), EventParameterValue(3));
        EXPECT_EQ(At(*d, "level_count"), EventParameterValue(5));
        EXPECT_EQ(At(*d, "time"), EventParameterValue(42));
        EXPECT_EQ(At(*d, "continue"), EventParameterValue(0));
        EXPECT_EQ(At(*d, "level_random"), EventParameterValue(false));
    }
    EXPECT_EQ(At(win, "result"), EventParameterValue(std::string("win")));
    EXPECT_EQ(At(win, "level_loop"), EventParameterValue(7)) << "a win reads the player's loop";
    EXPECT_EQ(At(win, "progress"), EventParameterValue(50));
    EXPECT_EQ(At(loss, "result"), EventParameterValue(std::string("loose")));
    EXPECT_EQ(At(loss, "level_loop"), EventParameterValue(1)) << "a loss keeps the placeholder loop";
    EXPECT_EQ(At(loss, "progress"), EventParameterValue(99)) << "truncated, not rounded";
}

// The percentage is the progress times 100, cut toward zero: -0.019 is -1.9 and gives -1, not -2.
// NaN gives 0, and values beyond the int32 range, infinities included, stop at its limits.
TEST_F(AnalyticsEvents, ProgressPercent) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<float, int32_t>> cases = {{0.0f, 0},
                                                          {0.5f, 50},
                                                          {0.999f, 99},
                                                          {1.0f, 100},
                                                          {-0.019f, -1},
                                                          {0.0001f, 0},
                                                          {std::nanf(""), 0},
                                                          {inf, std::numeric_limits<int32_t>::max()},
                                                          {-inf, std::numeric_limits<int32_t>::min()},
                                                          {1e30f, std::numeric_limits<int32_t>::max()}};
    for (const auto& [progress, percent] : cases)
        EXPECT_EQ(Core::Analytics::ProgressPercent(progress), percent) << progress;
}

// The flags are raised as win, loss, start but delivered as start, win, loss, so the order comes
// from the group and not from the order of raising. The first delivery already sees 3 live
// entities, which shows that all events are built before any is sent.
TEST_F(AnalyticsEvents, EventsRaisedInOnePassAreDeliveredStartFirstAndGoneBeforeCleanup) {
    MakePlayer(2, 1);
    app->transitionVictory(true);
    app->transitionDefeat(true);
    app->transitionGame(true);
    // Cleanup is held back until the end, so the count of 0 entities below shows that delivery
    // itself destroyed them.
    systems.Execute();
    ASSERT_EQ(service.deliveries.size(), 3u);
    EXPECT_EQ(service.deliveries[0].kind, "start");
    EXPECT_EQ(At(service.deliveries[1], "result"), EventParameterValue(std::string("win")));
    EXPECT_EQ(At(service.deliveries[2], "result"), EventParameterValue(std::string("loose")));
    // Each entity is destroyed right after its delivery.
    EXPECT_EQ(service.deliveries[0].liveEventEntities, 3);
    EXPECT_EQ(service.deliveries[2].liveEventEntities, 1);
    EXPECT_EQ(AnalyticEntities(), 0);
    systems.Cleanup();
}

// Raising the same flag twice before a pass gives one event. The first Frame cleans the flag up,
// so raising it again counts as a new change and gives a second event with the level stored by
// then, 2 instead of 1.
TEST_F(AnalyticsEvents, OneEventPerRunWhateverTheBatchAndEveryLaterFlagAgain) {
    MakePlayer(1, 0);
    app->transitionVictory(true);
    app->transitionVictory(true);
    Frame();
    contexts->game()->currentPlayerDataEntity()->ReplacePlayerCurrentGameLevel(2);
    app->transitionVictory(true);  // play goes on after a result
    Frame();
    ASSERT_EQ(service.deliveries.size(), 2u);
    EXPECT_EQ(At(service.deliveries[0], "level_number"), EventParameterValue(1));
    EXPECT_EQ(At(service.deliveries[1], "level_number"), EventParameterValue(2));
}

TEST_F(AnalyticsEvents, AFlagRaisedAfterTheGroupIsHandledNextPassEvenThoughCleanupRemovedIt) {
    MakePlayer(5, 0);
    // This pass has nothing to handle. It puts the flag raised next behind the group's turn, as a
    // system running later in the frame would.
    systems.Execute();
    app->transitionGame(true);  // later in the pass than the analytics group
    systems.Cleanup();
    // The flag is already down when the next pass runs, so the event delivered there comes from
    // the change that was collected and not from the flag's current value.
    EXPECT_FALSE(app->transitionGame());
    EXPECT_TRUE(service.deliveries.empty());
    Frame();
    ASSERT_EQ(service.deliveries.size(), 1u);
    EXPECT_EQ(At(service.deliveries[0], "level_number"), EventParameterValue(5));
}

// With no player data entity at all, the flags are dropped silently. A player entity that lacks a
// value is treated differently and gives a warning, as the next test shows.
TEST_F(AnalyticsEvents, NoPlayerDataNoEventNoLog) {
    log.clear();
    app->transitionGame(true);
    app->transitionDefeat(true);
    systems.Execute();
    EXPECT_EQ(AnalyticEntities(), 0);
    EXPECT_TRUE(service.deliveries.empty());
    EXPECT_TRUE(log.empty());
    systems.Cleanup();
}

// An event that lacks several values gives one warning, which names the first. The start lacks
// both level and count and names the level; once those two are set, the finish lacks play time and
// progress and names the play time.
TEST_F(AnalyticsEvents, PlayerDataWithoutAValueItNeedsDropsTheEventWithAWarning) {
    contexts->game()->isStaticCurrentPlayerData(true);
    GameEntity* p = contexts->game()->currentPlayerDataEntity();
    p->ReplacePlayerGameLevelLoop(1);  // as before the load answers
    log.clear();
    app->transitionGame(true);
    Frame();
    EXPECT_TRUE(service.deliveries.empty());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("PlayerCurrentGameLevel"), std::string::npos) << log[0];
    // A finish also needs play time and progress.
    p->ReplacePlayerCurrentGameLevel(0);
    p->ReplacePlayerGameLevelCount(0);
    log.clear();
    app->transitionDefeat(true);
    Frame();
    EXPECT_TRUE(service.deliveries.empty());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("PlayerGameLevelPlayTime"), std::string::npos) << log[0];
    EXPECT_EQ(AnalyticEntities(), 0);
}

TEST_F(AnalyticsEvents, FocusAndPauseChangesAreRecordedUntilTheNextCleanup) {
    Core::GameCore::AppFocus.Invoke(false);
    Core::GameCore::AppFocus.Invoke(true);
    Core::GameCore::AppPause.Invoke(true);
    auto* analytic = contexts->analytic();
    // The entities are read by index, so the two focus records must come back in the order of
    // their changes: false, then true.
    auto focus = analytic->GetGroup(AnalyticMatcher::ApplicationFocusEngineEvent())->GetEntities();
    auto pause = analytic->GetGroup(AnalyticMatcher::ApplicationPauseEngineEvent())->GetEntities();
    ASSERT_EQ(focus.size(), 2u);
    EXPECT_FALSE(focus[0]->applicationFocusEngineEvent()->value);
    EXPECT_TRUE(focus[1]->applicationFocusEngineEvent()->value);
    ASSERT_EQ(pause.size(), 1u);
    EXPECT_TRUE(pause[0]->applicationPauseEngineEvent()->value);
    systems.Execute();
    EXPECT_EQ(AnalyticEntities(), 3) << "nothing reads them";
    systems.Cleanup();
    EXPECT_EQ(AnalyticEntities(), 0);
    EXPECT_EQ(service.focusCalls + service.pauseCalls, 0) << "the service's focus and pause are never called";
}

// The service throws on the start event, so the pass ends with both event entities alive. The next
// pass delivers the finish alone, and the start entity stays without a delivery until Cleanup
// removes it.
TEST_F(AnalyticsEvents, AThrowingServiceStopsDeliveryAndTheLeftoverIsDestroyedAtALaterCleanup) {
    MakePlayer(1, 1);
    service.throwNext = true;
    app->transitionGame(true);
    app->transitionVictory(true);
    EXPECT_THROW(systems.Execute(), std::runtime_error);
    // The frame's cleanup is skipped; the next frame runs every pass again.
    EXPECT_EQ(AnalyticEntities(), 2);
    // The skipped cleanup would have removed these flags, so they are lowered by hand.
    app->transitionGame(false);
    app->transitionVictory(false);
    systems.Execute();
    // The finish delivery had not had its turn and keeps its batch; the start is not retried.
    ASSERT_EQ(service.deliveries.size(), 1u);
    EXPECT_EQ(service.deliveries[0].kind, "finish");
    EXPECT_EQ(AnalyticEntities(), 1);
    systems.Cleanup();
    EXPECT_EQ(AnalyticEntities(), 0);
}

TEST_F(AnalyticsEvents, AnEventEntityWithoutItsParametersIsDroppedWithAWarning) {
    // Made directly on the context, past the systems that build events, to get a start flag
    // without a parameter record.
    contexts->analytic()->CreateEntity()->isGameLevelStart(true);
    log.clear();
    systems.Execute();
    EXPECT_TRUE(service.deliveries.empty());
    EXPECT_EQ(AnalyticEntities(), 0);
    EXPECT_EQ(log.size(), 1u);
    systems.Cleanup();
}

// ---------------------------------------------------------------------------------------
// Bootstraps

TEST(AnalyticsBootstrap, TheGroupRegistersThePublisherAdapterAtConstructionAndStartsItOnce) {
    // Uses no fixture, because the fixture replaces the service that the group registers and that
    // is checked here.
    Contexts::DestroySharedInstance();
    Contexts* contexts = Contexts::sharedInstance();
    std::vector<std::string> log;
    // Subscribed before the tree is built, so that the empty log below covers the constructor and
    // the success line can be tied to Initialize.
    const auto id = platform::log::EngineLog::Subscribe(
        [&log](const std::string& text, const std::string&, platform::log::LogType) { log.push_back(text); });
    {
        platform::ecs::Systems tree;
        tree.Add<Core::Analytics::AnalyticGroupSystems>(contexts);
        ASSERT_TRUE(contexts->analytic()->hasKestroService());
        EXPECT_NE(
            dynamic_cast<Adapters::KestroAnalytics::IKestroService*>(contexts->analytic()->kestroService()->value),
            nullptr);
        EXPECT_TRUE(log.empty());
        tree.Initialize();
        EXPECT_EQ(log, std::vector<std::string>{"InitializeKestroSystem successful"});
        EXPECT_EQ(Core::GameCore::AppFocus.size(), 1u);
        EXPECT_EQ(Core::GameCore::AppPause.size(), 1u);
        // The context already holds a service from the first system, so building a second one on
        // it throws in the constructor.
        EXPECT_THROW(Core::Analytics::Kestro::InitializeKestroSystem second(contexts->analytic()),
                     platform::ecs::EntityError);
    }
    // The tree was destroyed at the end of the block. Nothing clears the event here, so the
    // subscriptions must have ended with their system.
    EXPECT_TRUE(Core::GameCore::AppFocus.empty());
    platform::log::EngineLog::Unsubscribe(id);
    Contexts::DestroySharedInstance();
}

// A second system on the same context brings the subscriptions from 1 to 2. Destroying its tree
// must take away its own and leave the one of the fixture's tree.
TEST_F(AnalyticsSystemsTest, DestroyingTheTreeEndsTheFocusAndPauseSubscriptions) {
    systems.Initialize();
    EXPECT_EQ(Core::GameCore::AppFocus.size(), 1u);
    {
        platform::ecs::Systems other;
        other.Add<Core::Analytics::InitializeAnalyticsSystem>(contexts->analytic());
        other.Initialize();
        EXPECT_EQ(Core::GameCore::AppFocus.size(), 2u);
    }
    EXPECT_EQ(Core::GameCore::AppFocus.size(), 1u);
    EXPECT_EQ(Core::GameCore::AppPause.size(), 1u);
}

TEST_F(AnalyticsSystemsTest, KestroDeliveryReachesTheSdk) {
    auto sdk = std::make_shared<HeadlessPublisherAnalyticsSdk>();
    PublisherAnalyticsSdk::Install(sdk);
    Adapters::KestroAnalytics::Kestro kestro;
    // Swapped in before Initialize, so that the initialize pass already runs against this service
    // and not the recording one.
    contexts->analytic()->ReplaceKestroService(&kestro);
    systems.Initialize();
    MakePlayer(12, 3);
    app->transitionGame(true);
    app->transitionDefeat(true);
    Frame();
    // The installed SDK is global and would reach later tests. The local pointer keeps the
    // recorded calls readable after it is taken out.
    PublisherAnalyticsSdk::Install(nullptr);
    ASSERT_EQ(sdk->calls().size(), 2u);
    EXPECT_EQ(sdk->calls()[0].level, "12");
    EXPECT_EQ(sdk->calls()[1].kind, HeadlessPublisherAnalyticsSdk::Call::Kind::LevelFinished);
    EXPECT_FALSE(sdk->calls()[1].completed);
}

// The service is registered when the first system is built, but flagged as initialized only in the
// initialize pass. The second system collects that flag, and its collector goes from 1 to 0 when
// it executes.
TEST_F(AnalyticsSystemsTest, FirebaseBootstrapFlagsItsServiceAndNeedsTheAnalyticContext) {
    using Core::AnalyticsService::Firebase::InitializeFirebaseSystem;
    using Core::AnalyticsService::Firebase::InitializingFirebaseCompleteSystem;
    platform::ecs::Systems firebase;
    firebase.Add<InitializeFirebaseSystem>(contexts->analytic());
    auto& complete = firebase.Add<InitializingFirebaseCompleteSystem>(contexts->analytic());
    ASSERT_TRUE(contexts->analytic()->hasFirebaseService());
    EXPECT_FALSE(contexts->analytic()->firebaseServiceEntity()->isFirebaseServiceInitialized());
    firebase.Initialize();
    EXPECT_TRUE(contexts->analytic()->firebaseServiceEntity()->isFirebaseServiceInitialized());
    EXPECT_EQ(complete.collector().count(), 1);
    firebase.Execute();
    EXPECT_EQ(complete.collector().count(), 0);

    // Given a context of another kind, the first system does nothing and does not throw, while the
    // completing system already throws in its constructor.
    InitializeFirebaseSystem other(contexts->state());
    EXPECT_NO_THROW(other.Initialize());
    EXPECT_THROW(InitializingFirebaseCompleteSystem wrong(contexts->state()), platform::ecs::EntityError);
    firebase.ClearReactiveSystems();
}

// Initialize leaves the log empty, so neither success nor failure is reported.
TEST_F(AnalyticsSystemsTest, FacebookBootstrapRegistersItsServiceWhichNeverCallsBack) {
    using Core::AnalyticsService::Facebook::InitializeFacebookSystem;
    log.clear();
    {
        InitializeFacebookSystem facebook(contexts->analytic());
        ASSERT_TRUE(contexts->analytic()->hasFacebookService());
        facebook.Initialize();
        EXPECT_TRUE(log.empty());
        // Removed by hand, so that the last check speaks for the second system alone: built on the
        // game context, it registers no service.
        contexts->analytic()->RemoveFacebookService();
    }
    InitializeFacebookSystem other(contexts->game());
    other.Initialize();
    EXPECT_FALSE(contexts->analytic()->hasFacebookService());
}

}  // namespace
