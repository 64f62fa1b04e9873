#pragma once
// The game host: command line, start-up, the frame loop (headless or in a desktop window)
// and shut-down. Other platform services (input, GUI, audio, drawing) plug in as
// IHostService objects instead of editing the loop; the window itself plugs in as an
// IHostWindow (platform/host/window has the SDL one). Without a window the host always runs
// headless.
//
// Start-up, in order:
//   1. time reset (frame 0), randomness seeded, preferences store opened, assets folder set
//   2. headless: the log printer subscribes; desktop: the window opens (SDL video, window,
//      OpenGL 3.3 context)
//   3. IHostService::OnStart for every service, in the order they were added
//   4. the start scene file is loaded (<assets>/scenes/start.json by default): its objects
//      are created and woken (Awake, OnEnable) at frame 0
//   5. IHostService::OnSceneLoaded
// The window opens at --window WxH, or else at the largest 9:16 portrait size that fits
// the display's usable area (less the window's frame); it stays resizable, and the screen
// size the game reads (Application::screenWidth/Height) follows it. Headless, the screen is
// --window WxH or 720x1280.
//
// Every frame, until --frames is reached, Application::Quit() was called or the window
// closed:
//   a. desktop: the window's events, each offered to IHostService::HandleSdlEvent; focus
//      and minimise changes go to the scene (OnApplicationFocus / OnApplicationPause)
//   b. Time::BeginFrame (fixed step headless or with HostOptions::fixedStep, else the real
//      clock in the window)
//   c. IHostService::BeginFrame
//   d. Scene::RunFrame (start phase, physics steps, Update, routines, LateUpdate, destroys)
//   e. desktop: the frame buffer is cleared; then IHostService::Render in both modes (the
//      GUI service calls Scene::RunGUI here)
//   f. IHostService::EndFrame; on the last frame the screenshot (--screenshot) is taken
//   g. desktop: buffer swap and frame pacing (Application::vSyncCount / targetFrameRate);
//      headless without --frames: paced to real time, one frame per 1/targetFrameRate
//      seconds when the game sets a rate, else per --dt; with --frames as fast as it goes
// Shut-down: OnApplicationQuit to the scene, the scene torn down (OnDisable, OnDestroy),
// IHostService::OnShutdown in reverse order, the preferences store closed.
//
// Headless, every engine log line goes to standard output as
// "<frame>\t<type>\t<text>": frames counted from 1, 0 before the first frame; type as
// platform::log::ToString; tabs, carriage returns and newlines inside the text are written
// as \t, \r and \n so that one message stays one line.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/engine_log.h"

union SDL_Event;
struct SDL_Window;

namespace platform::scene {
class Scene;
}

namespace platform::host {

// An option of a platform service that the host's command line takes on its behalf
// ("--script FILE"); its value lands in HostOptions::extra under the name.
struct ExtraOption {
    std::string name;  // "--script"
    std::string help;
    // Given, the window steps every frame by --dt as headless does: what the option feeds
    // counts frames (a scripted input), so real-time frames would replay it differently.
    bool fixedStep = false;
};

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

// The screen headless, and the window where the display's size is not known.
inline constexpr WindowSize kDefaultScreen{720, 1280};

// The largest 9:16 portrait size inside an area (1x1 at the least).
WindowSize FitPortrait(int availableWidth, int availableHeight);
// "720x1280" (sides from 1 to 16384); false for anything else.
bool ParseWindowSize(std::string_view text, WindowSize& out);

struct HostOptions {
    bool headless = false;                         // --headless
    std::optional<long long> frames;               // --frames N: stop after N frames
    double dt = 1.0 / 60.0;                        // --dt S: the fixed frame step in seconds
    bool fixedStep = false;                        // the window steps by dt too (a fixedStep extra was given)
    std::filesystem::path prefsPath;               // --prefs PATH (default DefaultPrefsPath())
    std::optional<std::uint32_t> seed;             // --seed N (default: from the system)
    std::filesystem::path assetsDir;               // --assets DIR (default DefaultAssetsDir())
    std::filesystem::path screenshotPath;          // --screenshot PATH (desktop only)
    std::string startScene = "scenes/start.json";  // relative to the assets folder
    std::optional<WindowSize> windowSize;          // --window WxH (default: fit the display)
    std::string windowTitle = "Hex Island";
    std::map<std::string, std::string> extra;  // values of the ExtraOptions that were given
};

// $XDG_DATA_HOME/hexisland/prefs.sqlite ($HOME/.local/share when XDG_DATA_HOME is unset).
std::filesystem::path DefaultPrefsPath();
// The first existing of $XDG_DATA_HOME/hexisland/assets, <each of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share)>/hexisland/assets and ./assets; ./assets when none exists.
std::filesystem::path DefaultAssetsDir();

// True when a run with these options tries a window: no --headless, and a display (or an
// explicit SDL video driver) is there. Otherwise the host runs headless whatever window it
// was given, so the executable loads its desktop back ends only when this holds.
bool WindowWanted(const HostOptions& options);

// Parses the host's options (CLI11) and the services' extra ones. Returns -1 to go on,
// otherwise the exit code (0 after --help, 2 for a bad command line); messages go to out /
// err.
int ParseCommandLine(int argc, const char* const* argv, HostOptions& options, std::ostream& out, std::ostream& err,
                     const std::vector<ExtraOption>& extraOptions = {});

// "<frame>\t<type>\t<text>" with control characters escaped (see the top of this file).
std::string FormatLogLine(int frame, platform::log::LogType type, std::string_view text);

class Host;

// The desktop side of the host: a window with its OpenGL context and its events.
class IHostWindow {
public:
    virtual ~IHostWindow() = default;
    // Called once at start-up; false (with the reason logged as a warning) when no window
    // can be opened: the host then runs headless.
    virtual bool Open(const HostOptions& options) = 0;
    // Every pending event to Host::DispatchSdlEvent, then the window's own handling (focus,
    // pause and size through the host and Application). False once the window is closed.
    virtual bool PumpEvents(Host& host) = 0;
    // Before the render pass: the viewport and a cleared frame buffer.
    virtual void ClearFrame() = 0;
    // After the frame: swap interval 1 (vertical sync) or 0, then the buffer swap.
    virtual void Present(int swapInterval) = 0;
    // At shut-down; harmless when the window never opened.
    virtual void Close() = 0;
    virtual SDL_Window* sdlWindow() const = 0;
    // An SDL_GLContext.
    virtual void* glContext() const = 0;
};

class IHostService {
public:
    virtual ~IHostService() = default;
    virtual void OnStart(Host& host) { (void)host; }
    virtual void OnSceneLoaded(Host& host) { (void)host; }
    // Desktop only: every SDL event of the frame, before BeginFrame.
    virtual void HandleSdlEvent(Host& host, const SDL_Event& event) {
        (void)host;
        (void)event;
    }
    virtual void BeginFrame(Host& host) { (void)host; }
    virtual void Render(Host& host) { (void)host; }
    virtual void EndFrame(Host& host) { (void)host; }
    virtual void OnShutdown(Host& host) { (void)host; }
};

class Host {
public:
    explicit Host(HostOptions options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The running host (nullptr outside Run).
    static Host* current();

    // Before Run. Services are called in the order they were added (OnShutdown reversed).
    void AddService(std::unique_ptr<IHostService> service);
    // Before Run: the desktop window to use when there is a display and no --headless.
    void SetWindow(std::unique_ptr<IHostWindow> window);
    template <class T>
    T* FindService() const {
        for (const auto& s : services_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Runs until the end; returns the process exit code (1 when the start scene cannot be
    // loaded or the preferences store cannot be set up at all).
    int Run();

    const HostOptions& options() const { return options_; }
    bool headless() const { return headless_; }
    scene::Scene& scene();
    // Desktop only (nullptr headless): the window and its OpenGL context (an SDL_GLContext).
    SDL_Window* window() const;
    void* glContext() const;

    // Focus and pause as the platform reports them; the scene hears only changes.
    void SetFocus(bool hasFocus);
    void SetPause(bool paused);
    // One event of the window, to every service's HandleSdlEvent.
    void DispatchSdlEvent(const SDL_Event& event);

    // Writes the current frame buffer to a PNG file; installed by the GUI service. Without
    // one, --screenshot logs a warning.
    using ScreenshotWriter = std::function<bool(const std::filesystem::path& file)>;
    void SetScreenshotWriter(ScreenshotWriter writer) { screenshotWriter_ = std::move(writer); }

    // The line printer used headless; tests may point it elsewhere before Run.
    void SetLogOutput(std::ostream* out) { logOut_ = out; }

private:
    void RunFrames();
    void TakeScreenshot();

    HostOptions options_;
    bool headless_ = true;
    std::vector<std::unique_ptr<IHostService>> services_;
    std::unique_ptr<scene::Scene> scene_;
    std::unique_ptr<IHostWindow> window_;
    bool focused_ = true;
    bool paused_ = false;
    ScreenshotWriter screenshotWriter_;
    std::ostream* logOut_ = nullptr;
};

// The whole program: parse the command line, build a host, let `configure` add services
// (and register components), run. Returns the exit code; an exception thrown by
// `configure` (a bad script file, say) is printed to standard error and gives 2.
int Main(int argc, const char* const* argv, const std::function<void(Host&)>& configure = {},
         const std::vector<ExtraOption>& extraOptions = {});

}  // namespace platform::host
