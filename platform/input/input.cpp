/*
 * Holds one process-wide source and one frame state, and answers the static input queries from
 * that state. Poll has the source rewrite the state in place; the queries only read it, so their
 * answers hold until the next Poll, SetState or Reset. No lock guards the pair, so polling and
 * querying from different threads needs synchronisation outside.
 */
#include "platform/input/input.h"

#include <stdexcept>
#include <string>

namespace platform::input {
namespace {

struct Facade {
    std::shared_ptr<IInputSource> source;
    InputState state;
};

// Built on first use, so a call from another static object's constructor still finds it ready.
Facade& facade() {
    static Facade f;
    return f;
}

// None (0) and Count are refused as well: bitset::test throws for a position past its end, while
// the key queries answer false.
bool validKey(KeyCode key) {
    const int i = static_cast<int>(key);
    return i > 0 && i < kKeyCodeCount;
}

bool validButton(int button) { return button >= 0 && button < kMouseButtonCount; }

}  // namespace

const char* ToString(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    return "?";
}

void Input::SetSource(std::shared_ptr<IInputSource> source) { facade().source = std::move(source); }
IInputSource* Input::source() { return facade().source.get(); }

void Input::Poll() {
    Facade& f = facade();
    if (f.source) {
        f.source->Poll(f.state);
    } else {
        // Without a source, held flags and edges must not linger from the frame before; only the
        // mouse position carries over.
        const glm::vec3 mouse = f.state.mousePosition;
        f.state = InputState{};
        f.state.mousePosition = mouse;
    }
}

// Lasts until the next Poll, which passes it to the source as the previous frame's state.
void Input::SetState(const InputState& state) { facade().state = state; }
const InputState& Input::state() { return facade().state; }

void Input::Reset() {
    facade().source.reset();
    facade().state = InputState{};
}

int Input::touchCount() { return static_cast<int>(facade().state.touches.size()); }

Touch Input::GetTouch(int index) {
    const auto& touches = facade().state.touches;
    if (index < 0 || index >= static_cast<int>(touches.size()))
        throw std::out_of_range("Input::GetTouch(" + std::to_string(index) + "): " + std::to_string(touches.size()) +
                                " touch(es) this frame");
    return touches[static_cast<std::size_t>(index)];
}

glm::vec3 Input::mousePosition() { return facade().state.mousePosition; }

bool Input::GetMouseButtonDown(int button) {
    return validButton(button) && facade().state.buttonDown[static_cast<std::size_t>(button)];
}
bool Input::GetMouseButton(int button) {
    return validButton(button) && facade().state.buttonHeld[static_cast<std::size_t>(button)];
}
bool Input::GetMouseButtonUp(int button) {
    return validButton(button) && facade().state.buttonUp[static_cast<std::size_t>(button)];
}

bool Input::GetKeyDown(KeyCode key) {
    return validKey(key) && facade().state.keyDown.test(static_cast<std::size_t>(key));
}
bool Input::GetKey(KeyCode key) { return validKey(key) && facade().state.keyHeld.test(static_cast<std::size_t>(key)); }
bool Input::GetKeyUp(KeyCode key) { return validKey(key) && facade().state.keyUp.test(static_cast<std::size_t>(key)); }
bool Input::anyKeyDown() { return facade().state.keyDown.any(); }

}  // namespace platform::input
