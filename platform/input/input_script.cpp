/*
 * Turns the text of an input script into a list of events, one line at a time. Each line loses its
 * comment and outer blanks, is split into words, checked and appended; the first problem throws,
 * so a caller gets a whole script or none. Two things carry over between lines: the last event's
 * frame, which must not fall, and whether a touch is down, which decides the touch events that may
 * follow. Loading from a file reads the text and runs the same parser.
 */
#include "platform/input/input_script.h"

#include <charconv>
#include <cmath>

#include "platform/files/read_file.h"

namespace platform::input {
namespace {

// The words are views into `s` and live only as long as its text. A run of blanks separates like a
// single one, so no word is empty.
std::vector<std::string_view> splitBlanks(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// '\r' is dropped at the back only: it is what a CRLF line keeps once it has been cut at '\n'.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A word of the script as a message shows it: control bytes are written as \xNN, so that
// the message stays whole and readable.
std::string quoted(std::string_view s) {
    static const char* kHex = "0123456789abcdef";
    std::string out = "\"";
    for (char c : s) {
        // Where char is signed, the bytes of a UTF-8 letter are negative and would pass the test
        // below 0x20; unsigned, they are copied as they are. A tab (9) becomes \x09.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xf];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

const char* ToString(ScriptEventKind kind) {
    switch (kind) {
        case ScriptEventKind::TouchBegan: return "touch-began";
        case ScriptEventKind::TouchMoved: return "touch-moved";
        case ScriptEventKind::TouchEnded: return "touch-ended";
        case ScriptEventKind::Key: return "key";
        case ScriptEventKind::Click: return "click";
    }
    return "?";
}

std::string InputScript::Where(const ScriptEvent& event) const { return fileName + ":" + std::to_string(event.line); }

InputScript ParseInputScript(std::string_view text, std::string fileName) {
    InputScript script;
    script.fileName = std::move(fileName);
    int lineNo = 0;
    int touchDownLine = 0;  // line of the touch-began still down, 0 when up
    int lastFrameLine = 0;
    std::size_t pos = 0;

    // Captures by reference, so the message names the line being read at the time of the call. It
    // does not return, and the code after each check relies on that.
    auto fail = [&](const std::string& problem) -> void {
        throw InputScriptError(script.fileName + ":" + std::to_string(lineNo) + ": " + problem);
    };

    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Looked for before the comment is cut off, so a NUL inside a comment fails too.
        if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos)
            fail("a NUL byte at column " + std::to_string(nul + 1) + " (an input script is text)");
        // Cuts at the first '#' wherever it stands, so the object name of a click cannot contain
        // one.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) {
            if (end == text.size()) break;
            continue;
        }

        const auto words = splitBlanks(line);
        ScriptEvent ev;
        ev.line = lineNo;

        // Frame: a whole number from 1, digits only.
        const std::string_view frameText = words[0];
        std::int64_t frame = 0;
        const auto [fp, fec] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), frame);
        // The end pointer catches trailing characters, as in "12a", and the error code catches
        // overflow. from_chars accepts a minus sign, so "-5" is refused here by its first
        // character. `frameText` has at least one character, because empty lines were skipped
        // above.
        if (fec != std::errc{} || fp != frameText.data() + frameText.size() || frameText[0] == '-' ||
            frameText[0] == '+')
            fail("frame " + quoted(frameText) + " is not a whole number");
        if (frame < 1) fail("frame " + std::string(frameText) + ": frames count from 1");
        // An equal frame passes, so several events can share one frame.
        if (!script.events.empty() && frame < script.events.back().frame)
            fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(script.events.back().frame) +
                 " (line " + std::to_string(lastFrameLine) + "); frames must not go down");
        ev.frame = frame;

        if (words.size() < 2) fail("missing event after frame " + std::to_string(frame));
        const std::string_view name = words[1];
        const std::size_t argc = words.size() - 2;

        // from_chars reads '.' as the decimal point whatever the locale. It also accepts "inf" and
        // "nan", hence the isfinite test, and it stops quietly at the first foreign character,
        // hence the pointer test that refuses "400px".
        auto number = [&](std::string_view word, const char* what) -> float {
            float v = 0;
            const auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
            if (ec != std::errc{} || p != word.data() + word.size() || !std::isfinite(v))
                fail(std::string(name) + ": " + what + " " + quoted(word) + " is not a number");
            return v;
        };

        if (name == "touch-began" || name == "touch-moved" || name == "touch-ended") {
            ev.kind = name == "touch-began"   ? ScriptEventKind::TouchBegan
                      : name == "touch-moved" ? ScriptEventKind::TouchMoved
                                              : ScriptEventKind::TouchEnded;
            if (argc != 2) fail(std::string(name) + " needs 2 arguments (X Y), got " + std::to_string(argc));
            // Braces evaluate from left to right, so when both words are bad the message is about
            // X.
            ev.position = {number(words[2], "X"), number(words[3], "Y")};
            if (ev.kind == ScriptEventKind::TouchBegan) {
                // Lines count from 1, so a nonzero value doubles as the "touch is down" flag.
                if (touchDownLine)
                    fail("touch-began while the touch begun on line " + std::to_string(touchDownLine) +
                         " is still down");
                touchDownLine = lineNo;
            } else {
                if (!touchDownLine) fail(std::string(name) + " without a touch down (no touch-began before it)");
                if (ev.kind == ScriptEventKind::TouchEnded) touchDownLine = 0;
            }
        } else if (name == "key") {
            ev.kind = ScriptEventKind::Key;
            if (argc != 1) fail("key needs 1 argument (NAME), got " + std::to_string(argc));
            const auto key = KeyFromName(words[2]);
            if (!key)
                fail("key: unknown key name " + quoted(words[2]) +
                     " (names are lower case: 1, 2, 3, backquote, a, return, escape, up, f1, ...)");
            ev.key = *key;
        } else if (name == "click") {
            ev.kind = ScriptEventKind::Click;
            if (argc == 0) fail("click needs the name of a scene object");
            // The rest of the line after the event word.
            const std::size_t at = line.find(name, frameText.size()) + name.size();
            // Cut from the line, not joined from the words, so blanks inside the name stay as
            // written: in "30 click Start  Button" `at` is 8 and both middle blanks survive.
            ev.object = std::string(trim(line.substr(at)));
        } else {
            fail("unknown event " + quoted(name) + " (expected touch-began, touch-moved, touch-ended, key or click)");
        }
        // Set only for lines that gave an event, so the message about a falling frame skips
        // comments and empty lines.
        lastFrameLine = lineNo;
        script.events.push_back(std::move(ev));
        if (end == text.size()) break;
    }
    return script;
}

InputScript LoadInputScript(const std::filesystem::path& path) {
    std::string text;
    // A failed read is rethrown as the parser's own error type, so one catch covers both.
    if (const files::ReadResult read = files::ReadFile(path, text); !read)
        throw InputScriptError(path.string() + ": cannot read the input script: " + read.reason);
    return ParseInputScript(text, path.string());
}

}  // namespace platform::input
