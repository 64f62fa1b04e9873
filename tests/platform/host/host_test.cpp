/*
 * Checks the host from the outside: the log lines of whole runs, the calls made to services, the
 * exit status, and the functions for window sizes, log lines, command lines and default paths.
 * Tests on HostTest write a scene, set options and compare the lines that Run returns, each made
 * of frame, type and message parted by tabs. The plain TEST cases call the host's free functions
 * without running a scene.
 */
#include "platform/host/host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "tests/platform/host/host_fixture.h"

namespace host_test {
namespace {

using platform::log::LogType;

// Notes each call with the frame number it came on, so one list shows both the order and the
// timing.
struct RecordingService : host::IHostService {
    // Not owned. The host takes the service, so the list lives in the test and can be read after
    // the run.
    std::vector<std::string>* out;
    explicit RecordingService(std::vector<std::string>* o) : out(o) {}
    void Note(const std::string& s) { out->push_back(std::to_string(time::Time::frameCount()) + ":" + s); }
    void OnStart(Host&) override { Note("OnStart"); }
    void OnSceneLoaded(Host& h) override {
        Note("OnSceneLoaded");
        // The scene must already be in place when this call comes, with the one Probe object as
        // its root.
        EXPECT_EQ(h.scene().rootObjects().size(), 1u);
    }
    void BeginFrame(Host& h) override {
        Note("BeginFrame");
        // The test counts the log lines that follow: one "focus off" on frame 2 and none on frame
        // 3.
        if (time::Time::frameCount() == 2) h.SetFocus(false);
        if (time::Time::frameCount() == 3) h.SetFocus(false);  // no change, not sent
    }
    void Render(Host&) override { Note("Render"); }
    void EndFrame(Host&) override { Note("EndFrame"); }
    void OnShutdown(Host&) override { Note("OnShutdown"); }
};

// Awake runs during loading, on frame 0, while Start and the first Update share frame 1. The
// exception on frame 2 becomes a log line and the loop goes on to frame 3. Quit and destroy still
// carry the number of the last frame.
TEST_F(HostTest, PrintsEveryLogLineWithItsFrameAndStopsAfterTheFrames) {
    Scene(R"({"throwAt": 2})");
    options.frames = 3;
    EXPECT_EQ(Run(), (std::vector<std::string>{"0\tLog\tawake", "1\tLog\tstart", "1\tLog\tupdate", "2\tLog\tupdate",
                                               "2\tException\tboom", "3\tLog\tupdate", "3\tLog\tquit",
                                               "3\tWarning\tdestroy"}));
}

// Quitting on frame 2 of 100 must still let that frame finish and send quit and destroy, which
// therefore carry the number 2.
TEST_F(HostTest, QuitEndsTheLoopAfterTheFrameAndSavesNothingLost) {
    Scene(R"({"quitAt": 2, "saveAt": 2})");
    options.frames = 100;
    const auto lines = Run();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "2\tLog\tquit");
    EXPECT_EQ(lines.back(), "2\tWarning\tdestroy");
    // Opens the file through a new store after the run, so the value must have reached the disk
    // and not just the memory of the finished host.
    auto store = prefs::MakeSqliteStore(options.prefsPath.string());
    EXPECT_EQ(store->GetInt("saved"), 2);
}

TEST_F(HostTest, TheFixedStepAndTheSeedMakeRunsRepeatable) {
    Scene(R"({"logTime": true, "logRandom": true})");
    options.frames = 2;
    options.dt = 0.5;
    const auto first = Run();
    EXPECT_EQ(first[1].substr(0, 8), "0\tLog\tra");
    // Two steps of 0.5 make 1.0 at frame 2, and std::to_string prints six decimals.
    EXPECT_NE(std::find(first.begin(), first.end(), "2\tLog\ttime 1.000000"), first.end());
    EXPECT_EQ(Run(), first);
    options.seed = 6;
    // Nothing but the seed differs from the first run, so a changed number here comes from the
    // seed.
    EXPECT_NE(Run()[1], first[1]);
}

TEST_F(HostTest, ServicesAreCalledAroundTheScene) {
    Scene("{}");
    options.frames = 3;
    std::vector<std::string> calls;
    services.push_back(std::make_unique<RecordingService>(&calls));
    const auto lines = Run();
    // OnStart comes before the scene is loaded, both on frame 0. Each frame then gives BeginFrame,
    // Render and EndFrame, and OnShutdown still sees frame 3.
    EXPECT_EQ(calls, (std::vector<std::string>{"0:OnStart", "0:OnSceneLoaded", "1:BeginFrame", "1:Render", "1:EndFrame",
                                               "2:BeginFrame", "2:Render", "2:EndFrame", "3:BeginFrame", "3:Render",
                                               "3:EndFrame", "3:OnShutdown"}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "2\tLog\tfocus off"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "3\tLog\tfocus off"), 0);
}

// A component type that was not registered stops the run before its first frame: the error is the
// only line although three frames were asked for, and the status is 1.
TEST_F(HostTest, ABadStartSceneEndsTheRunWithItsProblems) {
    std::ofstream(dir / "assets/scenes/start.json")
        << R"({"objects": [{"name": "X", "components": [{"type": "Missing"}]}]})";
    options.frames = 3;
    EXPECT_EQ(Run(1), (std::vector<std::string>{
                          "0\tError\tStart scene: scenes/start.json: X: Missing: unknown component type \"Missing\""}));
    fs::remove(dir / "assets/scenes/start.json");
    const auto lines = Run(1);
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // Whatever follows the prefix is left open.
    EXPECT_EQ(lines[0].rfind("0\tError\tStart scene: scenes/start.json: file not found", 0), 0u);
}

TEST_F(HostTest, ANumberOutOfRangeOrNestingTooDeepInTheStartSceneEndsTheRunWithStatusOne) {
    Scene(R"({"throwAt": 1e400})");
    options.frames = 3;
    // Scene writes 74 characters before the fields and the key with its brace, colon and space
    // takes 12, so the number starts at column 87. The value 1e400 is beyond the largest double,
    // about 1.8e308.
    EXPECT_EQ(Run(1), (std::vector<std::string>{"0\tError\tStart scene: scenes/start.json: Probe: Probe: throwAt: the "
                                                "number 1e400 is out of range (line 1, column 87)"}));
    std::ofstream(dir / "assets/scenes/start.json")
        << "{\"objects\": " << std::string(50000, '[') << std::string(50000, ']') << "}";
    const auto lines = Run(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("0\tError\tStart scene: scenes/start.json: parse error at line 1, column ", 0), 0u)
        << lines[0];
}

TEST_F(HostTest, WithoutAWindowEveryRunIsHeadless) {
    Scene("{}");
    // The last argument 0 keeps a driver that is already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Headless is not asked for, but no window is handed over either, and that alone must make the
    // application report headless.
    options.headless = false;
    options.frames = 1;
    const auto lines = Run();
    EXPECT_TRUE(app::Application::isHeadless());
    EXPECT_EQ(lines.front(), "0\tLog\tawake");
}

// Notes the screen size the game reads when the scene is loaded.
struct ScreenProbe : host::IHostService {
    // Not owned; the list outlives both runs of the test, which each use a new probe.
    std::vector<std::string>* out;
    explicit ScreenProbe(std::vector<std::string>* o) : out(o) {}
    void OnSceneLoaded(Host&) override {
        out->push_back(std::to_string(app::Application::screenWidth()) + "x" +
                       std::to_string(app::Application::screenHeight()));
    }
};

// The first run gives no size and gets 720x1280, the second gets the size it was given. Both runs
// add to the same list.
TEST_F(HostTest, HeadlessTheScreenIsTheGivenWindowSize) {
    Scene("{}");
    options.frames = 1;
    std::vector<std::string> notes;
    services.push_back(std::make_unique<ScreenProbe>(&notes));
    Run();
    options.windowSize = host::WindowSize{480, 854};
    services.push_back(std::make_unique<ScreenProbe>(&notes));
    Run();
    EXPECT_EQ(notes, (std::vector<std::string>{"720x1280", "480x854"}));
}

// With no frame count the first run ends through the Probe's quit on frame 6. Waiting is told from
// not waiting by the clock.
TEST_F(HostTest, HeadlessWithoutAFrameCountRunsInRealTimeAndWithOneAsFastAsItCan) {
    Scene(R"({"quitAt": 6})");
    options.dt = 0.05;
    using Clock = std::chrono::steady_clock;
    auto started = Clock::now();
    Run();
    const double paced = std::chrono::duration<double>(Clock::now() - started).count();
    // Counts five steps for six frames, so the bound of 0.25 s does not depend on a wait before
    // the first frame or after the last.
    EXPECT_GE(paced, 5 * 0.05) << "six frames of 50 ms of game time take 250 ms of real time at least";

    // Larger steps raise the limit to 1 s of game time, which leaves a slow machine room to run
    // six frames without waiting.
    options.dt = 0.2;
    options.frames = 6;
    started = Clock::now();
    Run();
    const double flatOut = std::chrono::duration<double>(Clock::now() - started).count();
    EXPECT_LT(flatOut, 5 * 0.2) << "with --frames nothing waits";
}

TEST(HostWindowSizeTest, PortraitFitsAndSizesParse) {
    struct Fit {
        int w, h;
        host::WindowSize expected;
    };
    // The fit is 9:16, rounded down. A height of 1080 gives 607.5, so 607; a width of 1000 gives
    // 1777.8, so 1777, because there the width is the limit. Zero or negative sides give 1x1.
    const Fit fits[] = {
        {1920, 1080, {607, 1080}},  {1920, 1040, {585, 1040}}, {1080, 1920, {1080, 1920}},
        {1000, 3000, {1000, 1777}}, {720, 1280, {720, 1280}},  {0, 0, {1, 1}},
        {-5, 100, {1, 1}},
    };
    for (const Fit& f : fits) EXPECT_EQ(host::FitPortrait(f.w, f.h), f.expected) << f.w << "x" << f.h;

    host::WindowSize size;
    EXPECT_TRUE(host::ParseWindowSize("720x1280", size));
    EXPECT_EQ(size, (host::WindowSize{720, 1280}));
    // Refused are missing parts, a capital X, zero or negative sides, sides that are too large,
    // inner spaces and trailing text.
    for (const char* bad : {"", "720", "x1280", "720x", "720X1280", "0x100", "100x0", "-1x5", "16385x100", "7 20x1280",
                            "720x1280x3", "abcxdef", "999999x1"}) {
        EXPECT_FALSE(host::ParseWindowSize(bad, size)) << bad;
    }
}

TEST(HostFormatTest, LogLinesKeepOneMessageOnOneLine) {
    using host::FormatLogLine;
    EXPECT_EQ(FormatLogLine(0, LogType::Log, "<color=#FFFFFF>abc</color>"), "0\tLog\t<color=#FFFFFF>abc</color>");
    // Tab, newline and carriage return become two visible characters each, since raw ones would
    // break the fields or the line. Markup and non-ASCII text pass unchanged.
    EXPECT_EQ(FormatLogLine(12, LogType::Error, "a\tb\nc\r"), "12\tError\ta\\tb\\nc\\r");
    EXPECT_EQ(FormatLogLine(3, LogType::Exception, "Данные: playerData сохранены"),
              "3\tException\tДанные: playerData сохранены");
    EXPECT_EQ(FormatLogLine(1, LogType::Warning, ""), "1\tWarning\t");
    EXPECT_EQ(FormatLogLine(1, LogType::Assert, "x"), "1\tAssert\tx");
}

// The result is -1 when the host should go on and run, 0 when help was all that was asked for, and
// 2 when an argument is refused.
TEST(HostCommandLineTest, ParsesTheHostsOptions) {
    struct Case {
        std::vector<const char*> args;
        int rc;
    };
    const Case cases[] = {
        {{"hexisland"}, -1},
        {{"hexisland", "--headless", "--frames", "5", "--dt", "0.02", "--seed", "7", "--prefs", "/tmp/p.sqlite",
          "--assets", "data", "--screenshot", "shot.png"},
         -1},
        {{"hexisland", "--help"}, 0},
        {{"hexisland", "--frames", "-1"}, 2},
        {{"hexisland", "--frames", "many"}, 2},
        {{"hexisland", "--dt", "0"}, 2},
        {{"hexisland", "--seed", "-3"}, 2},
        {{"hexisland", "--level", "3"}, 2},
        {{"hexisland", "--window", "360x640"}, -1},
        {{"hexisland", "--window", "360"}, 2},
        {{"hexisland", "--window", "0x640"}, 2},
    };
    for (const Case& c : cases) {
        // New options for each case, so values from one command line cannot show up in the next.
        HostOptions o;
        std::ostringstream out, err;
        EXPECT_EQ(host::ParseCommandLine(static_cast<int>(c.args.size()), c.args.data(), o, out, err), c.rc)
            << c.args.back() << " " << err.str();
    }
    HostOptions o;
    std::ostringstream out, err;
    // Picked by position: this must stay the long command line whose values are checked below.
    const Case& full = cases[1];
    ASSERT_EQ(host::ParseCommandLine(static_cast<int>(full.args.size()), full.args.data(), o, out, err), -1);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 5);
    EXPECT_DOUBLE_EQ(o.dt, 0.02);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.prefsPath, "/tmp/p.sqlite");
    EXPECT_EQ(o.assetsDir, "data");
    EXPECT_EQ(o.screenshotPath, "shot.png");
    EXPECT_FALSE(o.windowSize.has_value()) << "fit to the display unless given";

    HostOptions defaults;
    const char* none[] = {"hexisland"};
    host::ParseCommandLine(1, none, defaults, out, err);
    // No value at all, so the host can tell an option that was left out from one that was given.
    EXPECT_FALSE(defaults.frames.has_value());
    EXPECT_FALSE(defaults.seed.has_value());
    EXPECT_EQ(defaults.prefsPath, host::DefaultPrefsPath());
}

TEST(HostCommandLineTest, ServicesOptionsAreTakenOnTheirBehalf) {
    // Both options take a value, as the command lines below show. The third member marks an option
    // that also turns on the fixed step: --script sets it and --trace does not.
    const std::vector<host::ExtraOption> extra = {{"--script", "input script", true}, {"--trace", "trace list"}};
    const char* args[] = {"hexisland", "--script", "play.txt", "--headless"};
    HostOptions o;
    std::ostringstream out, err;
    ASSERT_EQ(host::ParseCommandLine(4, args, o, out, err, extra), -1) << err.str();
    EXPECT_EQ(o.extra, (std::map<std::string, std::string>{{"--script", "play.txt"}}));
    EXPECT_TRUE(o.fixedStep) << "a script counts frames: the window steps by --dt";
    HostOptions traced;
    const char* trace[] = {"hexisland", "--trace", "ui"};
    ASSERT_EQ(host::ParseCommandLine(3, trace, traced, out, err, extra), -1) << err.str();
    EXPECT_FALSE(traced.fixedStep);
    const char* unknown[] = {"hexisland", "--script", "play.txt"};
    // The same arguments without the list of extra options are refused with 2.
    EXPECT_EQ(host::ParseCommandLine(3, unknown, o, out, err), 2) << "unknown without the declaration";
    const char* help[] = {"hexisland", "--help"};
    EXPECT_EQ(host::ParseCommandLine(2, help, o, out, err, extra), 0);
    EXPECT_NE(out.str().find("--trace"), std::string::npos);
}

// The exception from the configuring callback must not leave Main; it becomes the exit status.
TEST(HostMainTest, AFailingConfigurationEndsWithStatusTwo) {
    const char* args[] = {"hexisland", "--headless", "--frames", "1"};
    EXPECT_EQ(host::Main(4, args, [](Host&) { throw std::runtime_error("bad script"); }), 2);
}

TEST(HostPathsTest, DefaultsFollowTheXdgBaseDirectories) {
    const fs::path base = fs::path(::testing::TempDir()) / "xdg_paths";
    fs::remove_all(base);
    fs::create_directories(base / "share2/hexisland/assets");
    setenv("XDG_DATA_HOME", (base / "home").c_str(), 1);
    // The relative entry is skipped, share1 holds no assets folder, and so share2 is the one
    // found.
    setenv("XDG_DATA_DIRS",
           ("relative/ignored:" + (base / "share1").string() + ":" + (base / "share2").string()).c_str(), 1);
    // The preferences path is returned although the "home" folder does not exist yet, while the
    // assets folder is looked up on disk.
    EXPECT_EQ(host::DefaultPrefsPath(), base / "home/hexisland/prefs.sqlite");
    EXPECT_EQ(host::DefaultAssetsDir(), base / "share2/hexisland/assets");
    // Once it exists, the folder under the data home wins over those in XDG_DATA_DIRS.
    fs::create_directories(base / "home/hexisland/assets");
    EXPECT_EQ(host::DefaultAssetsDir(), base / "home/hexisland/assets");
    // A relative data home counts as unset, so the path falls back to .local/share under HOME.
    setenv("XDG_DATA_HOME", "not/absolute", 1);
    setenv("HOME", (base / "user").c_str(), 1);
    EXPECT_EQ(host::DefaultPrefsPath(), base / "user/.local/share/hexisland/prefs.sqlite");
}

}  // namespace
}  // namespace host_test
