#pragma once
// Input scripts for headless runs and tests: one event a line,
//
//   <frame> <event> <args>        # a comment runs to the end of the line
//
//   12 touch-began 400 300        pointer/touch 0 goes down at (400, 300) pixels, y up
//   13 touch-moved 420 180
//   14 touch-ended 420 100
//   20 key 1                      a key press (names as KeyName: 1, 2, 3, backquote...)
//   30 click ButtonStart          pointer down and up on the UI element of that object
//
// Frames count from 1 and must not go down from one line to the next; events of one frame
// are delivered in line order at the start of that frame. The object name of `click` is
// the rest of the line (it may hold blanks). Parsing is strict: any problem throws
// InputScriptError with "file:line: problem".

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/input/key_code.h"

namespace platform::input {

class InputScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ScriptEventKind { TouchBegan, TouchMoved, TouchEnded, Key, Click };

const char* ToString(ScriptEventKind kind);  // "touch-began", ...

struct ScriptEvent {
    std::int64_t frame = 0;
    ScriptEventKind kind = ScriptEventKind::TouchBegan;
    glm::vec2 position{0.0f, 0.0f};  // touch events
    KeyCode key = KeyCode::None;     // key
    std::string object;              // click
    int line = 0;                    // 1-based source line, for messages
};

struct InputScript {
    std::string fileName;             // as given, for messages
    std::vector<ScriptEvent> events;  // in file order (frames non-decreasing)

    // The last frame that holds an event (0 for an empty script).
    std::int64_t lastFrame() const { return events.empty() ? 0 : events.back().frame; }
    // "file:line"
    std::string Where(const ScriptEvent& event) const;
};

// `fileName` only names the text in messages.
InputScript ParseInputScript(std::string_view text, std::string fileName);
// Reads and parses a file; a file that cannot be read throws InputScriptError too, with
// the reason ("file: cannot read the input script: it is a directory", "... permission
// denied", "... no such file").
InputScript LoadInputScript(const std::filesystem::path& path);

}  // namespace platform::input
