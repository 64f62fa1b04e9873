/*
 * Starts a game session, drives its frames and takes it down again, with or without a window. Main
 * turns the command line into HostOptions, lets the caller configure the Host and calls Run, which
 * sets up the shared state (time, randomness, log, preferences, assets), loads the start scene and
 * hands over to RunFrames. Services get their hooks around each scene frame through GuardService,
 * so one that throws is logged and the loop goes on. Shutdown follows an order that keeps the
 * scene, the preferences and the window available until the services are done.
 */
#include "platform/host/host.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include "platform/app/application.h"
#include "platform/assets/assets.h"
#include "platform/prefs/player_prefs.h"
#include "platform/random/random.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_file.h"
#include "platform/time/time.h"

namespace platform::host {

namespace fs = std::filesystem;
using log::EngineLog;

namespace {

Host* currentHost = nullptr;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// XDG wants absolute paths; relative ones are ignored.
fs::path XdgDir(const char* variable, const char* fallbackBelowHome) {
    const std::string v = Env(variable);
    if (!v.empty() && fs::path(v).is_absolute()) return v;
    // Without HOME the path is empty, which callers take as having no user folder.
    const std::string home = Env("HOME");
    if (!home.empty()) return fs::path(home) / fallbackBelowHome;
    return {};
}

bool DisplayAvailable() {
    // An explicit SDL driver (offscreen, kmsdrm, ...) needs no X or Wayland display.
    return !Env("SDL_VIDEODRIVER").empty() || !Env("DISPLAY").empty() || !Env("WAYLAND_DISPLAY").empty();
}

// Runs one hook and logs whatever it throws, including types not derived from std::exception, so
// the remaining services still get their turn.
template <class F>
void GuardService(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        EngineLog::Exception(e);
    } catch (...) {
        EngineLog::Exception(std::string("unknown exception in a host service's ") + what, "");
    }
}

}  // namespace

// Largest 9:16 rectangle in the area, rounded down but never below 1 per side. For 1920x1080, 1080
// * 9 is below 1920 * 16, so the height stays and the width is 607; for 600x1200 the width stays
// and the height is 1066. long long keeps the products from overflowing.
WindowSize FitPortrait(int availableWidth, int availableHeight) {
    const long long w = std::max(availableWidth, 1);
    const long long h = std::max(availableHeight, 1);
    // Full height unless that is too wide; then full width.
    if (h * 9 <= w * 16) return {static_cast<int>(std::max(1LL, h * 9 / 16)), static_cast<int>(h)};
    return {static_cast<int>(w), static_cast<int>(std::max(1LL, w * 16 / 9))};
}

// out changes only on success. A second 'x', a sign or a blank ends up among the digits and is
// refused; the limit of five digits keeps value from overflowing.
bool ParseWindowSize(std::string_view text, WindowSize& out) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    auto side = [](std::string_view digits, int& value) {
        if (digits.empty() || digits.size() > 5) return false;
        value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        return value >= 1 && value <= 16384;
    };
    WindowSize size;
    if (!side(text.substr(0, x), size.width) || !side(text.substr(x + 1), size.height)) return false;
    out = size;
    return true;
}

bool WindowWanted(const HostOptions& options) { return !options.headless && DisplayAvailable(); }

fs::path DefaultPrefsPath() {
    const fs::path data = XdgDir("XDG_DATA_HOME", ".local/share");
    if (data.empty()) return "hexisland-prefs.sqlite";
    return data / "hexisland" / "prefs.sqlite";
}

// Looks in the user's data folder, then in the XDG_DATA_DIRS entries in their order, then in the
// working directory. The first candidate that is a directory wins; if none is, "assets" is
// returned anyway, so the result may not exist.
fs::path DefaultAssetsDir() {
    std::vector<fs::path> candidates;
    const fs::path data = XdgDir("XDG_DATA_HOME", ".local/share");
    if (!data.empty()) candidates.push_back(data / "hexisland" / "assets");
    std::string dirs = Env("XDG_DATA_DIRS");
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::string d = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!d.empty() && fs::path(d).is_absolute()) candidates.push_back(fs::path(d) / "hexisland" / "assets");
        if (end == std::string::npos) break;
        start = end + 1;
    }
    candidates.push_back("assets");
    std::error_code ec;
    for (const auto& c : candidates)
        if (fs::is_directory(c, ec)) return c;
    return "assets";
}

// Returns -1 to go on, or the exit code: 0 after help, 2 for bad arguments. Frames and seed are
// parsed into locals and copied only when given, so "not given" stays distinct from 0.
int ParseCommandLine(int argc, const char* const* argv, HostOptions& options, std::ostream& out, std::ostream& err,
                     const std::vector<ExtraOption>& extraOptions) {
    CLI::App app{"Hex Island: raise bridges between hex-tile islands and race the rivals to the goal."};
    app.name(argc > 0 && argv[0] ? fs::path(argv[0]).filename().string() : "hexisland");
    long long frames = 0;
    std::uint32_t seed = 0;
    std::string prefs, assets, screenshot, window;
    app.add_flag("--headless", options.headless, "Run without a window even when a display is there");
    auto* framesOpt = app.add_option("--frames", frames, "Stop after N frames (N >= 0)");
    app.add_option("--dt", options.dt, "Seconds per frame when headless or playing a script (default 1/60)");
    auto* prefsOpt = app.add_option("--prefs", prefs, "Preferences database file (default under $XDG_DATA_HOME)");
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the randomness (default: new every run)");
    auto* assetsOpt = app.add_option("--assets", assets, "Folder of the authored data (scenes, templates, configs)");
    auto* shotOpt = app.add_option("--screenshot", screenshot, "Window only: write the last frame to this PNG file");
    auto* windowOpt = app.add_option(
        "--window", window, "Window size WxH (default: the largest 9:16 that fits the display; 720x1280 headless)");
    std::vector<std::pair<std::string, CLI::Option*>> extras;
    // Sized before the loop because CLI11 keeps a reference to each string until parsing; growing
    // the vector in the loop could leave them dangling. The shared index ties extras to
    // extraOptions further down.
    std::vector<std::string> extraValues(extraOptions.size());
    for (std::size_t i = 0; i < extraOptions.size(); ++i)
        extras.emplace_back(extraOptions[i].name,
                            app.add_option(extraOptions[i].name, extraValues[i], extraOptions[i].help));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // CallForHelp derives from ParseError in CLI11, so it has to be caught first, or help
        // would end with code 2.
        app.exit(e, out, err);
        return 0;
    } catch (const CLI::ParseError& e) {
        app.exit(e, out, err);
        return 2;
    }
    if (framesOpt->count() && frames < 0) {
        err << "--frames: expected a number of frames >= 0, got " << frames << "\n";
        return 2;
    }
    // The negated comparison refuses NaN too.
    if (!(options.dt > 0) || options.dt > 10) {
        err << "--dt: expected seconds per frame in (0, 10], got " << options.dt << "\n";
        return 2;
    }
    if (windowOpt->count()) {
        WindowSize size;
        if (!ParseWindowSize(window, size)) {
            err << "--window: expected WIDTHxHEIGHT with sides from 1 to 16384, like 720x1280, got \"" << window
                << "\"\n";
            return 2;
        }
        options.windowSize = size;
    }
    if (framesOpt->count()) options.frames = frames;
    if (seedOpt->count()) options.seed = seed;
    options.prefsPath = prefsOpt->count() ? fs::path(prefs) : DefaultPrefsPath();
    options.assetsDir = assetsOpt->count() ? fs::path(assets) : DefaultAssetsDir();
    if (shotOpt->count()) options.screenshotPath = screenshot;
    for (std::size_t i = 0; i < extras.size(); ++i)
        if (extras[i].second->count()) {
            options.extra[extras[i].first] = extraValues[i];
            if (extraOptions[i].fixedStep) options.fixedStep = true;
        }
    return -1;
}

// One message stays one line of three tab-separated fields, because tabs and line ends in the text
// are written as escapes: a line feed becomes a backslash and an n.
std::string FormatLogLine(int frame, log::LogType type, std::string_view text) {
    std::string line = std::to_string(frame);
    line += '\t';
    line += log::ToString(type);
    line += '\t';
    line.reserve(line.size() + text.size());
    for (char c : text) {
        switch (c) {
            case '\t': line += "\\t"; break;
            case '\r': line += "\\r"; break;
            case '\n': line += "\\n"; break;
            default: line += c;
        }
    }
    return line;
}

// ---------------------------------------------------------------------------------------

Host::Host(HostOptions options) : options_(std::move(options)) {
    // Covers hosts built without ParseCommandLine, which sets both paths itself.
    if (options_.prefsPath.empty()) options_.prefsPath = DefaultPrefsPath();
    if (options_.assetsDir.empty()) options_.assetsDir = DefaultAssetsDir();
}

Host::~Host() {
    if (currentHost == this) currentHost = nullptr;
}

Host* Host::current() { return currentHost; }

void Host::AddService(std::unique_ptr<IHostService> service) {
    if (service) services_.push_back(std::move(service));
}

void Host::SetWindow(std::unique_ptr<IHostWindow> window) { window_ = std::move(window); }

// Usable only between the scene's creation in Run and its reset there, which covers the hooks from
// OnStart to OnShutdown.
scene::Scene& Host::scene() { return *scene_; }

SDL_Window* Host::window() const { return window_ && !headless_ ? window_->sdlWindow() : nullptr; }

void* Host::glContext() const { return window_ && !headless_ ? window_->glContext() : nullptr; }

void Host::SetFocus(bool hasFocus) {
    // Repeated reports are dropped, so the scene hears only changes. Before there is a scene the
    // state is remembered, but no message is sent.
    if (hasFocus == focused_) return;
    focused_ = hasFocus;
    if (scene_) scene_->SendApplicationFocus(hasFocus);
}

void Host::SetPause(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (scene_) scene_->SendApplicationPause(paused);
}

void Host::DispatchSdlEvent(const SDL_Event& event) {
    for (auto& s : services_) GuardService("HandleSdlEvent", [&] { s->HandleSdlEvent(*this, event); });
}

// Returns 0, or 1 when the start scene fails to load; the shutdown steps follow in both cases.
// Time, randomness, log, store and assets are set up before the scene, so that loading it can use
// them.
int Host::Run() {
    currentHost = this;
    int rc = 0;

    time::Time::Reset();
    time::Time::SetRealtimeSource(nullptr);
    app::Application::ResetQuitRequest();
    random::Random::InitState(options_.seed ? *options_.seed : std::random_device{}());

    std::ostream& out = logOut_ ? *logOut_ : std::cout;
    // Subscribed before the store and the assets are set, and removed only after shutdown, so that
    // messages from both ends of the run are printed.
    const log::SubscriptionId printer =
        EngineLog::Subscribe([&out](const std::string& text, const std::string&, log::LogType type) {
            out << FormatLogLine(time::Time::frameCount(), type, text) << '\n';
            out.flush();
        });

    prefs::PlayerPrefs::SetStore(prefs::MakeSqliteStore(options_.prefsPath.string()));
    assets::Assets::SetRoot(options_.assetsDir);
    scene::InstallTemplateLoader();

    headless_ = !window_ || !WindowWanted(options_);
    // A window that fails to open turns the run into a headless one instead of ending it;
    // SetHeadless follows once the outcome is known.
    if (!headless_ && !window_->Open(options_)) headless_ = true;
    app::Application::SetHeadless(headless_);
    // The fixed step is exact: never clamp it.
    if ((headless_ || options_.fixedStep) && options_.dt > time::Time::maximumDeltaTime())
        time::Time::maximumDeltaTime(static_cast<float>(options_.dt));
    if (headless_) {
        const WindowSize screen = options_.windowSize.value_or(kDefaultScreen);
        app::Application::SetScreenSize(screen.width, screen.height);
        if (!options_.screenshotPath.empty())
            EngineLog::Warning("--screenshot needs a window; it is ignored when running headless");
    }

    scene_ = std::make_unique<scene::Scene>("start");
    scene_->MakeActive();

    // The scene is active but its file is not loaded yet. Work that needs the loaded objects
    // belongs in OnSceneLoaded, which a failed load skips.
    for (auto& s : services_) GuardService("OnStart", [&] { s->OnStart(*this); });

    bool loaded = false;
    try {
        scene::LoadSceneFile(*scene_, options_.startScene);
        loaded = true;
    } catch (const assets::LoadError& e) {
        for (const auto& p : e.problems()) EngineLog::Error("Start scene: " + p);
        rc = 1;
    } catch (const std::exception& e) {
        // Whatever else breaks the start scene ends the program the same way.
        EngineLog::Error("Start scene: " + options_.startScene + ": " + e.what());
        rc = 1;
    }

    if (loaded) {
        for (auto& s : services_) GuardService("OnSceneLoaded", [&] { s->OnSceneLoaded(*this); });
        RunFrames();
    }

    // The scene is told and emptied first, while services, store and window are still there.
    // Services stop in reverse order of adding, so a later one can rely on an earlier one to the
    // end. The store and the window go after them, so a service can still save preferences or
    // release GL objects in OnShutdown.
    scene_->SendApplicationQuit();
    scene_->Clear();
    for (auto it = services_.rbegin(); it != services_.rend(); ++it)
        GuardService("OnShutdown", [&] { (*it)->OnShutdown(*this); });
    scene_.reset();
    // Closing the store; every write was committed already.
    prefs::PlayerPrefs::SetStore(nullptr);
    if (window_) window_->Close();
    time::Time::SetRealtimeSource(nullptr);
    EngineLog::Unsubscribe(printer);
    out.flush();
    currentHost = nullptr;
    return rc;
}

// Each round checks the stop conditions, chooses dt, runs the scene between the services'
// BeginFrame and Render, then shows the frame and waits. With a frame count of 0 the first check
// ends the loop before any frame.
void Host::RunFrames() {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    auto last = started;
    // Real time counts from the start of this loop. started is captured by value because the
    // source stays installed after this function returns, until Run resets it.
    if (!headless_)
        time::Time::SetRealtimeSource(
            [started] { return std::chrono::duration<double>(Clock::now() - started).count(); });

    long long done = 0;
    // Headless without a frame count is somebody playing or watching: real time, not a
    // core spinning flat out.
    const bool pacedHeadless = headless_ && !options_.frames;
    auto nextFrame = Clock::now();
    for (;;) {
        if (options_.frames && done >= *options_.frames) break;
        if (app::Application::quitRequested()) break;
        if (!headless_ && !window_->PumpEvents(*this)) break;

        // Measured time is used only with a window and without the fixed step; otherwise time
        // advances by options_.dt, however long the frame took.
        double dt = options_.dt;
        if (!headless_ && !options_.fixedStep) {
            const auto now = Clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        time::Time::BeginFrame(dt);
        for (auto& s : services_) GuardService("BeginFrame", [&] { s->BeginFrame(*this); });
        scene_->RunFrame();

        if (!headless_) window_->ClearFrame();
        for (auto& s : services_) GuardService("Render", [&] { s->Render(*this); });
        for (auto& s : services_) GuardService("EndFrame", [&] { s->EndFrame(*this); });
        ++done;

        // Asked again after the frame, because the quit may have been requested during it and a
        // screenshot has to be taken before Present.
        const bool last_frame = (options_.frames && done >= *options_.frames) || app::Application::quitRequested();
        if (pacedHeadless) {
            const int fps = app::Application::targetFrameRate();
            const auto period = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(fps > 0 ? 1.0 / fps : options_.dt));
            // Adding the period to the previous target, not to now, keeps sleep errors from adding
            // up. At 60 fps a period is about 16.7 ms: a lag of up to about 67 ms is caught up by
            // not sleeping, a longer one is forgotten.
            nextFrame += period;
            const auto now = Clock::now();
            // Far behind (a slow frame, a stop in a debugger): go on from now, no burst.
            if (nextFrame + 4 * period < now) nextFrame = now;
            else if (nextFrame > now) std::this_thread::sleep_until(nextFrame);
        }
        if (!headless_) {
            // Comes before Present, since a GL buffer swap leaves the back buffer undefined.
            if (last_frame && !options_.screenshotPath.empty()) TakeScreenshot();
            const int wanted = app::Application::vSyncCount() > 0 ? 1 : 0;
            window_->Present(wanted);
            const int fps = app::Application::targetFrameRate();
            if (wanted == 0 && fps > 0) {
                const auto next =
                    last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
                if (next > Clock::now()) std::this_thread::sleep_until(next);
            }
        }
    }
}

void Host::TakeScreenshot() {
    if (!screenshotWriter_) {
        EngineLog::Warning("--screenshot: no screenshot writer is installed (the GUI service provides it)");
        return;
    }
    bool ok = false;
    // ok stays false when the writer throws, so that case gets the error below on top of the
    // logged exception.
    GuardService("screenshot", [&] { ok = screenshotWriter_(options_.screenshotPath); });
    if (!ok) EngineLog::Error("--screenshot: could not write " + options_.screenshotPath.string());
}

int Main(int argc, const char* const* argv, const std::function<void(Host&)>& configure,
         const std::vector<ExtraOption>& extraOptions) {
    HostOptions options;
    const int rc = ParseCommandLine(argc, argv, options, std::cout, std::cerr, extraOptions);
    if (rc >= 0) return rc;
    Host host(std::move(options));
    if (configure) {
        try {
            configure(host);
        } catch (const std::exception& e) {
            // Goes to std::cerr because the log printer is subscribed only in Run.
            std::cerr << e.what() << "\n";
            return 2;
        }
    }
    return host.Run();
}

}  // namespace platform::host
