#pragma once
// Keyboard keys by their position on a US layout: Alpha1 is the top-row digit 1 whatever
// the layout prints on it, Keypad1 the number pad's.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::input {

enum class KeyCode : std::int32_t {
    None = 0,
    Backspace, Tab, Return, Escape, Space, Delete, Insert, Home, End, PageUp, PageDown,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    BackQuote, Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, Comma,
    Period, Slash,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPeriod, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, CapsLock,
    Count  // number of key codes; not a key
};

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

// The short lower-case name used by input scripts and messages: "1", "a", "backquote",
// "return", "keypad-enter", "up", "f1", "left-shift"... ("none" for None).
std::string_view KeyName(KeyCode key);
// The key of a name as KeyName writes it (exact, lower case); nullopt when unknown.
std::optional<KeyCode> KeyFromName(std::string_view name);

}  // namespace platform::input
