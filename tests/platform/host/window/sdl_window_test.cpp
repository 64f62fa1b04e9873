/*
 * Runs the host with a real SDL window and checks frame stepping, the first window size and
 * resizing. Each test asks for the offscreen driver and hands an SdlWindow to the fixture, which
 * moves it into the host. Since a window may still fail to open, the tests look at isHeadless
 * after the run and then skip or check the fallback.
 */
#include "platform/host/window/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/platform/host/host_fixture.h"

namespace host_test {
namespace {

TEST_F(HostTest, AWindowWhenTheVideoDriverAllowsOneElseHeadless) {
    Scene("{}");
    // The 0 leaves a driver chosen in the environment in force.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    options.headless = false;
    options.frames = 2;
    window = std::make_unique<host::SdlWindow>();
    const auto lines = Run();
    if (app::Application::isHeadless()) {
        // No usable video driver here: the host said why and went on headless.
        ASSERT_FALSE(lines.empty());
        // The reason must be the first line, before anything the scene logs.
        EXPECT_EQ(lines[0].rfind("0\tWarning\t", 0), 0u);
    } else {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "2\tLog\tupdate"), 1);
    }
}

TEST_F(HostTest, WithAFixedStepTheWindowAdvancesTimeByTheStepEveryFrame) {
    Scene(R"({"logTime": true})");
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    options.headless = false;
    options.frames = 3;
    options.dt = 0.25;  // far from what a real frame takes, and above the default clamp
    options.fixedStep = true;
    window = std::make_unique<host::SdlWindow>();
    const auto lines = Run();
    if (app::Application::isHeadless()) GTEST_SKIP() << "no window can be opened here";
    // The sums of one, two and three steps of 0.25, however long the real frames took.
    for (const char* line : {"1\tLog\ttime 0.250000", "2\tLog\ttime 0.500000", "3\tLog\ttime 0.750000"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

// Notes the window's size and the screen size the game reads when the scene is loaded and
// at the end of every frame; resizes the window at frame 2.
struct WindowProbe : host::IHostService {
    std::vector<std::string>* out;
    explicit WindowProbe(std::vector<std::string>* o) : out(o) {}
    // Without a window the first size stays 0x0, while the screen size is still noted.
    void Note(Host& h) {
        int w = 0, hgt = 0;
        if (h.window()) SDL_GetWindowSize(h.window(), &w, &hgt);
        out->push_back(std::to_string(w) + "x" + std::to_string(hgt) + " screen " +
                       std::to_string(app::Application::screenWidth()) + "x" +
                       std::to_string(app::Application::screenHeight()));
    }
    void OnSceneLoaded(Host& h) override { Note(h); }
    void BeginFrame(Host& h) override {
        if (time::Time::frameCount() == 2 && h.window()) SDL_SetWindowSize(h.window(), 300, 500);
    }
    void EndFrame(Host& h) override { Note(h); }
};

TEST_F(HostTest, TheWindowFitsTheLargestPortraitIntoTheDisplayAndTheScreenFollowsItsSize) {
    Scene("{}");
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    options.headless = false;
    options.frames = 3;
    std::vector<std::string> notes;
    services.push_back(std::make_unique<WindowProbe>(&notes));
    window = std::make_unique<host::SdlWindow>();
    Run();
    if (app::Application::isHeadless()) GTEST_SKIP() << "no window can be opened here";
    // One note from loading the scene and one from the end of each of three frames.
    ASSERT_EQ(notes.size(), 4u);
    SDL_Rect usable{};
    // Run has destroyed its host by now, so the test opens the video subsystem itself to ask for
    // the display, and closes it again to keep the calls paired.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const host::WindowSize fit = host::FitPortrait(usable.w, usable.h);
    const std::string fitted = std::to_string(fit.width) + "x" + std::to_string(fit.height);
    EXPECT_EQ(notes[0], fitted + " screen " + fitted);
    EXPECT_EQ(notes[1], fitted + " screen " + fitted);
    // The resize is asked for at the start of frame 2. That frame's own note, notes[2], is not
    // checked, so the change has until frame 3 to show.
    EXPECT_EQ(notes[3], "300x500 screen 300x500") << "the screen the game reads follows a resize by the next frame";

    notes.clear();
    // A size that is given replaces the fit to the display.
    options.windowSize = host::WindowSize{360, 640};
    services.push_back(std::make_unique<WindowProbe>(&notes));
    window = std::make_unique<host::SdlWindow>();
    Run();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0], "360x640 screen 360x640");
}

}  // namespace
}  // namespace host_test
