/*
 * Runs a headless host for a few frames on a small scene in a temporary directory, with the script
 * and trace services attached by AddIoServices. Scripted clicks and touches travel through the UI
 * to Clicker, which writes one trace line and one log line per click. The tests compare those
 * captured texts, frame numbers included. Bad options are checked separately, without running the
 * host.
 */
#include "platform/io/io_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/log/engine_log.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"
#include "platform/trace/trace.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui.h"

namespace platform::io {
namespace {

namespace fs = std::filesystem;

class Clicker : public scene::Component, public ui::IPointerClickHandler {
public:
    void OnPointerClick(const ui::PointerEventData&) override {
        ui::TraceScreen("Victory", true);
        // The frame number in the text lets a test check in which frame the click was handled.
        log::EngineLog::Info("clicked in frame " + std::to_string(time::Time::frameCount()));
    }
};

class IoServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("io_services_" + std::to_string(::getpid()));
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "audio");
        fs::copy_file(fs::path(HEX_SOURCE_DIR) / "assets/audio/main_theme.wav", dir / "audio/theme.wav",
                      fs::copy_options::overwrite_existing);
        Write("scenes/start.json", R"({"objects": [
            {"name": "Music", "components": [{"type": "AudioSource",
                "fields": {"clip": "audio/theme.wav", "loop": true}}]},
            {"name": "Canvas", "components": [{"type": "RectTransform",
                "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}],
             "children": [{"name": "Play", "components": [
                {"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
                {"type": "Image"}, {"type": "Clicker"}]}]}]})");
        // The scene refers to Clicker only by its type string, so the name has to be registered
        // before a host runs the scene.
        scene::ComponentRegistry::Register<Clicker>("Clicker");
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    // Returns the captured trace. The log is copied out only when a pointer is given, and an empty
    // script leaves scriptFile unset. Five frames are run, so script lines should use frames
    // within that range.
    std::string Run(const std::string& script, const std::string& traceList, std::string* log = nullptr) {
        host::HostOptions options;
        options.headless = true;
        options.frames = 5;
        options.assetsDir = dir;
        options.prefsPath = dir / "prefs.sqlite";
        host::Host host(options);
        std::ostringstream logOut, traceOut;
        host.SetLogOutput(&logOut);
        IoOptions io;
        if (!script.empty()) {
            Write("script.txt", script);
            io.scriptFile = dir / "script.txt";
        }
        io.traceList = traceList;
        io.traceOut = &traceOut;
        AddIoServices(host, io);
        EXPECT_EQ(host.Run(), 0);
        if (log) *log = logOut.str();
        return traceOut.str();
    }
    fs::path dir;
};

TEST_F(IoServicesTest, ScriptClicksAndTouchesReachTheUiAndTraceLinesArePrinted) {
    std::string log;
    const std::string trace =
        Run("2 click Play   # straight to the element\n"
            "3 touch-began 360 640\n"
            "3 touch-ended 360 640\n",
            "audio,ui", &log);
    // The click of frame 2 is handled in frame 2. The touch begins and ends in frame 3, but its
    // two phases show in successive frames, so its click comes in frame 4. The music stops as the
    // run ends, in frame 5.
    EXPECT_EQ(trace,
              "1\tTrace.audio\tMusic\tPlay\ttheme\t1\t1\ttrue\n"
              "2\tTrace.ui\tVictory\tshown\n"
              "4\tTrace.ui\tVictory\tshown\n"
              "5\tTrace.audio\tMusic\tStop\ttheme\t1\t1\ttrue\n");
    EXPECT_NE(log.find("2\tLog\tclicked in frame 2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("4\tLog\tclicked in frame 4\n"), std::string::npos) << log;
    // Trace categories are static state, so a run must switch its own off again or later tests
    // would trace them.
    EXPECT_FALSE(trace::Trace::IsActive(trace::Category::Audio));
}

TEST_F(IoServicesTest, OnlyTheListedCategoriesAreTraced) {
    // The music plays in this run too, but its category is not listed, so its lines must be
    // absent.
    EXPECT_EQ(Run("1 click Play\n", "ui"), "1\tTrace.ui\tVictory\tshown\n");
    EXPECT_EQ(Run("1 click Play\n", ""), "");
}

TEST_F(IoServicesTest, BadScriptAndTraceListStopBeforeTheRun) {
    Write("bad.txt", "1 touch-moved 1 2\n");
    host::HostOptions options;
    options.headless = true;
    host::Host host(options);
    IoOptions io;
    io.scriptFile = dir / "bad.txt";
    try {
        AddIoServices(host, io);
        FAIL();
    } catch (const input::InputScriptError& e) {
        EXPECT_EQ(std::string(e.what()),
                  (dir / "bad.txt").string() + ":1: touch-moved without a touch down (no touch-began before it)");
    }
    // With the script gone, the second call can fail only because of the trace list.
    io.scriptFile.clear();
    io.traceList = "audio,video";
    EXPECT_THROW(AddIoServices(host, io), trace::TraceError);
    // "audio" is valid and stands before the bad name, yet it must not stay enabled: a rejected
    // list changes nothing.
    EXPECT_FALSE(trace::Trace::IsEnabled(trace::Category::Audio));
}

TEST_F(IoServicesTest, UnknownClickTargetIsLoggedWithItsLine) {
    std::string log;
    Run("\n3 click Nothing\n", "", &log);
    EXPECT_NE(log.find("3\tError\t" + (dir / "script.txt").string() +
                       ":2: click: no UI element on a scene object named \"Nothing\"\n"),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace platform::io
