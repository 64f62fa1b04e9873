#pragma once
// Turns raw input events, as a platform delivers them between two frames, into the
// per-frame states that Input reports. Shared by every input source.
//
// Each touch, mouse button and key takes at most one edge (press or release) per frame;
// a later edge of the same touch, button or key waits in the queue for the next frame, so
// a press and a release within one frame become two consecutive frames. The pointer's
// events are taken in order up to and including its first button edge: the position a
// frame reports is the position of that edge, never a later one.

#include <cstdint>
#include <vector>

#include "platform/input/input.h"

namespace platform::input {

class InputEventQueue {
public:
    // --- the pointer: a mouse, or the single touch a mouse or a script stands for -------
    void PointerMoved(glm::vec2 position);
    void PointerDown(int button, glm::vec2 position);
    void PointerUp(int button, glm::vec2 position);
    // Releases every held button at once; a touch the pointer stands for is Canceled.
    void PointerCanceled();

    // --- touches of a touch screen; `id` is the device's finger id ------------------------
    void FingerDown(std::int64_t id, glm::vec2 position);
    void FingerMoved(std::int64_t id, glm::vec2 position);
    void FingerUp(std::int64_t id, glm::vec2 position);
    void FingerCanceled(std::int64_t id);

    // --- keys ------------------------------------------------------------------------------
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);

    // Focus lost: every held key goes up, the pointer and every finger are cancelled.
    void ReleaseAll();

    // When on (the default), the primary button stands for touch 0 (finger id 0): button
    // down begins it, moves while held move it, button up ends it. Real fingers then get
    // the finger ids from 1. Either way, while the oldest touch is a finger and the mouse
    // does not hold the primary button, that finger drives the mouse position and the
    // primary button, as on a phone.
    void SetPointerIsTouch(bool on) { pointerIsTouch_ = on; }
    bool pointerIsTouch() const { return pointerIsTouch_; }

    // Takes the next frame's events from the queue and writes that frame into `state`.
    void BuildFrame(InputState& state);

    // Events still waiting (for a later frame).
    std::size_t pending() const { return pointerEvents_.size() + fingerEvents_.size() + keyEvents_.size(); }

private:
    enum class Kind : std::uint8_t { Move, Down, Up, Cancel };
    struct PointerEvent {
        Kind kind;
        int button;
        glm::vec2 position;
    };
    struct FingerEvent {
        Kind kind;
        std::int64_t id;
        glm::vec2 position;
    };
    struct KeyEvent {
        bool down;
        KeyCode key;
    };
    struct Track {
        bool fromPointer = false;
        std::int64_t deviceId = 0;
        int fingerId = 0;
        TouchPhase phase = TouchPhase::Began;
        glm::vec2 position{0.0f, 0.0f};
        glm::vec2 previous{0.0f, 0.0f};
        bool edgeThisFrame = false;
        bool movedThisFrame = false;
    };

    Track* findFinger(std::int64_t id);
    Track* pointerTrack();
    int freeFingerId() const;
    void buildPointer();
    void buildFingers();
    void buildKeys(InputState& state);

    bool pointerIsTouch_ = true;
    // A few events wait at a time: vectors keep their room, where a deque would take and
    // free blocks as events pass through.
    std::vector<PointerEvent> pointerEvents_;
    std::vector<FingerEvent> fingerEvents_;
    std::vector<KeyEvent> keyEvents_;

    glm::vec2 pointerPosition_{0.0f, 0.0f};
    std::array<bool, kMouseButtonCount> held_{};
    std::array<bool, kMouseButtonCount> down_{};
    std::array<bool, kMouseButtonCount> up_{};
    bool fingerHolds_ = false;  // the oldest touch is a finger standing in for button 0
    std::bitset<kKeyCodeCount> keysHeld_;
    std::vector<Track> tracks_;  // oldest first
};

// A source fed by hand: tests push events into queue(), Input::Poll() builds the frame.
class QueuedInputSource : public IInputSource {
public:
    InputEventQueue& queue() { return queue_; }
    void Poll(InputState& state) override { queue_.BuildFrame(state); }

private:
    InputEventQueue queue_;
};

}  // namespace platform::input
