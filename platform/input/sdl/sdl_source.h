#pragma once
// The desktop host's input: SDL2 events.
//
// Integration (desktop host), every frame:
//   SDL_Event e;
//   while (SDL_PollEvent(&e)) { sdlInput->HandleEvent(e); ...host's own handling... }
//   Input::Poll();
// with `Input::SetSource(sdlInput)` once at start-up. The mouse stands in for touch 0 by
// default (SetPointerIsTouch); real touch-screen fingers become further touches, and the
// mouse events SDL synthesises from them are ignored. Keys are taken by physical position
// (scan code), so Alpha1 and BackQuote are the same keys on every layout; key repeat is
// ignored. When the window loses focus everything held is released.

#include <cstdint>

#include "platform/input/event_queue.h"

union SDL_Event;

namespace platform::input {

class SdlInputSource : public IInputSource {
public:
    SdlInputSource();
    // Returns true when the event was input (mouse, finger, key or focus loss).
    bool HandleEvent(const SDL_Event& event);
    void Poll(InputState& state) override { queue_.BuildFrame(state); }

    void SetPointerIsTouch(bool on) { queue_.SetPointerIsTouch(on); }
    // Used to flip y when an event's window cannot be found (in window points).
    void SetFallbackScreenSize(int width, int height) {
        fallbackWidth_ = width;
        fallbackHeight_ = height;
    }

    // SDL scan code (SDL_Scancode value) to key; KeyCode::None for keys the game has no code for.
    static KeyCode KeyFromScancode(int scancode);

private:
    bool windowSize(std::uint32_t windowId, int& w, int& h) const;
    InputEventQueue queue_;
    int fallbackWidth_ = 0;
    int fallbackHeight_ = 0;
};

}  // namespace platform::input
