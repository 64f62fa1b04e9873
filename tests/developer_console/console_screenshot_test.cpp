// The console on a real (offscreen) OpenGL window through Dear ImGui: the toggle key opens
// it, and a screenshot shows the panel with its rows, the input line and the suggestions.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>

#include <dlfcn.h>
#include <cstring>
#include <memory>

#include "developer_console/console.h"
#include "developer_console/console_skin.h"
#include "platform/gui/imgui/framebuffer_png.h"
#include "platform/gui/imgui/imgui_gui.h"
#include "platform/input/input.h"
#include "platform/input/sdl/sdl_source.h"
#include "platform/log/engine_log.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace developer_console {
namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr float kClear[3] = {0.20f, 0.45f, 0.25f};  // the "game" behind the console

// The GL driver keeps allocations of its own for the life of the process. It stays loaded
// to the end (SDL would unload it first), so the leak check can name it and skip it.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by name. Each line is a pattern, and a leak whose stack
    // matches one is not reported.
    return "leak:swrast_dri.so\nleak:libEGL_mesa.so\nleak:libEGL.so\nleak:libLLVM\nleak:libglapi.so\n"
           "leak:libGLdispatch.so\nleak:libgallium\n";
}

void KeepGlDriverLoaded() {
    for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libglapi.so.0", "libGLdispatch.so.0",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string version;

    Window() {
        // This has to come before SDL opens the driver, so that SDL's later unload does not remove
        // it.
        KeepGlDriverLoaded();
        // On failure the constructor returns early and leaves the remaining pointers null. A test
        // must check window and context before using them.
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("console", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                                  SDL_WINDOW_OPENGL);
        if (!window) return;
        context = SDL_GL_CreateContext(window);
        if (!context) return;
        SDL_GL_MakeCurrent(window, context);
        // glGetString needs a current context, so the version can be read just after
        // SDL_GL_MakeCurrent.
        version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    }
    ~Window() {
        // Released in reverse order of creation: the context, its window, then SDL itself. The
        // null checks cover a constructor that stopped halfway.
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// Queues one keystroke the way SDL reports it: key down, the typed text if there is some, key up.
// Nothing is handled until the next frame drains the queue, so press and release arrive in the
// same frame.
void PushKey(SDL_Window* window, SDL_Scancode scancode, SDL_Keycode sym, const char* text) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
    if (text) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        t.text.windowID = SDL_GetWindowID(window);
        // The event was zeroed and the last byte is never written, so the text stays terminated.
        std::strncpy(t.text.text, text, sizeof(t.text.text) - 1);
        SDL_PushEvent(&t);
    }
    SDL_Event up = e;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    SDL_PushEvent(&up);
}

void TypeText(SDL_Window* window, const std::string& text) {
    // Goes byte by byte and uses the character as the key code, so it suits plain ASCII text that
    // needs no Shift.
    for (char c : text) {
        const char s[2] = {c, 0};
        SDL_Scancode sc = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(c));
        PushKey(window, sc, static_cast<SDL_Keycode>(c), s);
    }
}

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(const std::vector<std::uint8_t>& rgba, int x, int y) {
    // Four bytes per pixel, row after row: pixel (2, 1) in a frame 960 wide starts at byte (960 +
    // 2) * 4 = 3848. There is no range check, so x and y must lie inside the frame.
    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

bool Near(const Rgb& p, const Rgb& q, int tolerance) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
}

TEST(ConsoleScreenshot, TheToggleKeyOpensThePanel) {
    Window w;
    ASSERT_NE(w.window, nullptr) << SDL_GetError();
    ASSERT_NE(w.context, nullptr) << SDL_GetError();
    std::cout << "OpenGL " << w.version << " (" << SDL_GetCurrentVideoDriver() << ")\n";

    // Preferences are kept in memory, so settings saved by an earlier run cannot change what the
    // test sees.
    platform::prefs::PlayerPrefs::SetStore(platform::prefs::MakeMemoryStore());
    platform::time::Time::Reset();
    auto input = std::make_shared<platform::input::SdlInputSource>();
    platform::input::Input::SetSource(input);
    auto gui = std::make_unique<platform::gui::ImGuiGui>(w.window, w.context);
    platform::gui::Gui::SetCurrent(gui.get());
    {
        // The scene lives in an inner block so that the console is destroyed while the GUI and the
        // input source are still installed.
        platform::scene::Scene scene("Screenshot");
        Console* console = scene.CreateGameObject("DeveloperConsole")->AddComponent<Console>();
        Console::ExecuteLine("console.list");
        platform::log::EngineLog::Info("Созданны новые данные игрока");
        platform::log::EngineLog::Warning("LoadDataSystem файл с данными не найден");
        platform::log::EngineLog::Info("<color=#00FF00>Level is cleaned</color>");
        for (int i = 0; i < 3; ++i) platform::log::EngineLog::Error("Отсутсвует компонент для кнопки");

        std::vector<std::uint8_t> pixels;
        // Runs one whole frame. Events go in first, then input and time are advanced, the scene
        // updates, the GUI is laid out, and it is drawn last over the cleared background.
        auto frame = [&] {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                // Both consumers need each event: the GUI for typing and clicks, the input source
                // for keys that the scene asks about, such as the toggle.
                gui->ProcessEvent(e);
                input->HandleEvent(e);
            }
            platform::input::Input::Poll();
            // A fixed step of 0.1 seconds makes the opening slide independent of the machine's
            // speed.
            platform::time::Time::BeginFrame(0.1);
            gui->BeginFrame(0.1f);
            scene.RunFrame();
            gui->RunGui([&] { scene.RunGUI(); });
            glViewport(0, 0, kWidth, kHeight);
            glClearColor(kClear[0], kClear[1], kClear[2], 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            gui->Render();
            // The pixels are read before the swap, because the back buffer's content is undefined
            // after it.
            pixels = platform::gui::ReadFramebufferRgba(kWidth, kHeight);
            SDL_GL_SwapWindow(w.window);
        };

        frame();
        EXPECT_FALSE(console->window()->consoleShown());
        PushKey(w.window, SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, "`");
        frame();
        EXPECT_TRUE(console->window()->consoleShown());
        // Five more frames give the slide half a second to finish, after which the panel must rest
        // at position 0.
        for (int i = 0; i < 5; ++i) frame();
        EXPECT_FLOAT_EQ(console->window()->currentPosition(), 0.0f);
        EXPECT_EQ(gui->NameOfFocusedControl(), "ifield");
        TypeText(w.window, "console.s");
        // Two frames are run so that the typed characters have time to reach the input field.
        frame();
        frame();
        EXPECT_EQ(console->window()->consoleInput(), "console.s");  // no back-quote typed
        frame();

        const std::string path = "console_screenshot.png";
        ASSERT_TRUE(platform::gui::SaveFramebufferPng(path, kWidth, kHeight));
        std::cout << "screenshot: " << path << "\n";

        // The panel covers the top third: its colour over the cleared frame, and text in it.
        const int panel = kHeight / 3;
        const auto& pc = kDefaultPanelColor;
        // Ordinary alpha blending over the clear colour, scaled to a byte. With c = 0, alpha 0.8
        // and a clear value of 0.20, this gives 0.04 * 255 = 10.2, rounded to 10.
        auto blend = [&](float c, float clear) {
            return static_cast<int>(std::lround((c * pc.a + clear * (1.0f - pc.a)) * 255.0f));
        };
        const Rgb panelRgb{blend(pc.r, kClear[0]), blend(pc.g, kClear[1]), blend(pc.b, kClear[2])};
        // 0.20, 0.45 and 0.25 become 51, 115 and 64.
        const Rgb clearRgb{static_cast<int>(std::lround(kClear[0] * 255)),
                           static_cast<int>(std::lround(kClear[1] * 255)),
                           static_cast<int>(std::lround(kClear[2] * 255))};
        int bandPixels = 0, panelLike = 0, textLike = 0;
        // The panel is 640 / 3 = 213 rows high. Leaving out 4 rows at each end and 12 columns at
        // the right gives 205 * 948 = 194340 pixels, so over 97170 must look like the panel and
        // over 388 like text.
        for (int y = 4; y < panel - 4; ++y)
            for (int x = 0; x < kWidth - 12; ++x) {
                const Rgb p = PixelAt(pixels, x, y);
                ++bandPixels;
                if (Near(p, panelRgb, 24)) ++panelLike;
                // A sum above 450 means the channels average more than 150, bright enough to count
                // as text.
                if (p.r + p.g + p.b > 3 * 150) ++textLike;
            }
        EXPECT_GT(panelLike, bandPixels / 2) << "the top band is not the panel's colour";
        EXPECT_GT(textLike, bandPixels / 500) << "no text in the panel";
        // Below the panel, right of the input line and the suggestions: the game shows.
        int gamePixels = 0, below = 0;
        // Samples each third pixel from row 353 and column 480 on. Every sample must match the
        // background, so something drawn here by the console would fail the test.
        for (int y = panel + 140; y < kHeight; y += 3)
            for (int x = kWidth / 2; x < kWidth; x += 3) {
                ++below;
                if (Near(PixelAt(pixels, x, y), clearRgb, 3)) ++gamePixels;
            }
        EXPECT_EQ(gamePixels, below);
        // The input field's dark frame sits just under the panel.
        EXPECT_FALSE(Near(PixelAt(pixels, kWidth / 2, panel + 30), clearRgb, 10));

        // A click on the "size" segment button (the mouse stands for a finger); the field
        // keeps the keyboard.
        auto clickAt = [&](int x, int y) {
            SDL_WarpMouseInWindow(w.window, x, y);
            SDL_Event down{};
            down.type = SDL_MOUSEBUTTONDOWN;
            down.button.windowID = SDL_GetWindowID(w.window);
            down.button.button = SDL_BUTTON_LEFT;
            down.button.state = SDL_PRESSED;
            down.button.clicks = 1;
            down.button.x = x;
            down.button.y = y;
            SDL_PushEvent(&down);
            // Press and release are handled in separate frames, so the GUI sees the button held
            // before it is let go.
            frame();
            SDL_Event up = down;
            up.type = SDL_MOUSEBUTTONUP;
            up.button.state = SDL_RELEASED;
            SDL_PushEvent(&up);
            frame();
        };
        // 213.33 + 5 + 46 + 5 = 269.33, and the click lands 20 pixels further down, at row 289.
        const float rowY = kHeight / 3.0f + 5.0f + (42 + 4) + 5.0f;  // below the input line
        clickAt(20, static_cast<int>(rowY + 20));
        // Choosing the segment completes the typed "console.s" to the full name.
        EXPECT_EQ(console->window()->consoleInput(), "console.size");
        // Typed without clicking the field again, so the text arrives just if the field kept the
        // keyboard and the caret stands at the end.
        TypeText(w.window, " 2");
        frame();
        frame();
        EXPECT_EQ(console->window()->consoleInput(), "console.size 2");
        // Return produces no text event, hence the null.
        PushKey(w.window, SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr);
        frame();
        // The line has run and changed the window's size. The field is then empty and still
        // focused, ready for the next line.
        EXPECT_EQ(console->window()->consoleSize(), 2);
        EXPECT_EQ(console->window()->consoleInput(), "");
        EXPECT_EQ(gui->NameOfFocusedControl(), "ifield");
    }
    // The shared pointer to the GUI is cleared before the object is destroyed, and both steps come
    // before w deletes the GL context at the end of the test.
    platform::gui::Gui::SetCurrent(nullptr);
    gui.reset();
    platform::input::Input::Reset();
}

TEST(ConsoleScreenshot, ReopenedWithTheToggleKeyTheInputIsEmpty) {
    Window w;
    ASSERT_NE(w.window, nullptr) << SDL_GetError();
    ASSERT_NE(w.context, nullptr) << SDL_GetError();
    platform::prefs::PlayerPrefs::SetStore(platform::prefs::MakeMemoryStore());
    platform::time::Time::Reset();
    auto input = std::make_shared<platform::input::SdlInputSource>();
    platform::input::Input::SetSource(input);
    auto gui = std::make_unique<platform::gui::ImGuiGui>(w.window, w.context);
    platform::gui::Gui::SetCurrent(gui.get());
    {
        platform::scene::Scene scene("Reopen");
        Console* console = scene.CreateGameObject("DeveloperConsole")->AddComponent<Console>();
        auto frame = [&] {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                gui->ProcessEvent(e);
                input->HandleEvent(e);
            }
            platform::input::Input::Poll();
            platform::time::Time::BeginFrame(0.1);
            gui->BeginFrame(0.1f);
            scene.RunFrame();
            gui->RunGui([&] { scene.RunGUI(); });
            glViewport(0, 0, kWidth, kHeight);
            glClear(GL_COLOR_BUFFER_BIT);
            gui->Render();
            SDL_GL_SwapWindow(w.window);
        };
        auto toggle = [&] {
            PushKey(w.window, SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, "`");
            // Six frames of 0.1 seconds let the slide end in either direction before the state is
            // checked.
            for (int i = 0; i < 6; ++i) frame();
        };
        frame();
        // Repeated because the first opening starts empty anyway. From the second round on, the
        // field held "abc" when the console was closed.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            toggle();
            ASSERT_TRUE(console->window()->consoleShown());
            EXPECT_EQ(console->window()->consoleInput(), "");
            TypeText(w.window, "abc");
            frame();
            frame();
            EXPECT_EQ(console->window()->consoleInput(), "abc");
            // The field has the focus here, so the back-quote must close the console instead of
            // being typed into it.
            toggle();
            ASSERT_FALSE(console->window()->consoleShown());
        }
        // Closed while something was typed: opening again still starts empty.
        toggle();
        EXPECT_EQ(console->window()->consoleInput(), "");
        TypeText(w.window, "console.clr");
        frame();
        // Running a line must empty the field too, not just closing and reopening.
        PushKey(w.window, SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr);
        frame();
        EXPECT_EQ(console->window()->consoleInput(), "");
    }
    platform::gui::Gui::SetCurrent(nullptr);
    gui.reset();
    platform::input::Input::Reset();
}

}  // namespace
}  // namespace developer_console
