#pragma once
// Pointer, touch and keyboard input by polling.
//
// Game code reads the static facade `Input` during a frame; the host fills it once at the
// start of every frame from the current source:
//   Input::SetSource(source);   // SdlInputSource (desktop), ScriptedInputSource (headless),
//                               // QueuedInputSource (tests)
//   ... every frame, before anything reads input:  Input::Poll();
//
// Positions are in screen pixels with the origin at the bottom-left corner, y up.
//
// Frame rules (kept by every source, see InputEventQueue):
//   - a touch reports one phase per frame: Began, then Moved/Stationary frames, then Ended
//     (or Canceled); the Ended frame still counts the touch in touchCount(), it is gone in
//     the frame after;
//   - a press and a release that arrive within one polled frame are reported as Began (and
//     button-down) in that frame and Ended (button-up) in the next, so no tap is lost; the
//     same holds for keys and mouse buttons;
//   - when the pointer stands for a touch (mouse on the desktop, scripted touches), the
//     primary button and touch 0 move together and mousePosition() is the touch position;
//     touch-screen fingers likewise drive mousePosition() and the primary button, as on a
//     phone (the oldest finger, while the mouse does not hold the button).

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/input/key_code.h"

namespace platform::input {

// Keep this order: game code stores the values.
enum class TouchPhase : std::int32_t { Began, Moved, Stationary, Ended, Canceled };

const char* ToString(TouchPhase phase);

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f, 0.0f};
    // Movement since the touch's previous frame (0 in its Began frame).
    glm::vec2 deltaPosition{0.0f, 0.0f};
};

inline constexpr int kMouseButtonCount = 3;  // 0 primary, 1 secondary, 2 middle

// Everything the game can read during one frame.
struct InputState {
    std::vector<Touch> touches;  // oldest first
    glm::vec3 mousePosition{0.0f, 0.0f, 0.0f};
    std::array<bool, kMouseButtonCount> buttonDown{};
    std::array<bool, kMouseButtonCount> buttonHeld{};
    std::array<bool, kMouseButtonCount> buttonUp{};
    std::bitset<kKeyCodeCount> keyDown;
    std::bitset<kKeyCodeCount> keyHeld;
    std::bitset<kKeyCodeCount> keyUp;
};

// A provider of per-frame input.
class IInputSource {
public:
    virtual ~IInputSource() = default;
    // Called once at the start of every frame: replace `state` with this frame's input.
    // The previous frame's state is passed in, so a source may carry held keys over.
    virtual void Poll(InputState& state) = 0;
};

class Input {
public:
    // --- host side ---------------------------------------------------------------------
    // nullptr: no input at all (every query reports nothing held or pressed).
    static void SetSource(std::shared_ptr<IInputSource> source);
    static IInputSource* source();
    // Start of every frame.
    static void Poll();
    // Sets the current frame's state directly (tests of game code).
    static void SetState(const InputState& state);
    static const InputState& state();
    // Drops the source and clears the state.
    static void Reset();

    // --- game side ---------------------------------------------------------------------
    static int touchCount();
    // Touch `index` of this frame (0 = the oldest); throws std::out_of_range when
    // index >= touchCount().
    static Touch GetTouch(int index);
    static glm::vec3 mousePosition();
    // Button 0 primary, 1 secondary, 2 middle; other numbers are never pressed.
    static bool GetMouseButtonDown(int button);  // went down this frame
    static bool GetMouseButton(int button);      // is down this frame
    static bool GetMouseButtonUp(int button);    // went up this frame
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKeyDown();
};

}  // namespace platform::input
