/*
 * Gives the console tests a fixture that points the platform's static GUI, preference and input
 * objects at its own state. A test calls Create first, then uses the helpers: Type, Press, Submit
 * and Click queue GUI events and then run one Frame, so their effects can be read right after the
 * call. Rows returns the window's lines as text, to be compared with the prefixes at the end.
 */
#pragma once
// A scene with one console, driven frame by frame through the recording GUI and scripted
// key presses.

#include <memory>
#include <string>
#include <vector>

#include "developer_console/console.h"
#include "platform/gui/recording_gui.h"
#include "platform/input/input.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace developer_console::testing {

using platform::gui::RecordingGui;
using platform::input::KeyCode;

inline constexpr float kScreenWidth = 1200.0f;
inline constexpr float kScreenHeight = 900.0f;

class ConsoleScene {
public:
    explicit ConsoleScene(bool freshPreferences = true) : gui_({kScreenWidth, kScreenHeight}) {
        // A new in-memory store per scene keeps a size saved by one test out of the next; passing
        // false keeps the store already set.
        if (freshPreferences) platform::prefs::PlayerPrefs::SetStore(platform::prefs::MakeMemoryStore());
        platform::time::Time::Reset();
        platform::gui::Gui::SetCurrent(&gui_);
        scene_ = std::make_unique<platform::scene::Scene>("Console test");
    }
    ~ConsoleScene() {
        // The scene is torn down while gui_ is still current; clearing the pointer afterwards
        // leaves no dangling GUI behind.
        scene_.reset();
        platform::gui::Gui::SetCurrent(nullptr);
        platform::input::Input::Reset();
    }

    Console& Create(ConsoleOptions options = {}) {
        console_ = scene_->CreateGameObject("DeveloperConsole")->AddComponent<Console>(std::move(options));
        return *console_;
    }
    void Destroy() {
        scene_->Destroy(console_->gameObject());
        // The pointer is dropped only after this frame, in which the scene can carry out the
        // destruction. Until the next Create, window and backend must not be called.
        Frame();
        console_ = nullptr;
    }

    // One frame: the polled keys, the scene's frame step, then the GUI passes.
    void Frame(std::vector<KeyCode> polledKeys = {}) {
        platform::input::InputState state;
        for (KeyCode k : polledKeys) state.keyDown.set(static_cast<std::size_t>(k));
        // SetState replaces the whole state, so a key is down for this frame only, and the scene's
        // step sees it before the GUI passes handle queued events.
        platform::input::Input::SetState(state);
        clock_.Tick();
        scene_->RunFrame();
        gui_.RunGui([&] { scene_->RunGUI(); });
    }
    // The toggle key as the desktop delivers it: polled and as a GUI key event.
    void Toggle() {
        gui_.PressKey(KeyCode::BackQuote, U'`');
        Frame({KeyCode::BackQuote});
    }
    void Open() {
        Toggle();
        // Toggle already ran one 0.1 s step, so 0.6 s pass in all, longer than the default 0.4 s
        // slide.
        for (int i = 0; i < 5; ++i) Frame();
    }
    void Type(const std::string& text) {
        gui_.TypeText(text);
        Frame();
    }
    void Press(KeyCode key) {
        gui_.PressKey(key);
        Frame();
    }
    void Submit(const std::string& line) {
        gui_.TypeText(line);
        gui_.PressKey(KeyCode::Return, U'\r');
        Frame();
    }
    void Click(const std::string& button) {
        gui_.ClickButton(button);
        Frame();
    }

    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        // count holds the repeats after the first, so five equal lines read as x4.
        for (const auto& row : window().msgHistory())
            out.push_back(row.count > 0 ? row.msg + "   x" + std::to_string(row.count) : row.msg);
        return out;
    }
    const std::string& Input() const { return window().consoleInput(); }

    RecordingGui& gui() { return gui_; }
    Console& console() const { return *console_; }
    gui::ConsoleGui& window() const { return *console_->window(); }
    backend::ConsoleBackend& backend() const { return *console_->backend(); }
    platform::scene::Scene& scene() { return *scene_; }

private:
    RecordingGui gui_;
    std::unique_ptr<platform::scene::Scene> scene_;
    Console* console_ = nullptr;
    platform::time::FixedStepClock clock_{0.1};
};

// These prefixes leave the colour tag open, so an expected row must add the closing tag after its
// text.
inline const std::string kCmd = "<color=#FFFFFF>[CMD]: ";
inline const std::string kErr = "<color=#FFFFFF>[ERR]: ";
inline const std::string kWng = "<color=#FFFFFF>[WNG]: ";
inline const std::string kLog = "<color=#FFFFFF>[LOG]: ";

}  // namespace developer_console::testing
