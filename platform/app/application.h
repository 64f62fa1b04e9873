#pragma once
// Application services: quit, frame pacing settings, screen size, headless flag.

namespace platform::app {

class Application {
public:
    // Asks the host to leave its main loop after the current frame (the preferences are
    // flushed and the scene destroyed in order).
    static void Quit();
    static bool quitRequested();
    static void ResetQuitRequest();

    // -1 means "as fast as the platform allows" (or the display rate with vertical sync);
    // 0 and below are taken as -1. The window paces to it only while vertical sync is off.
    static int targetFrameRate();
    static void targetFrameRate(int fps);
    // 0 off, 1 every refresh (the default); values are clamped to 0..4, and any value above
    // 0 syncs to every refresh.
    static int vSyncCount();
    static void vSyncCount(int count);

    static int screenWidth();
    static int screenHeight();
    static void SetScreenSize(int width, int height);  // set by the host

    // True when running without a window (the default until the host says otherwise).
    static bool isHeadless();
    static void SetHeadless(bool headless);  // set by the host
};

}  // namespace platform::app
