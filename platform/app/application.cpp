/*
 * Holds the application settings in one process-wide record behind static getters and setters.
 * Nothing here acts on a value; Quit, for instance, only sets a flag for others to poll.
 */
#include "platform/app/application.h"

namespace platform::app {
namespace {

struct State {
    bool quit = false;
    int targetFrameRate = -1;
    int vSyncCount = 1;
    int width = 720;
    int height = 1280;
    bool headless = true;
};

// Built on first use, so a call made during static initialisation elsewhere already finds the
// defaults.
State& state() {
    static State s;
    return s;
}

}  // namespace

void Application::Quit() { state().quit = true; }
bool Application::quitRequested() { return state().quit; }
void Application::ResetQuitRequest() { state().quit = false; }

int Application::targetFrameRate() { return state().targetFrameRate; }
void Application::targetFrameRate(int fps) { state().targetFrameRate = fps <= 0 ? -1 : fps; }
int Application::vSyncCount() { return state().vSyncCount; }
// Clamped on write, so readers need no range check: -2 is stored as 0 and 7 as 4.
void Application::vSyncCount(int count) { state().vSyncCount = count < 0 ? 0 : (count > 4 ? 4 : count); }

int Application::screenWidth() { return state().width; }
int Application::screenHeight() { return state().height; }
void Application::SetScreenSize(int width, int height) {
    state().width = width;
    state().height = height;
}

bool Application::isHeadless() { return state().headless; }
void Application::SetHeadless(bool headless) { state().headless = headless; }

}  // namespace platform::app
