/*
 * Translates key codes to script names and back through a single table indexed by the code's
 * value, so both directions share the same spelling.
 */
#include "platform/input/key_code.h"

#include <array>

namespace platform::input {
namespace {

// Index = KeyCode value.
constexpr std::array<std::string_view, kKeyCodeCount> kNames = {
    "none",
    "backspace",
    "tab",
    "return",
    "escape",
    "space",
    "delete",
    "insert",
    "home",
    "end",
    "pageup",
    "pagedown",
    "up",
    "down",
    "left",
    "right",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "backquote",
    "minus",
    "equals",
    "leftbracket",
    "rightbracket",
    "backslash",
    "semicolon",
    "quote",
    "comma",
    "period",
    "slash",
    "keypad0",
    "keypad1",
    "keypad2",
    "keypad3",
    "keypad4",
    "keypad5",
    "keypad6",
    "keypad7",
    "keypad8",
    "keypad9",
    "keypad-period",
    "keypad-divide",
    "keypad-multiply",
    "keypad-minus",
    "keypad-plus",
    "keypad-enter",
    "f1",
    "f2",
    "f3",
    "f4",
    "f5",
    "f6",
    "f7",
    "f8",
    "f9",
    "f10",
    "f11",
    "f12",
    "left-shift",
    "right-shift",
    "left-control",
    "right-control",
    "left-alt",
    "right-alt",
    "capslock",
};

// Too many names do not compile, but too few would leave empty views at the end; this catches
// them. The order in between is not checked, so a new key must take the same place in the enum and
// in the table.
static_assert(kNames.back() == "capslock", "one name per key code");

}  // namespace

// The view points at a string literal and stays valid for the whole run. Values outside the table,
// Count included, give "none".
std::string_view KeyName(KeyCode key) {
    const int i = static_cast<int>(key);
    if (i < 0 || i >= kKeyCodeCount) return "none";
    return kNames[static_cast<std::size_t>(i)];
}

std::optional<KeyCode> KeyFromName(std::string_view name) {
    // Starts at 1 so that the word "none" is unknown and no script can press KeyCode::None.
    for (int i = 1; i < kKeyCodeCount; ++i)
        if (kNames[static_cast<std::size_t>(i)] == name) return static_cast<KeyCode>(i);
    return std::nullopt;
}

}  // namespace platform::input
