/*
 * Translates SDL events into calls on an input event queue. HandleEvent picks out mouse, finger,
 * key and focus events, converts their positions to pixels with y up using the window's size, and
 * maps SDL's button and key numbers to this library's own. It only queues: no frame state is
 * written here.
 */
#include "platform/input/sdl/sdl_source.h"

#include <SDL.h>

namespace platform::input {

SdlInputSource::SdlInputSource() {
    // Fingers are handled as touches and the mouse as touch 0; SDL's own mouse-to-touch
    // emulation would report the mouse twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

// Tries the event's own window, then the window under the mouse, then the fallback size. `w` and
// `h` are written in every case; false means that the fallback was needed and is not a positive
// size.
bool SdlInputSource::windowSize(std::uint32_t windowId, int& w, int& h) const {
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        SDL_GetWindowSize(window, &w, &h);
        return true;
    }
    if (SDL_Window* focus = SDL_GetMouseFocus()) {
        SDL_GetWindowSize(focus, &w, &h);
        return true;
    }
    w = fallbackWidth_;
    h = fallbackHeight_;
    return w > 0 && h > 0;
}

namespace {
// SDL numbers the middle button 2 and the right one 3, while here the right is 1 and the middle 2,
// so subtracting 1 would swap them. Extra buttons give -1.
int buttonIndex(std::uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}
}  // namespace

// True means the event was one for input, even if nothing was queued for it, such as a key repeat
// or an extra mouse button; false leaves it to the caller.
bool SdlInputSource::HandleEvent(const SDL_Event& e) {
    int w = 0, h = 0;
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // SDL marks the mouse events it makes up from touches with this id. The same touch
            // also arrives as finger events, so taking both would count it twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            windowSize(e.motion.windowID, w, h);
            // SDL measures y down from the top, so it is flipped by the height: in a window 720
            // high, y = 100 becomes 620.
            queue_.PointerMoved({static_cast<float>(e.motion.x), static_cast<float>(h - e.motion.y)});
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            const int b = buttonIndex(e.button.button);
            if (b < 0) return true;
            windowSize(e.button.windowID, w, h);
            const glm::vec2 p{static_cast<float>(e.button.x), static_cast<float>(h - e.button.y)};
            if (e.type == SDL_MOUSEBUTTONDOWN) queue_.PointerDown(b, p);
            else queue_.PointerUp(b, p);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Both sizes matter here, since finger coordinates are fractions of the window: in a
            // 1280 by 720 window (0.25, 0.25) becomes (320, 540).
            windowSize(e.tfinger.windowID, w, h);
            // Normalised to the window, y down.
            const glm::vec2 p{e.tfinger.x * static_cast<float>(w), (1.0f - e.tfinger.y) * static_cast<float>(h)};
            const auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) queue_.FingerDown(id, p);
            if (e.type == SDL_FINGERMOTION) queue_.FingerMoved(id, p);
            if (e.type == SDL_FINGERUP) queue_.FingerUp(id, p);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // While a key stays down SDL keeps sending key-down events with `repeat` set; only the
            // first is a press.
            if (e.key.repeat) return true;
            const KeyCode key = KeyFromScancode(e.key.keysym.scancode);
            if (key == KeyCode::None) return true;
            if (e.type == SDL_KEYDOWN) queue_.KeyDown(key);
            else queue_.KeyUp(key);
            return true;
        }
        case SDL_WINDOWEVENT:
            // A release made while another window has the focus may not arrive here, so everything
            // held is let go now. Other window events are reported as not handled.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                queue_.ReleaseAll();
                return true;
            }
            return false;
        default: return false;
    }
}

// Scancodes stand for physical positions, not for what the layout prints, which is how KeyCode
// counts keys too.
KeyCode SdlInputSource::KeyFromScancode(int scancode) {
    const auto sc = static_cast<SDL_Scancode>(scancode);
    // This and the next three ranges need the keys to be consecutive in KeyCode, in SDL's order.
    // For SDL_SCANCODE_D the offset is 3, and A + 3 is KeyCode::D.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
    // Zero is left to the switch: SDL puts it after 9, KeyCode before 1. The keypad digits differ
    // in the same way.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (sc - SDL_SCANCODE_KP_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_KP_0: return KeyCode::Keypad0;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_RETURN: return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_DELETE: return KeyCode::Delete;
        case SDL_SCANCODE_INSERT: return KeyCode::Insert;
        case SDL_SCANCODE_HOME: return KeyCode::Home;
        case SDL_SCANCODE_END: return KeyCode::End;
        case SDL_SCANCODE_PAGEUP: return KeyCode::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return KeyCode::PageDown;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        case SDL_SCANCODE_GRAVE: return KeyCode::BackQuote;
        case SDL_SCANCODE_MINUS: return KeyCode::Minus;
        case SDL_SCANCODE_EQUALS: return KeyCode::Equals;
        case SDL_SCANCODE_LEFTBRACKET: return KeyCode::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return KeyCode::RightBracket;
        case SDL_SCANCODE_BACKSLASH: return KeyCode::Backslash;
        case SDL_SCANCODE_SEMICOLON: return KeyCode::Semicolon;
        case SDL_SCANCODE_APOSTROPHE: return KeyCode::Quote;
        case SDL_SCANCODE_COMMA: return KeyCode::Comma;
        case SDL_SCANCODE_PERIOD: return KeyCode::Period;
        case SDL_SCANCODE_SLASH: return KeyCode::Slash;
        case SDL_SCANCODE_KP_PERIOD: return KeyCode::KeypadPeriod;
        case SDL_SCANCODE_KP_DIVIDE: return KeyCode::KeypadDivide;
        case SDL_SCANCODE_KP_MULTIPLY: return KeyCode::KeypadMultiply;
        case SDL_SCANCODE_KP_MINUS: return KeyCode::KeypadMinus;
        case SDL_SCANCODE_KP_PLUS: return KeyCode::KeypadPlus;
        case SDL_SCANCODE_KP_ENTER: return KeyCode::KeypadEnter;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        case SDL_SCANCODE_CAPSLOCK: return KeyCode::CapsLock;
        // A key without a code, such as F13, becomes None, and HandleEvent then drops it without
        // queuing anything.
        default: return KeyCode::None;
    }
}

}  // namespace platform::input
