// The render service in the host's window (SDL's offscreen driver): real SDL mouse events
// press a UI button and steer the on-screen joystick, and the frames show both.

#include "platform/render/gl/render_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/host/window/sdl_window.h"
#include "platform/input/sdl/sdl_source.h"
#include "platform/io/io_services.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/time/time.h"
#include "platform/ui/event_system.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui.h"
#include "tests/platform/render/gl/gl_test_window.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libEGL_mesa.so\nleak:libEGL.so\nleak:libLLVM\nleak:libglapi.so\n"
           "leak:libGLdispatch.so\nleak:libgallium\nleak:libSDL2\n";
}

namespace platform::render {
namespace {

namespace fs = std::filesystem;
using testing::Rgb;

constexpr int kWidth = 360;
constexpr int kHeight = 640;

// Turns its image green when clicked.
class Clicker : public scene::Component, public ui::IPointerClickHandler {
public:
    int clicks = 0;
    void OnPointerClick(const ui::PointerEventData&) override {
        ++clicks;
        GetComponent<ui::Image>()->color = {0, 1, 0, 1};
    }
};

// What the driver saw; it outlives the host that owns the driver.
struct Record {
    std::map<int, std::function<void(SDL_Window*)>> events;  // pushed after the frame, seen in the next
    std::vector<glm::ivec2> points;                          // read at the frames of `reads`
    std::map<int, std::vector<Rgb>> reads;
    std::vector<bool> pressed;  // the joystick, frame by frame from frame 1
    int clicks = 0;
    bool rendererMade = false;
};

// Builds the UI once the scene is there, pushes SDL events at given frames and reads the
// frame at others.
class Driver : public host::IHostService {
public:
    explicit Driver(Record& record) : record_(record) {}

    void OnSceneLoaded(host::Host& host) override {
        scene::Scene& s = host.scene();
        auto element = [&](const char* name, math::Rect r) {
            scene::GameObject* o = s.CreateGameObject(name);
            auto* rt = o->AddComponent<ui::RectTransform>();
            rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
            rt->anchoredPosition = {r.x, r.y};
            rt->sizeDelta = {r.width, r.height};
            return o;
        };
        scene::GameObject* touch = element("TouchArea", {0, 0, kWidth, kHeight});
        auto* area = touch->AddComponent<ui::Image>();
        area->color = {1, 1, 1, 0};
        scene::GameObject* stick = element("Joystick", {80, 100, 200, 200});
        joystick_ = stick->AddComponent<ui::Joystick>();
        joystick_->touchArea = area;
        scene::GameObject* button = element("Button", {20, 20, 100, 60});
        button->AddComponent<ui::Image>()->color = {1, 0, 0, 1};
        clicker_ = button->AddComponent<Clicker>();
    }
    void EndFrame(host::Host& host) override {
        const int frame = time::Time::frameCount();
        record_.pressed.push_back(joystick_->pressed());
        record_.clicks = clicker_->clicks;
        if (auto* service = host.FindService<RenderService>()) record_.rendererMade = service->renderer() != nullptr;
        if (auto it = record_.reads.find(frame); it != record_.reads.end()) {
            testing::GlTestWindow::ReadPixels(kWidth, kHeight, pixels_);
            for (const glm::ivec2& p : record_.points)
                it->second.push_back(testing::GlTestWindow::PixelAt(pixels_, kWidth, p.x, p.y));
        }
        if (auto it = record_.events.find(frame); it != record_.events.end()) it->second(host.window());
    }

private:
    Record& record_;
    Clicker* clicker_ = nullptr;
    ui::Joystick* joystick_ = nullptr;
    std::vector<std::uint8_t> pixels_;
};

void PushButton(SDL_Window* window, bool down, int x, int yFromBottom) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = kHeight - yFromBottom;
    SDL_PushEvent(&e);
}

void PushMotion(SDL_Window* window, int x, int yFromBottom) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window);
    e.motion.which = 0;
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = kHeight - yFromBottom;
    SDL_PushEvent(&e);
}

class RenderServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::KeepGlDriverLoaded();
        dir_ = fs::path(::testing::TempDir()) /
               ("render_service_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "assets/scenes");
        std::ofstream(dir_ / "assets/scenes/start.json") << R"({"objects": []})";
        options_.assetsDir = dir_ / "assets";
        options_.prefsPath = dir_ / "prefs.sqlite";
        options_.windowSize = host::WindowSize{kWidth, kHeight};
        options_.seed = 1;
    }
    int Run(Record& record) {
        host::Host h(options_);
        h.SetLogOutput(&log_);
        // The window and its SDL input, as the executable hands them in.
        io::IoOptions io;
        io.windowInput = [] {
            auto sdl = std::make_shared<input::SdlInputSource>();
            return io::WindowInput{sdl, [sdl](const SDL_Event& event) { sdl->HandleEvent(event); }};
        };
        h.SetWindow(std::make_unique<host::SdlWindow>());
        io::AddIoServices(h, io);
        h.AddService(std::make_unique<RenderService>());
        h.AddService(std::make_unique<Driver>(record));
        return h.Run();
    }
    fs::path dir_;
    host::HostOptions options_;
    std::ostringstream log_;
};

TEST_F(RenderServiceTest, HeadlessNothingIsDrawn) {
    options_.headless = true;
    options_.frames = 2;
    Record record;
    EXPECT_EQ(Run(record), 0);
    EXPECT_FALSE(record.rendererMade);
    EXPECT_EQ(record.pressed.size(), 2u);
}

TEST_F(RenderServiceTest, TheMouseIsTheFingerOnButtonsAndTheJoystick) {
    options_.frames = 14;
    Record record;
    const Rgb sea = testing::ToRgb(0.30f, 0.56f, 0.74f);  // the host's clear colour, no camera
    record.points = {{70, 50}, {180, 320}, {230, 320}, {180, 390}};
    record.reads = {{1, {}}, {5, {}}, {9, {}}, {13, {}}};
    record.events = {
        {2, [](SDL_Window* w) { PushButton(w, true, 70, 50); }},
        {3, [](SDL_Window* w) { PushButton(w, false, 70, 50); }},
        {6, [](SDL_Window* w) { PushButton(w, true, 180, 320); }},
        {7, [](SDL_Window* w) { PushMotion(w, 230, 320); }},
        {10, [](SDL_Window* w) { PushButton(w, false, 230, 320); }},
    };
    ASSERT_EQ(Run(record), 0) << log_.str();
    ASSERT_TRUE(record.rendererMade) << log_.str();
    const auto& before = record.reads[1];
    const auto& clicked = record.reads[5];
    const auto& held = record.reads[9];
    const auto& released = record.reads[13];
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(before[0], (Rgb{255, 0, 0}));
    EXPECT_TRUE(testing::Near(before[1], sea, 1)) << before[1];
    EXPECT_EQ(record.clicks, 1);
    EXPECT_EQ(clicked[0], (Rgb{0, 255, 0}));
    // The press on the button was no joystick press; the one on the touch area is.
    EXPECT_FALSE(record.pressed[3]);
    EXPECT_TRUE(record.pressed[8]);
    // The base around where the finger went down, lighter than the sea; the knob where it is.
    EXPECT_GT(held[1].r, sea.r + 20);
    EXPECT_GT(held[2].r, 220);
    EXPECT_GT(held[2].b, 220);
    EXPECT_GT(held[3].r, sea.r + 20) << "inside the base, above the knob";
    EXPECT_LT(held[3].r, 220);
    EXPECT_TRUE(testing::Near(released[1], sea, 1)) << released[1];
    EXPECT_TRUE(testing::Near(released[2], sea, 1)) << released[2];
}

}  // namespace
}  // namespace platform::render
