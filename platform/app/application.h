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

    // -1 means "as fast as the platform allows" (or the display rate with vertical sync).
    static int targetFrameRate();
    static void targetFrameRate(int fps);
    // 0 off, 1 every refresh.
    static int vSyncCount();
    static void vSyncCount(int count);

    static int screenWidth();
    static int screenHeight();
    static void SetScreenSize(int width, int height);  // set by the host

    static bool isHeadless();
    static void SetHeadless(bool headless);  // set by the host
};

}  // namespace platform::app
