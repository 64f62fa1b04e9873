/*
 * Opens a resizable SDL2 window with an OpenGL 3.3 core context, feeds its events to the host and
 * shows each finished frame. Open takes back what it has set up whenever it returns false, so
 * between calls window_ and glContext_ are both set or both null. ClearFrame comes before the
 * drawing and Present after it; both use window_ unchecked, so they need a successful Open first.
 */
#include "platform/host/window/sdl_window.h"

#include <SDL.h>
#include <SDL_opengl.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <string>

#include "platform/app/application.h"
#include "platform/log/engine_log.h"

namespace platform::host {

using log::EngineLog;

namespace {

// The GL driver keeps caches for the life of the process (its own strdup'ed settings and
// tables); those are not leaks of ours, so the leak checker is told to look away while the
// window and context are made.
struct DriverAllocations {
#if defined(__SANITIZE_ADDRESS__)
    DriverAllocations() { __lsan_disable(); }
    ~DriverAllocations() { __lsan_enable(); }
#else
    DriverAllocations() {}
    ~DriverAllocations() {}
#endif
};

}  // namespace

SdlWindow::~SdlWindow() { Close(); }

bool SdlWindow::Open(const HostOptions& options) {
    const DriverAllocations driver;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        EngineLog::Warning(std::string("No display (") + SDL_GetError() + "); running headless");
        return false;
    }
    // SDL reads these attributes while it creates the window and context, so they have to be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    WindowSize size = options.windowSize.value_or(kDefaultScreen);
    SDL_Rect usable{0, 0, 0, 0};
    // An explicit size wins and the display is not asked. A usable area of 1920x1040 gives
    // 585x1040 (1040 * 9 / 16 = 585); if the bounds cannot be read or are empty, kDefaultScreen
    // stays.
    const bool fit = !options.windowSize && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    if (fit) size = FitPortrait(usable.w, usable.h);
    window_ = SDL_CreateWindow(options.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                               size.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        EngineLog::Warning(std::string("Cannot open a window (") + SDL_GetError() + "); running headless");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    glContext_ = SDL_GL_CreateContext(window_);
    if (!glContext_) {
        EngineLog::Warning(std::string("No OpenGL 3.3 context (") + SDL_GetError() + "); running headless");
        // window_ is cleared as well, so that a later Close does not quit the subsystem a second
        // time.
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    if (fit) {
        // The frame around the window takes room of the usable area too.
        int top = 0, left = 0, bottom = 0, right = 0;
        // The frame can be measured once the window exists, hence this second fit. With a 32 pixel
        // title bar and no other border, 1920x1040 leaves 1920x1008 and the window becomes
        // 567x1008.
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0) {
            const WindowSize inside = FitPortrait(usable.w - left - right, usable.h - top - bottom);
            if (!(inside == size)) {
                SDL_SetWindowSize(window_, inside.width, inside.height);
                SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            }
        }
    }
    SDL_GL_MakeCurrent(window_, glContext_);
    SyncScreenSize();
    return true;
}

// The drawable size is in pixels and can exceed the window size on a high-DPI display. A zero side
// is ignored, so the last size stays in force.
void SdlWindow::SyncScreenSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w > 0 && h > 0 && (w != app::Application::screenWidth() || h != app::Application::screenHeight()))
        app::Application::SetScreenSize(w, h);
}

bool SdlWindow::PumpEvents(Host& host) {
    bool closed = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Services get the event before the focus or pause change it causes. A quit event does not
        // end the loop, so events queued behind it are still delivered.
        host.DispatchSdlEvent(event);
        switch (event.type) {
            case SDL_QUIT: closed = true; break;
            case SDL_APP_WILLENTERBACKGROUND: host.SetPause(true); break;
            case SDL_APP_DIDENTERFOREGROUND: host.SetPause(false); break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED: host.SetFocus(true); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: host.SetFocus(false); break;
                    case SDL_WINDOWEVENT_MINIMIZED: host.SetPause(true); break;
                    case SDL_WINDOWEVENT_RESTORED: host.SetPause(false); break;
                    default: break;
                }
                break;
            default: break;
        }
    }
    // Read every frame rather than on a resize event: not every video driver sends one.
    if (window_) SyncScreenSize();
    return !closed;
}

void SdlWindow::ClearFrame() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.30f, 0.56f, 0.74f, 1.0f);  // sea blue, so the dark console panel stands out
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SdlWindow::Present(int swapInterval) {
    // appliedSwapInterval_ starts at -1, so the first call with 0 or 1 sets the interval; later
    // calls ask SDL again just on a change.
    if (swapInterval != appliedSwapInterval_) {
        SDL_GL_SetSwapInterval(swapInterval);
        appliedSwapInterval_ = swapInterval;
    }
    SDL_GL_SwapWindow(window_);
}

// The null checks let the destructor call this again after an earlier Close. The context goes
// before its window, and the subsystem is quit just when a window was open, to pair with the init
// in Open.
void SdlWindow::Close() {
    const DriverAllocations driver;
    if (glContext_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext_));
    glContext_ = nullptr;
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

}  // namespace platform::host
