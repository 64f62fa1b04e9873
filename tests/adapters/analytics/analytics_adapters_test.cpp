// The parameter record, the four adapters, what reaches the publisher's SDK, and the
// analytics config assets.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "adapters/analytics/analytics_config.h"
#include "adapters/analytics/app_metrica.h"
#include "adapters/analytics/facebook.h"
#include "adapters/analytics/firebase.h"
#include "adapters/analytics/kestro.h"
#include "entity/event_game_level_parameters.h"
#include "platform/assets/assets.h"
#include "platform/log/engine_log.h"

namespace {

using Adapters::EventGameLevelParameters;
using Adapters::EventParameterMap;
using Adapters::EventParameterValue;
using Adapters::KestroAnalytics::HeadlessPublisherAnalyticsSdk;
using Adapters::KestroAnalytics::PublisherAnalyticsSdk;
using Call = HeadlessPublisherAnalyticsSdk::Call;
using platform::log::EngineLog;

// Expected key order, checked with vector equality, so a missing, extra or moved key fails. The
// AppMetrica log test spells out the same order as literal text, so a change to the record's keys
// has to be made in both places.
const std::vector<std::string> kKeys = {"level_number", "level_name",   "level_count", "level_diff",
                                        "level_loop",   "level_random", "level_type",  "game_mode",
                                        "result",       "time",         "progress",    "continue"};

// Walks the map in its own iteration order and does not sort, which lets a comparison with kKeys
// check order as well as membership.
std::vector<std::string> Keys(const EventParameterMap& map) {
    std::vector<std::string> out;
    for (const auto& [key, value] : map) out.push_back(key);
    return out;
}

// Fixes the arguments most tests don't care about: time is 7, progress 50 and continue 0. Level,
// count and result are left to the caller. Tests that need a missing key or another value type
// change the returned record's map afterwards.
EventGameLevelParameters Record(int level, int count, const std::string& result) {
    return EventGameLevelParameters(level, "dummy", count, "normal", 1, false, "normal", "classic", result, 7, 50, 0);
}

// Collects log text and types for as long as it is in scope. The subscribed callback holds `this`,
// so an instance must stay where it was constructed and not be copied or moved. Create it before
// the calls whose output is to be checked.
struct LogCapture {
    LogCapture() {
        // Subscribing happens in the constructor body, when both vectors already exist, so a
        // message can be stored from the first moment on.
        id = EngineLog::Subscribe([this](const std::string& text, const std::string&, platform::log::LogType type) {
            lines.push_back(text);
            types.push_back(type);
        });
    }
    // The destructor body runs before the vectors are destroyed, so the callback is gone before
    // the storage it writes to.
    ~LogCapture() { EngineLog::Unsubscribe(id); }
    platform::log::SubscriptionId id;
    std::vector<std::string> lines;
    std::vector<platform::log::LogType> types;
};

// Adapters are built without an SDK argument and reach the recorder through the process-wide
// Install slot. Googletest makes a new fixture object for each test, so the list of calls starts
// empty, while the slot outlives the test and has to be reset.
class AnalyticsSdkTest : public ::testing::Test {
protected:
    void SetUp() override { PublisherAnalyticsSdk::Install(sdk); }
    // Replaces this test's recorder, so that tests running later in the same process do not keep
    // reporting to it.
    void TearDown() override { PublisherAnalyticsSdk::Install(nullptr); }
    std::shared_ptr<HeadlessPublisherAnalyticsSdk> sdk = std::make_shared<HeadlessPublisherAnalyticsSdk>();
};

// ---------------------------------------------------------------------------------------
// The record

TEST(EventGameLevelParametersTest, ConstructorAddsTheTwelveKeysInOrderWithTheirArguments) {
    const EventGameLevelParameters r(3, "name", 5, "hard", 2, true, "boss", "arcade", "win", 40, 99, 1);
    // Fatal on purpose, because the following lines dereference the pointer.
    ASSERT_NE(r.Parameters, nullptr);
    EXPECT_EQ(Keys(*r.Parameters), kKeys);
    // Listed in kKeys order, since the loop below pairs values with map entries by position.
    const std::vector<EventParameterValue> expected = {3,
                                                       std::string("name"),
                                                       5,
                                                       std::string("hard"),
                                                       2,
                                                       true,
                                                       std::string("boss"),
                                                       std::string("arcade"),
                                                       std::string("win"),
                                                       40,
                                                       99,
                                                       1};
    std::size_t i = 0;
    for (const auto& [key, value] : *r.Parameters) EXPECT_EQ(value, expected[i++]) << key;
}

TEST(EventGameLevelParametersTest, DummyIsAFreshMapOfPlaceholdersEachCall) {
    EventGameLevelParameters r;
    EXPECT_EQ(r.Parameters, nullptr) << "a default record holds no map";
    auto first = r.Dummy();
    // Dummy both stores the new map in the record and returns it, so the two pointers are the
    // same.
    EXPECT_EQ(r.Parameters, first);
    EXPECT_EQ(Keys(*first), kKeys);
    EXPECT_EQ(*first->Find("level_number"), EventParameterValue(1));
    EXPECT_EQ(*first->Find("time"), EventParameterValue(0.0f)) << "time is a float in the placeholders";
    EXPECT_EQ(*first->Find("progress"), EventParameterValue(100.0f));
    EXPECT_EQ(*first->Find("result"), EventParameterValue(std::string("win")));
    // Changing the first map before asking for the second shows that the placeholders are built
    // anew: level_name is "dummy" again in the second map and the edit stays in the first.
    first->Set("level_name", std::string("changed"));
    auto second = r.Dummy();
    EXPECT_NE(second, first);
    EXPECT_EQ(*second->Find("level_name"), EventParameterValue(std::string("dummy")));
    EXPECT_EQ(*Adapters::AnalyticsConfig().GetDummyParameters()->Find("level_diff"),
              EventParameterValue(std::string("normal")));
}

TEST(EventGameLevelParametersTest, CopiesShareTheirMap) {
    const EventGameLevelParameters a = Record(1, 2, "start");
    EventGameLevelParameters b = a;
    // Copying a record copies the pointer, not the map. The write through b therefore shows up in
    // a, even though a is const, because constness covers the pointer and not what it points to.
    b.Parameters->Set("result", std::string("win"));
    EXPECT_EQ(*a.Parameters->Find("result"), EventParameterValue(std::string("win")));
    // Add refuses a key that is already there, whatever the type of the new value, while Set two
    // lines up overwrites it.
    EXPECT_THROW(b.Parameters->Add("result", 1), std::invalid_argument);
}

TEST(EventGameLevelParametersTest, TextForms) {
    // Booleans are capitalised and whole floats lose their fraction, so 100.0f prints the same as
    // the integer 100. A float and an int can't be told apart from the text alone.
    const std::vector<std::pair<EventParameterValue, std::string>> cases = {
        {int32_t{0}, "0"},
        {int32_t{-12}, "-12"},
        {true, "True"},
        {false, "False"},
        {0.0f, "0"},
        {100.0f, "100"},
        {0.5f, "0.5"},
        {std::string("loose"), "loose"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(Adapters::ToText(value), text);
}

TEST(EventGameLevelParametersTest, Int32Conversion) {
    struct Case {
        EventParameterValue value;
        int32_t expected;
    };
    // Floats halfway between two integers go to the even one: 2.5 gives 2, 3.5 gives 4 and -1.5
    // gives -2. Text may have surrounding spaces and a single sign. The last case has a magnitude
    // one above the largest int32, so parsing the digits as a positive int32 and negating
    // afterwards would fail.
    const std::vector<Case> ok = {{int32_t{7}, 7},
                                  {true, 1},
                                  {false, 0},
                                  {2.5f, 2},
                                  {3.5f, 4},
                                  {-1.5f, -2},
                                  {std::string(" 42 "), 42},
                                  {std::string("+5"), 5},
                                  {std::string("-2147483648"), std::numeric_limits<int32_t>::min()}};
    for (const auto& c : ok) EXPECT_EQ(Adapters::ToInt32(c.value), c.expected) << Adapters::ToText(c.value);
    for (const auto& bad :
         {std::string(""), std::string("1.5"), std::string("abc"), std::string("+-1"), std::string("12x")})
        EXPECT_THROW(Adapters::ToInt32(bad), std::invalid_argument) << bad;
    // Well-formed numbers outside the range raise a different exception from malformed text.
    // 2147483648 is one above the int32 maximum; 3e9 and infinity are floats that must be caught
    // before they are converted.
    EXPECT_THROW(Adapters::ToInt32(std::string("2147483648")), std::overflow_error);
    EXPECT_THROW(Adapters::ToInt32(3e9f), std::overflow_error);
    EXPECT_THROW(Adapters::ToInt32(std::numeric_limits<float>::infinity()), std::overflow_error);
}

// ---------------------------------------------------------------------------------------
// Publisher adapter

TEST_F(AnalyticsSdkTest, LevelStartSendsOnlyTheLevelNumberAsDecimalText) {
    Adapters::KestroAnalytics::Kestro kestro;
    kestro.GameLevelStart(Record(0, 0, "start"));
    kestro.GameLevelStart(Record(-3, 9, "start"));
    // A level number stored as text is accepted too: "17" arrives at the SDK as "17".
    EventGameLevelParameters textual = Record(0, 0, "start");
    textual.Parameters->Set("level_number", std::string("17"));
    kestro.GameLevelStart(textual);
    // An empty map and a missing map are separate paths, and both end in level "0". The SDK can't
    // tell them from a real level 0.
    EventGameLevelParameters without;
    without.Parameters = std::make_shared<EventParameterMap>();
    kestro.GameLevelStart(without);
    kestro.GameLevelStart(EventGameLevelParameters());  // no map at all
    // Stops the test when a call is missing, since the loop indexes five entries.
    ASSERT_EQ(sdk->calls().size(), 5u);
    const std::vector<std::string> expected = {"0", "-3", "17", "0", "0"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sdk->calls()[i].kind, Call::Kind::LevelStarted);
        EXPECT_EQ(sdk->calls()[i].level, expected[i]);
    }
}

TEST_F(AnalyticsSdkTest, LevelFinishSendsCompletedOnlyForAnExactWinWithScoreZeroAndNoProperties) {
    Adapters::KestroAnalytics::Kestro kestro;
    struct Case {
        const char* result;  // nullptr: key absent
        bool completed;
    };
    // The comparison is exact: a capital letter or a trailing space means not completed, although
    // ToInt32 does trim its text. A record with no result key counts as completed.
    const std::vector<Case> cases = {{"win", true}, {"loose", false}, {"Win", false}, {"win ", false}, {nullptr, true}};
    for (const auto& c : cases) {
        EventGameLevelParameters r = Record(2, 3, "x");
        if (c.result) {
            r.Parameters->Set("result", std::string(c.result));
        } else {
            // Copies the other eleven entries into a new map, which keeps their order and leaves
            // result out. This tests an absent key rather than an empty value.
            auto trimmed = std::make_shared<EventParameterMap>();
            for (const auto& [key, value] : *r.Parameters)
                if (key != "result") trimmed->Add(key, value);
            r.Parameters = trimmed;
        }
        kestro.GameLevelFinish(r);
    }
    ASSERT_EQ(sdk->calls().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Call& call = sdk->calls()[i];
        EXPECT_EQ(call.kind, Call::Kind::LevelFinished);
        EXPECT_EQ(call.completed, cases[i].completed) << (cases[i].result ? cases[i].result : "(absent)");
        // The score stays zero although the records carry progress 50, so progress is not passed
        // on as a score.
        EXPECT_EQ(call.score, 0.0f);
        EXPECT_FALSE(call.hasProperties);
    }
}

TEST_F(AnalyticsSdkTest, HeadlessSdkLogsEachCall) {
    LogCapture log;
    Adapters::KestroAnalytics::Kestro kestro;
    kestro.GameLevelStart(Record(4, 0, "start"));
    kestro.GameLevelFinish(Record(4, 0, "loose"));
    // Compares the whole list, so an extra line from either call would fail as well. The flag is
    // written "false" here, unlike the "False" that ToText gives.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Publisher analytics: level started 4",
                                                   "Publisher analytics: level finished completed=false score=0"}));
}

TEST_F(AnalyticsSdkTest, TheHeadlessSdkKeepsItsLatestCallsUpToItsCapacity) {
    Adapters::KestroAnalytics::Kestro kestro;
    sdk->SetCapacity(10);
    for (int level = 0; level < 1000; ++level) kestro.GameLevelStart(Record(level, 0, "start"));
    // Checks an upper bound rather than exactly ten, which leaves the recorder free to discard
    // several old calls at once.
    ASSERT_LE(sdk->calls().size(), 10u);
    EXPECT_EQ(sdk->calls().back().level, "999");
    // Kept and dropped calls must add up to the 1000 sent, however many are kept.
    EXPECT_EQ(sdk->calls().size() + sdk->droppedCalls(), 1000u);
    // With capacity zero nothing is retained. The calls still held count as dropped along with the
    // new one, so 1000 + 1 gives 1001.
    sdk->SetCapacity(0);
    kestro.GameLevelStart(Record(1, 0, "start"));
    EXPECT_TRUE(sdk->calls().empty());
    EXPECT_EQ(sdk->droppedCalls(), 1001u);
}

TEST(AnalyticsAdaptersTest, InitializeCallbacksPerAdapter) {
    struct Case {
        const char* name;
        std::unique_ptr<Core::Analytics::IAnalyticsService> service;
        int completes;
    };
    // Filled with push_back because an initializer list copies its elements and a unique_ptr can't
    // be copied.
    std::vector<Case> cases;
    cases.push_back({"Kestro", std::make_unique<Adapters::KestroAnalytics::Kestro>(), 1});
    cases.push_back({"Firebase", std::make_unique<Adapters::FirebaseAnalytics::Firebase>(), 1});
    cases.push_back({"Facebook", std::make_unique<Adapters::FacebookAnalytics::Facebook>(), 0});
    cases.push_back({"AppMetrica", std::make_unique<Adapters::AppMetricaAnalytics::AppMetrica>(), 0});
    for (auto& c : cases) {
        // The counters are checked straight after Initialize returns, so an adapter that reports
        // completion has to do so before returning. Two adapters call neither callback, so a
        // caller can't wait for completion from all four.
        int completes = 0, failures = 0;
        c.service->Initialize([&] { ++completes; }, [&](const std::string&) { ++failures; });
        EXPECT_EQ(completes, c.completes) << c.name;
        EXPECT_EQ(failures, 0) << c.name;
        // A second Initialize on the same object, now with empty callbacks. Calling an empty
        // std::function throws, so an adapter must test it first.
        EXPECT_NO_THROW(c.service->Initialize(nullptr, nullptr)) << c.name << ": no callbacks given";
        c.service->ApplicationOnFocus(false);
        c.service->ApplicationOnPause(true);
    }
}

TEST(AnalyticsAdaptersTest, OnlyAppMetricaLogsLevelEventsAndTheKestroSdkIsNotTouchedByOthers) {
    // This test does not use the fixture, so it installs the recorder itself and removes it at the
    // end. The checks are non-fatal, so a failed one still reaches that removal.
    auto sdk = std::make_shared<HeadlessPublisherAnalyticsSdk>();
    PublisherAnalyticsSdk::Install(sdk);
    LogCapture log;
    Adapters::FirebaseAnalytics::Firebase firebase;
    Adapters::FacebookAnalytics::Facebook facebook;
    firebase.GameLevelStart(Record(1, 1, "start"));
    firebase.GameLevelFinish(Record(1, 1, "win"));
    facebook.GameLevelStart(Record(1, 1, "start"));
    facebook.GameLevelFinish(Record(1, 1, "win"));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(sdk->calls().empty());
    PublisherAnalyticsSdk::Install(nullptr);
}

TEST(AnalyticsAdaptersTest, AppMetricaLogsTwelveKeyValueLinesInKeyOrder) {
    LogCapture log;
    Adapters::AppMetricaAnalytics::AppMetrica appMetrica;
    appMetrica.GameLevelFinish(
        EventGameLevelParameters(3, "dummy", 5, "normal", 2, false, "normal", "classic", "win", 12, 50, 0));
    appMetrica.GameLevelStart(Record(0, 0, "start"));
    // Each event is one log entry with its twelve pairs separated by newlines, hence two entries
    // and not twenty-four.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.types[0], platform::log::LogType::Log);
    EXPECT_EQ(log.lines[0],
              "level_number=3\nlevel_name=dummy\nlevel_count=5\nlevel_diff=normal\nlevel_loop=2\nlevel_random=False\n"
              "level_type=normal\ngame_mode=classic\nresult=win\ntime=12\nprogress=50\ncontinue=0");
    // The 15 characters are the 12 of the key, the equals sign, the digit and the newline.
    // Including the newline proves that the value ends after the 0.
    EXPECT_EQ(log.lines[1].substr(0, 15), "level_number=0\n");
    EXPECT_EQ(Adapters::AppMetricaAnalytics::AppMetrica::ParametersText(EventGameLevelParameters()), "");
}

TEST(AnalyticsAdaptersTest, FirebaseEventNamesInTheLog) {
    LogCapture log;
    Adapters::FirebaseAnalytics::FirebaseAnalyticEvents events;
    events.GameStart(3);
    events.GameEnd(-1);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{
                  "<color=orange>FirebaseAnalyticEvents.Event [Game_Start] Parameter Game_Level=[3]</color>",
                  "<color=orange>FirebaseAnalyticEvents.Event [Game_End] Parameter Game_Level=[-1]</color>"}));
}

// ---------------------------------------------------------------------------------------
// Config assets

class AnalyticsConfigTest : public ::testing::Test {
protected:
    // Types are registered before any load because an asset names its class in its "type" field.
    // Registration runs again for each test in the process, so it must tolerate repeats. The
    // process id in the folder name keeps test processes running side by side apart.
    void SetUp() override {
        Adapters::RegisterAnalyticsConfigTypes();
        root = std::filesystem::temp_directory_path() / ("analytics_config_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Resources/Configs");
        platform::assets::Assets::SetRoot(root);
    }
    void TearDown() override {
        platform::assets::Assets::Clear();
        std::filesystem::remove_all(root);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next Load. The folder must already exist, as a failed open reports nothing here.
    void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }
    std::filesystem::path root;
};

TEST_F(AnalyticsConfigTest, AppMetricaConfigDefaultsAndAuthoredValues) {
    Write("Resources/Configs/Defaults.json", R"({"type": "AppMetricaConfig", "fields": {}})");
    // Each authored value differs from its default, for instance 30 against 10 seconds, so a field
    // that was not read would show up below.
    Write("Resources/Configs/Authored.json", R"({"type": "AppMetricaConfig", "fields": {
        "apiKey": "abc", "exceptionsReporting": false, "sessionTimeoutSec": 30, "locationTracking": false,
        "logs": false, "handleFirstActivationAsUpdate": true, "statisticsSending": false}})");
    using Adapters::AppMetricaAnalytics::AppMetricaConfig;
    const auto* d = platform::assets::Assets::Load<AppMetricaConfig>("Resources/Configs/Defaults.json");
    EXPECT_EQ(d->ApiKey(), "");
    EXPECT_TRUE(d->ExceptionsReporting());
    EXPECT_EQ(d->SessionTimeoutSec(), 10u);
    EXPECT_TRUE(d->LocationTracking());
    EXPECT_TRUE(d->Logs());
    EXPECT_FALSE(d->HandleFirstActivationAsUpdate());
    EXPECT_TRUE(d->StatisticsSending());
    const auto* a = platform::assets::Assets::Load<AppMetricaConfig>("Resources/Configs/Authored.json");
    EXPECT_EQ(a->ApiKey(), "abc");
    EXPECT_FALSE(a->ExceptionsReporting());
    EXPECT_EQ(a->SessionTimeoutSec(), 30u);
    EXPECT_FALSE(a->LocationTracking());
    EXPECT_FALSE(a->Logs());
    EXPECT_TRUE(a->HandleFirstActivationAsUpdate());
    EXPECT_FALSE(a->StatisticsSending());
    // Both derive from AnalyticsConfig, so either fits the catalog's analytics slot.
    EXPECT_NE(dynamic_cast<const Adapters::AnalyticsConfig*>(a), nullptr);
}

TEST_F(AnalyticsConfigTest, BadValuesNameTheFileAndField) {
    // The timeout is unsigned, so -1 must be rejected rather than wrap to a huge value. The second
    // asset uses apiKey, which AppMetricaConfig has, to show that KestroConfig refuses a field it
    // does not know.
    Write("Resources/Configs/Negative.json", R"({"type": "AppMetricaConfig", "fields": {"sessionTimeoutSec": -1}})");
    Write("Resources/Configs/Unknown.json", R"({"type": "KestroConfig", "fields": {"apiKey": "x"}})");
    for (const char* file : {"Resources/Configs/Negative.json", "Resources/Configs/Unknown.json"}) {
        try {
            platform::assets::Assets::Load(file);
            ADD_FAILURE() << file << " loaded";
        } catch (const std::exception& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(file), std::string::npos) << what;
            // Picks the field to look for from the file name: sessionTimeoutSec for Negative.json,
            // apiKey for the other.
            EXPECT_NE(
                what.find(std::string(file).find("Negative") != std::string::npos ? "sessionTimeoutSec" : "apiKey"),
                std::string::npos)
                << what;
        }
    }
}

TEST_F(AnalyticsConfigTest, TheAuthoredAnalyticsConfigLoads) {
    // Moves the root from the temporary folder to the source tree's assets. TearDown still deletes
    // the temporary folder, because it uses the fixture's own path.
    platform::assets::Assets::SetRoot(std::filesystem::path(HEX_SOURCE_DIR) / "assets");
    auto* config = platform::assets::Assets::Load("Resources/Configs/AnalyticsConfig.json");
    // Compares the exact type, so a derived config such as AppMetricaConfig would fail here,
    // though it would pass a dynamic_cast.
    EXPECT_EQ(typeid(*config), typeid(Adapters::AnalyticsConfig));
}

}  // namespace
