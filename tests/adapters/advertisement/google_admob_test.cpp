// The Google AdMob adapter: its configuration per platform, test mode, the calls that
// complete at once, and the authored config asset.

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "adapters/advertisement/advertisement_config.h"
#include "adapters/advertisement/google_admob_service.h"
#include "core/configs/configs_catalogs_manager.h"
#include "platform/assets/assets.h"
#include "platform/log/engine_log.h"

namespace {

namespace fs = std::filesystem;
using Adapters::GoogleAdMob::AdPlatform;
using Adapters::GoogleAdMob::GoogleAdMobConfig;
using Adapters::GoogleAdMob::GoogleAdMobService;
using Adapters::GoogleAdMob::IdentifiersSet;
using Core::Configs::ConfigsCatalogsManager;
using Json = nlohmann::ordered_json;

// The own and the sample identifiers differ throughout, so the configure text shows which set the
// service chose.
constexpr const char* kOwnBanner = "ca-app-pub-1111111111111111/1000000001";
constexpr const char* kOwnInterstitial = "ca-app-pub-1111111111111111/1000000002";
constexpr const char* kOwnRewarded = "ca-app-pub-1111111111111111/1000000003";
constexpr const char* kSampleBanner = "ca-app-pub-2222222222222222/2000000001";
constexpr const char* kSampleInterstitial = "ca-app-pub-2222222222222222/2000000002";
constexpr const char* kSampleRewarded = "ca-app-pub-2222222222222222/2000000003";
constexpr const char* kDevice = "0123456789ABCDEF0123456789ABCDEF";

// Collects the service's debug lines and does not pass them to the base class, so the tests can
// compare them exactly and apart from the engine log.
class TracedService : public GoogleAdMobService {
public:
    using GoogleAdMobService::GoogleAdMobService;
    std::vector<std::string> traces;

protected:
    void DebugLog(std::string_view message) override { traces.emplace_back(message); }
};

Json Set(const char* banner, const char* interstitial, const char* rewarded) {
    return {{"banner", banner}, {"interstitial", interstitial}, {"rewarded", rewarded}};
}

// A valid starting point: a full own set, the test switch off and one test device. Cases change
// what they need on a fresh copy. It names Android entries only.
Json DefaultFields() {
    return {
        {"androidIdentifiersSet", Set(kOwnBanner, kOwnInterstitial, kOwnRewarded)},
        {"useTestIdentifiersInstead", false},
        {"_testDeviceIdentifiersAndroid", {kDevice}},
        {"androidTestIdentifiersSet", Set(kSampleBanner, kSampleInterstitial, kSampleRewarded)},
    };
}

// Gives each test its own asset root on disk and a record of the engine log. The asset and config
// stores are process-wide, so whatever a test loads has to be dropped again afterwards.
class AdsGoogleAdMob : public ::testing::Test {
protected:
    void SetUp() override {
        Adapters::GoogleAdMob::RegisterAdvertisementConfigTypes();
        // The process id keeps parallel test processes apart, and the counter separates tests
        // within one process: the first directory ends in "-0", the next in "-1".
        static std::atomic<int> n{0};
        root_ = fs::temp_directory_path() / ("ads-admob-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        // A directory left by an earlier process with the same id would otherwise mix its files
        // into this test.
        fs::remove_all(root_);
        fs::create_directories(root_ / "Resources");
        // The callback captures the fixture, so TearDown has to unsubscribe it before the fixture
        // is destroyed.
        logId_ =
            platform::log::EngineLog::Subscribe([this](const std::string& text, const std::string&,
                                                       platform::log::LogType type) { log_.emplace_back(type, text); });
    }
    void TearDown() override {
        platform::log::EngineLog::Unsubscribe(logId_);
        // Without these two calls the next test could be served the configs and assets of this
        // one.
        ConfigsCatalogsManager::Reset();
        platform::assets::Assets::Clear();
        fs::remove_all(root_);
    }

    void Write(const std::string& path, const std::string& text) {
        const fs::path file = root_ / path;
        fs::create_directories(file.parent_path());
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a load reads it.
        std::ofstream(file) << text;
    }
    // The adapters' catalog, holding the ad config with these fields (or none).
    void Load(const Json* fields) {
        // A null `fields` leaves out the advertisementConfig entry altogether, which is how a test
        // gets a catalog that holds no ad config.
        Json catalog = {{"type", "Adapters.AdaptersConfigsCatalog"}, {"fields", {{"selected", true}}}};
        if (fields) {
            Write("Resources/Configs/GoogleAdMobConfig.json",
                  Json{{"type", "GoogleAdMobConfig"}, {"fields", *fields}}.dump(2));
            catalog["fields"]["advertisementConfig"] = "Resources/Configs/GoogleAdMobConfig.json";
        }
        Write("Resources/AdaptersConfigsCatalog.json", catalog.dump(2));
        // The files are written before this point, because LoadCatalogs reads them from the root
        // as soon as it is called.
        platform::assets::Assets::SetRoot(root_);
        ConfigsCatalogsManager::LoadCatalogs();
    }
    // The problem text of a failed load.
    std::string LoadError(const Json& fields) {
        try {
            Load(&fields);
        } catch (const std::exception& e) {
            return e.what();
        }
        // An unexpected success gives a word that contains none of the searched parts, so the
        // caller's checks fail and print it.
        return "loaded";
    }

    fs::path root_;
    platform::log::SubscriptionId logId_{};
    std::vector<std::pair<platform::log::LogType, std::string>> log_;
};

// Checks two separate decisions through one configure text. The sample identifiers are used when
// the switch is on or the own set is incomplete; isTest also needs a first test device that is not
// empty.
TEST_F(AdsGoogleAdMob, InitializeConfiguresWithTheGameOrTheSampleIdentifiers) {
    const std::string own = std::string("Banner=[") + kOwnBanner + "]\nInterstitial=[" + kOwnInterstitial +
                            "]\nRewarded=[" + kOwnRewarded + "]\n";
    const std::string sample = std::string("Banner=[") + kSampleBanner + "]\nInterstitial=[" + kSampleInterstitial +
                               "]\nRewarded=[" + kSampleRewarded + "]\n";
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string text;
    };
    // The expected text is spelled out whole, so the order of the identifiers, the line breaks and
    // the device list are all fixed by these cases.
    const std::vector<Case> cases = {
        {"own identifiers, test switch off", [](Json&) {}, own + "isTest=False []"},
        {"test switch on", [](Json& f) { f["useTestIdentifiersInstead"] = true; },
         sample + "isTest=True [" + kDevice + "]"},
        {"interstitial empty", [](Json& f) { f["androidIdentifiersSet"]["interstitial"] = ""; },
         sample + "isTest=True [" + kDevice + "]"},
        {"own set missing", [](Json& f) { f.erase("androidIdentifiersSet"); },
         sample + "isTest=True [" + kDevice + "]"},
        {"empty device list in test mode",
         [](Json& f) {
             // The sample set stays in use, yet isTest turns False because there is no device to
             // name.
             f["useTestIdentifiersInstead"] = true;
             f["_testDeviceIdentifiersAndroid"] = Json::array();
         },
         sample + "isTest=False []"},
        {"empty first device in test mode",
         [](Json& f) {
             // A filled second entry does not help: the first device alone decides, so the
             // expected device list is empty too.
             f["useTestIdentifiersInstead"] = true;
             f["_testDeviceIdentifiersAndroid"] = {"", kDevice};
         },
         sample + "isTest=False []"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json fields = DefaultFields();
        c.change(fields);
        Load(&fields);
        TracedService service(AdPlatform::Android);
        int completed = 0;
        service.Initialize([&] { ++completed; });
        // Counted right after Initialize returns, so this shows that the callback ran once and
        // during the call.
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(service.traces, std::vector<std::string>{"GoogleAdMobService() Configure with data:\n" + c.text});
        // The log has not been cleared since SetUp, so this also requires the load itself to have
        // been silent.
        EXPECT_TRUE(log_.empty());
        // The next case writes its config to the same path, so the loaded copy must go first or
        // the new fields would not be read.
        ConfigsCatalogsManager::Reset();
        platform::assets::Assets::Clear();
    }
}

// The fields are valid and loaded, so the platform passed to the service is the sole reason for
// not completing.
TEST_F(AdsGoogleAdMob, APlatformWithoutConfigurationLogsTheLineAndDoesNotComplete) {
    const Json fields = DefaultFields();
    Load(&fields);
    for (AdPlatform platform : {AdPlatform::IPhone, AdPlatform::Other}) {
        // Drops the line logged for the previous platform, so that the count of one below holds on
        // both passes.
        log_.clear();
        TracedService service(platform);
        bool completed = false;
        service.Initialize([&] { completed = true; });
        EXPECT_FALSE(completed);
        EXPECT_TRUE(service.traces.empty());
        // An ASSERT rather than an EXPECT, because the next lines index the first entry and must
        // not run on an empty log.
        ASSERT_EQ(log_.size(), 1u);
        EXPECT_EQ(log_[0].first, platform::log::LogType::Log);
        EXPECT_EQ(log_[0].second, "GoogleAdMobService() No configure data available on this platform");
    }
}

TEST_F(AdsGoogleAdMob, AMissingConfigIsLoggedAsAnErrorAndDoesNotComplete) {
    Load(nullptr);
    log_.clear();  // the catalog's own warning that it holds no config
    TracedService service;
    bool completed = false;
    // The service has to turn the missing config into a log entry, not let an exception reach the
    // game.
    EXPECT_NO_THROW(service.Initialize([&] { completed = true; }));
    EXPECT_FALSE(completed);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].first, platform::log::LogType::Error);
    // Looks for the config's name alone, which leaves the rest of the wording free to change.
    EXPECT_NE(log_[0].second.find("GoogleAdMobConfig"), std::string::npos) << log_[0].second;
}

TEST_F(AdsGoogleAdMob, EveryCallCompletesAtOnceAndNeverFails) {
    // Nothing is loaded and Initialize is not called: these calls have to complete without any
    // configuration.
    TracedService service;
    using Call = std::function<void(GoogleAdMobService&, std::function<void()>, std::function<void()>)>;
    // Pairs the expected trace with a call of a common shape. ShowInterstitial takes just a
    // success callback, so its wrapper ignores the failure one.
    const std::vector<std::pair<std::string, Call>> calls = {
        {"GoogleAdMobService.CreateBannerAdOnTop()",
         [](auto& s, auto ok, auto fail) { s.CreateBannerAdOnTop(ok, fail); }},
        {"GoogleAdMobService.CreateBannerAdOnBottom()",
         [](auto& s, auto ok, auto fail) { s.CreateBannerAdOnBottom(ok, fail); }},
        {"GoogleAdMobService.CreateInterstitialAd()",
         [](auto& s, auto ok, auto fail) { s.CreateInterstitialAd(ok, fail); }},
        {"GoogleAdMobService.CreateRewardedAd()", [](auto& s, auto ok, auto fail) { s.CreateRewardedAd(ok, fail); }},
        {"GoogleAdMobService.ShowInterstitial()", [](auto& s, auto ok, auto) { s.ShowInterstitial(ok); }},
    };
    for (const auto& [trace, call] : calls) {
        SCOPED_TRACE(trace);
        service.traces.clear();
        int completed = 0, failed = 0;
        call(
            service, [&] { ++completed; }, [&] { ++failed; });
        // Checked straight after the call, so a callback deferred to a later frame would fail
        // here.
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(service.traces, std::vector<std::string>{trace});
        // Comes after the trace comparison because it makes the call a second time and may add
        // another trace; the list is cleared at the top of the next pass.
        EXPECT_NO_THROW(call(service, nullptr, nullptr)) << "a missing callback is skipped";
    }

    // A list records both how often the callback ran and what it was given, which a single bool
    // could not show.
    std::vector<bool> results;
    service.ShowRewardedAd([&](bool r) { results.push_back(r); });
    EXPECT_EQ(results, std::vector<bool>{true}) << "exactly once, rewarded, before returning";
    EXPECT_NO_THROW(service.ShowRewardedAd(nullptr));
}

TEST_F(AdsGoogleAdMob, TheRemainingCallsDoNothing) {
    TracedService service;
    // Both values are exact in binary, so plain equality can prove that GetBannerSize left its
    // arguments untouched.
    float w = 3.5f, h = 7.25f;
    service.GetBannerSize(w, h);
    EXPECT_EQ(w, 3.5f);
    EXPECT_EQ(h, 7.25f);
    service.SetBannerPositionToTop();
    service.SetBannerPositionToBottom();
    // Placed before the tracing calls, so it covers GetBannerSize and both position setters, which
    // must leave no trace.
    EXPECT_TRUE(service.traces.empty());
    service.BannerShow(true);
    service.DisableBannerAndInterstitialAd();
    // The last two lines follow from DisableBannerAndInterstitialAd, which destroys the banner
    // first and then the interstitial, with a trace for each.
    EXPECT_EQ(service.traces, (std::vector<std::string>{
                                  "GoogleAdMobService.BannerShow()",
                                  "GoogleAdMobService.DisableBannerAndInterstitialAd()",
                                  "GoogleAdMobService.DestroyBannerAd()",
                                  "GoogleAdMobService.DestroyInterstitial()",
                              }));
}

// Empties one position at a time, so a check that forgets one of the three identifiers fails on
// its own line.
TEST_F(AdsGoogleAdMob, IdentifiersSetIsFilledOnlyWithAllThree) {
    EXPECT_TRUE(IdentifiersSet("a", "b", "c").IsFilled());
    EXPECT_FALSE(IdentifiersSet("", "b", "c").IsFilled());
    EXPECT_FALSE(IdentifiersSet("a", "", "c").IsFilled());
    EXPECT_FALSE(IdentifiersSet("a", "b", "").IsFilled());
    EXPECT_FALSE(IdentifiersSet().IsFilled());
}

// A load error has to lead an author to the spot, so the cases look for the file name and the
// field path, and for the offending value where it is a bad string.
TEST_F(AdsGoogleAdMob, MalformedIdentifiersAreReportedWithFileAndField) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::vector<std::string> parts;
    };
    // Paths are dotted for members and indexed for lists, as in
    // "_testDeviceIdentifiersAndroid[0]". The unknown member shows that extra fields are refused,
    // not ignored.
    const std::vector<Case> cases = {
        {"short ad unit",
         [](Json& f) { f["androidIdentifiersSet"]["banner"] = "ca-app-pub-123/456"; },
         {"GoogleAdMobConfig.json", "androidIdentifiersSet.banner", "ca-app-pub-123/456"}},
        {"ad unit of the wrong type",
         [](Json& f) { f["androidTestIdentifiersSet"]["rewarded"] = 5; },
         {"GoogleAdMobConfig.json", "androidTestIdentifiersSet.rewarded"}},
        {"device not hexadecimal",
         [](Json& f) { f["_testDeviceIdentifiersAndroid"] = {"XYZ"}; },
         {"GoogleAdMobConfig.json", "_testDeviceIdentifiersAndroid[0]", "XYZ"}},
        {"unknown member", [](Json& f) { f["bannerId"] = "x"; }, {"GoogleAdMobConfig.json", "bannerId"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json fields = DefaultFields();
        c.change(fields);
        const std::string error = LoadError(fields);
        for (const auto& part : c.parts) EXPECT_NE(error.find(part), std::string::npos) << error;
        // Needed after a failed load as well, so that nothing it left behind reaches the next
        // case.
        ConfigsCatalogsManager::Reset();
        platform::assets::Assets::Clear();
    }
}

TEST_F(AdsGoogleAdMob, TheAbstractBaseCannotBeAFileType) {
    // The type name is that of the base the ad configs share; the load must refuse to create it
    // even though it has no fields to get wrong.
    Write("Resources/Configs/Base.json", R"({"type": "AdvertisementConfig", "fields": {}})");
    Write(
        "Resources/AdaptersConfigsCatalog.json",
        R"({"type": "Adapters.AdaptersConfigsCatalog", "fields": {"selected": true, "advertisementConfig": "Resources/Configs/Base.json"}})");
    platform::assets::Assets::SetRoot(root_);
    try {
        ConfigsCatalogsManager::LoadCatalogs();
        // FAIL records the failure and returns instead of throwing, so the catch below does not
        // swallow it.
        FAIL() << "loaded";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("AdvertisementConfig"), std::string::npos) << e.what();
    }
}

TEST_F(AdsGoogleAdMob, TheAuthoredConfigUsesTheSampleIdentifiersAndNamesNoTestDevice) {
    // Replaces the temporary root with the project's own assets, so this test checks the data that
    // is really authored. The config is loaded by its path, without going through the catalogs.
    platform::assets::Assets::SetRoot(fs::path(HEX_SOURCE_DIR) / "assets");
    auto* config = platform::assets::Assets::Load<GoogleAdMobConfig>("Resources/Configs/GoogleAdMobConfig.json");
    ASSERT_NE(config, nullptr);
    const auto set = config->GetIdentifiersSet();
    ASSERT_TRUE(set.has_value()) << "this build reads the Android entries";
    EXPECT_TRUE(set->IsFilled());
    // Filled is not enough: the set in use must equal the test set, so real ad units entered in
    // the authored file would fail here.
    EXPECT_EQ(*set, config->AndroidIdentifiersSetTest());
    // Test devices are a developer's own setting, never part of the authored data.
    ASSERT_NE(config->GetTestDeviceIdentifier(), nullptr);
    // The pointer is present but its text is empty, which is how a config without a test device
    // answers.
    EXPECT_TRUE(config->GetTestDeviceIdentifier()->empty());
    // The iOS entries are read through their own members, since GetIdentifiersSet answers for
    // Android in this build.
    EXPECT_TRUE(config->IOSIdentifiersSetTest().IsFilled());
    EXPECT_TRUE(config->_testDeviceIdentifiersIOS.empty());
}

}  // namespace
