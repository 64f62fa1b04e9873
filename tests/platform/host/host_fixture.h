/*
 * Runs a real Host on a scene file and returns what it printed, one string for each line. SetUp
 * makes a new folder and headless options; a test then writes the scene with Scene, adjusts the
 * options, and calls Run, which hands the Host its window and services and splits the output.
 * Probe turns component callbacks into log lines, so a test can compare their order as text.
 */
#pragma once
// A host over a temporary assets folder whose start scene holds one Probe, with the log lines
// a run prints.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/host/host.h"
#include "platform/log/engine_log.h"
#include "platform/prefs/player_prefs.h"
#include "platform/random/random.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"

namespace host_test {

using namespace platform;
using platform::host::Host;
using platform::host::HostOptions;
using platform::log::EngineLog;
namespace fs = std::filesystem;

// Writes what happens to it to the engine log, so the host's printer shows it.
struct Probe : scene::Component {
    // Frame to act on. Updates run from frame 1, so -1 matches none.
    int throwAt = -1;
    int quitAt = -1;
    int saveAt = -1;
    bool logTime = false;
    bool logRandom = false;
    void Awake() override {
        EngineLog::Info("awake");
        if (logRandom) EngineLog::Info("random " + std::to_string(random::Random::Range(0, 1000000)));
    }
    void Start() override { EngineLog::Info("start"); }
    void Update() override {
        const int f = time::Time::frameCount();
        EngineLog::Info("update");
        if (logTime) EngineLog::Info("time " + std::to_string(time::Time::time()));
        if (f == saveAt) prefs::PlayerPrefs::SetInt("saved", f);
        if (f == quitAt) app::Application::Quit();
        // Last because it leaves Update: a save or quit due on the same frame has already been
        // asked for.
        if (f == throwAt) throw std::runtime_error("boom");
    }
    void OnApplicationFocus(bool f) override { EngineLog::Info(f ? "focus on" : "focus off"); }
    void OnApplicationQuit() override { EngineLog::Info("quit"); }
    void OnDestroy() override { EngineLog::Warning("destroy"); }
};

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("host_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The folder name depends only on the test name, so scenes and preferences from an earlier
        // run would otherwise be found again.
        fs::remove_all(dir);
        fs::create_directories(dir / "assets/scenes");
        scene::ComponentRegistry::Register<Probe>("Probe")
            .Field("throwAt", &Probe::throwAt)
            .Field("quitAt", &Probe::quitAt)
            .Field("saveAt", &Probe::saveAt)
            .Field("logTime", &Probe::logTime)
            .Field("logRandom", &Probe::logRandom);
        options.headless = true;
        options.assetsDir = dir / "assets";
        options.prefsPath = dir / "prefs.sqlite";
        options.seed = 5;
    }
    // The text goes in unquoted as a JSON value, so it must be a whole object such as {}; bad JSON
    // reaches the loader unchanged.
    void Scene(const std::string& probeFields) {
        std::ofstream(dir / "assets/scenes/start.json")
            << R"({"objects": [{"name": "Probe", "components": [{"type": "Probe", "fields": )" << probeFields
            << "}]}]}";
    }
    // Uses up the window and services, so a test that calls it twice must set them again. The
    // options and the folder stay.
    std::vector<std::string> Run(int expectedRc = 0) {
        Host h(options);
        std::ostringstream out;
        h.SetLogOutput(&out);
        if (window) h.SetWindow(std::move(window));
        for (auto& s : services) h.AddService(std::move(s));
        // The moves leave null pointers behind, which the next Run would hand to its Host.
        services.clear();
        EXPECT_EQ(h.Run(), expectedRc);
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    fs::path dir;
    HostOptions options;
    std::vector<std::unique_ptr<host::IHostService>> services;
    std::unique_ptr<host::IHostWindow> window;  // for the next Run
};

}  // namespace host_test
