// Analytics inside the whole root tree over the authored assets: what the level events carry
// relative to the player-data systems, and what reaches the publisher's SDK.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adapters/analytics/kestro.h"
#include "entity/analytic/analytic_matcher.h"
#include "entity/contexts.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/input/scripted_source.h"
#include "platform/time/time.h"
#include "services/analytics/analytics_service.h"
#include "tests/core/core_harness.h"

namespace {

using Adapters::EventGameLevelParameters;
using Adapters::EventParameterValue;
using Adapters::KestroAnalytics::HeadlessPublisherAnalyticsSdk;
using Adapters::KestroAnalytics::PublisherAnalyticsSdk;
using core_test::CoreHarness;
using platform::input::Input;

struct Event {
    int frame = 0;
    std::string result;
    int level = 0;
    int count = 0;
    int loop = 0;
};

class RecordingService final : public Core::Analytics::IAnalyticsService {
public:
    void Initialize(Complete complete, Failed) override {
        if (complete) complete();
    }
    void ApplicationOnFocus(bool) override {}
    void ApplicationOnPause(bool) override {}
    void GameLevelStart(EventGameLevelParameters r) override { record(r); }
    void GameLevelFinish(EventGameLevelParameters r) override { record(r); }
    std::vector<Event> events;

private:
    static int Int(const EventGameLevelParameters& r, const char* key) {
        return std::get<int32_t>(*r.Parameters->Find(key));
    }
    void record(const EventGameLevelParameters& r) {
        events.push_back({platform::time::Time::frameCount(), std::get<std::string>(*r.Parameters->Find("result")),
                          Int(r, "level_number"), Int(r, "level_count"), Int(r, "level_loop")});
    }
};

class AnalyticsRootTree : public ::testing::Test {
protected:
    void SetUp() override {
        PublisherAnalyticsSdk::Install(sdk);
        h = std::make_unique<CoreHarness>();
    }
    void TearDown() override {
        h.reset();
        Input::Reset();
        PublisherAnalyticsSdk::Install(nullptr);
    }
    void Script(const std::string& text) {
        Input::SetSource(std::make_shared<platform::input::ScriptedInputSource>(
            platform::input::ParseInputScript(text, "analytics.script")));
    }
    // The host's order: input first, then the scene's frame.
    void Frame() {
        Input::Poll();
        h->RunFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    StateEntity* app() { return h->contexts()->state()->appStateEntity(); }
    GameEntity* player() { return h->contexts()->game()->currentPlayerDataEntity(); }
    int AnalyticEntities() { return h->contexts()->analytic()->count() - 1; }  // minus the service entity

    std::shared_ptr<HeadlessPublisherAnalyticsSdk> sdk = std::make_shared<HeadlessPublisherAnalyticsSdk>();
    std::unique_ptr<CoreHarness> h;
};

TEST_F(AnalyticsRootTree, EventsCarryThePlayerDataFromBeforeItReactsExceptADebugKeyVictory) {
    h->LoadScene();
    RecordingService recorder;
    h->contexts()->analytic()->ReplaceKestroService(&recorder);
    // Frames 1-3 start up; the debug keys: 7 start, 9 win, 11 lose.
    Script("7 key 1\n9 key 2\n11 key 3\n");
    Frames(3);
    app()->transitionGame(true);  // the player's first touch, between passes
    Frames(2);
    app()->transitionVictory(true);  // the goal building paid, between passes
    Frames(7);
    ASSERT_EQ(recorder.events.size(), 5u);
    struct Expected {
        int frame;
        const char* result;
        int level, count;
    };
    const std::vector<Expected> expected = {
        {4, "start", 0, 0},   // a new player's first start, before the count grows (frame 5)
        {6, "win", 0, 1},     // the level just won: the increment runs later in the same pass
        {8, "start", 1, 1},   // debug key in frame 7 is after the group: handled next pass
        {10, "win", 2, 2},    // debug-key victory: the increment ran in frame 9, the event sees it
        {12, "loose", 2, 2},  // a defeat changes no player data
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.events[i].frame, expected[i].frame);
        EXPECT_EQ(recorder.events[i].result, expected[i].result);
        EXPECT_EQ(recorder.events[i].level, expected[i].level);
        EXPECT_EQ(recorder.events[i].count, expected[i].count);
        EXPECT_EQ(recorder.events[i].loop, 1);
    }
    EXPECT_EQ(player()->playerCurrentGameLevel()->value, 2);
    EXPECT_EQ(AnalyticEntities(), 0);
}

TEST_F(AnalyticsRootTree, WhatReachesTheSdk) {
    h->LoadScene();
    Frames(3);
    ASSERT_EQ(h->log().Find("InitializeKestroSystem successful").size(), 1u) << h->log().Dump();
    EXPECT_EQ(h->log().Find("InitializeKestroSystem successful")[0].frame, 1) << "the initialize pass";
    EXPECT_TRUE(sdk->calls().empty());

    app()->transitionGame(true);
    Frame();
    app()->transitionVictory(true);
    Frame();
    app()->transitionGame(true);
    Frame();
    app()->transitionDefeat(true);
    app()->transitionGame(true);  // a start and a finish in one pass: start first
    Frame();
    using Kind = HeadlessPublisherAnalyticsSdk::Call::Kind;
    ASSERT_EQ(sdk->calls().size(), 5u);
    EXPECT_EQ(sdk->calls()[0].kind, Kind::LevelStarted);
    EXPECT_EQ(sdk->calls()[0].level, "0");
    EXPECT_EQ(sdk->calls()[1].kind, Kind::LevelFinished);
    EXPECT_TRUE(sdk->calls()[1].completed);
    EXPECT_EQ(sdk->calls()[2].level, "1");
    EXPECT_EQ(sdk->calls()[3].kind, Kind::LevelStarted);
    EXPECT_EQ(sdk->calls()[3].level, "1");
    EXPECT_EQ(sdk->calls()[4].kind, Kind::LevelFinished);
    EXPECT_FALSE(sdk->calls()[4].completed);
    for (const auto& call : sdk->calls()) {
        EXPECT_EQ(call.score, 0.0f);
        EXPECT_FALSE(call.hasProperties);
    }
    EXPECT_EQ(h->log().Find("Publisher analytics: level started 0").size(), 1u);
}

TEST_F(AnalyticsRootTree, FocusAndPauseReportsLiveUntilTheNextCleanup) {
    h->LoadScene();
    Frames(3);
    const auto logged = h->log().lines().size();
    h->scene().SendApplicationFocus(false);
    h->scene().SendApplicationFocus(true);
    h->scene().SendApplicationPause(true);
    auto* analytic = h->contexts()->analytic();
    EXPECT_EQ(analytic->GetGroup(AnalyticMatcher::ApplicationFocusEngineEvent())->count(), 2);
    EXPECT_EQ(analytic->GetGroup(AnalyticMatcher::ApplicationPauseEngineEvent())->count(), 1);
    Frame();
    EXPECT_EQ(AnalyticEntities(), 0);
    EXPECT_EQ(h->log().lines().size(), logged) << "nothing is saved or logged on focus or pause";
    EXPECT_TRUE(sdk->calls().empty());
}

}  // namespace
