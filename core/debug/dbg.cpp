/*
 * Wraps messages in a colour tag and passes them to the engine log with a severity. The logging
 * methods differ only in severity and colour and all go through write, which builds the line in a
 * reused buffer. Wrap returns the same tagged text as a string without logging it.
 */
#include "core/debug/dbg.h"

#include <cmath>
#include <deque>
#include <string>

#include "platform/log/engine_log.h"

namespace {

using platform::log::EngineLog;
using platform::log::LogType;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kYellow = 0xFFEB04;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kCyan = 0x00FFFF;
constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr std::uint32_t kRed = 0xFF0000;

// Clamps to 0..1 and rounds to the nearest step: 0.5 gives 127.5, which becomes 128. The negated
// comparison is deliberate in form, as NaN fails every comparison and so ends up as 0.
std::uint32_t channel(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    return static_cast<std::uint32_t>(std::lround(v * 255.0f));
}

// Packs red highest: (1, 0.5, 0) becomes 255, 128, 0 and so 0xFF8000.
std::uint32_t toRgb(DbgColor c) { return (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b); }

// Clears out before reading the message, so the message must not be a view into out.
void wrapInto(std::string& out, std::string_view message, std::uint32_t rgb) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.clear();
    // The tags add 23 characters: 8 for the opening text, 6 digits, 1 bracket and 8 for the
    // closing tag.
    out.reserve(message.size() + 23);
    out += "<color=#";
    // Takes four bits at a time from the top, which keeps leading zeros: 0x00FF00 gives 00FF00.
    for (int shift = 20; shift >= 0; shift -= 4) out += kHex[(rgb >> shift) & 0xF];
    out += '>';
    out += message;
    out += "</color>";
}

void write(LogType type, std::string_view message, std::uint32_t rgb) {
    // One kept line per nesting level (a log handler may log): a line in play allocates
    // nothing here once the buffers have grown.
    static std::deque<std::string> lines;  // stable while a nested line is added
    static std::size_t depth = 0;
    if (lines.size() <= depth) lines.resize(depth + 1);
    std::string& line = lines[depth];
    wrapInto(line, message, rgb);
    // Raised before the write so that a handler which logs gets the next buffer: the outer line
    // stays in lines[0] while the nested one is built in lines[1].
    ++depth;
    try {
        EngineLog::Write(type, line);
    } catch (...) {
        // Without this, each throwing write would leave its level occupied and later lines would
        // use ever deeper buffers.
        --depth;
        throw;
    }
    --depth;
}

}  // namespace

std::string Dbg::Wrap(std::string_view message, std::uint32_t rgb) {
    std::string out;
    wrapInto(out, message, rgb);
    return out;
}

std::string Dbg::Wrap(std::string_view message, DbgColor style) { return Wrap(message, toRgb(style)); }

void Dbg::Log(std::string_view message) { write(LogType::Log, message, kWhite); }
void Dbg::LogYellow(std::string_view message) { write(LogType::Log, message, kYellow); }
void Dbg::LogGreen(std::string_view message) { write(LogType::Log, message, kGreen); }
void Dbg::LogCyan(std::string_view message) { write(LogType::Log, message, kCyan); }
void Dbg::LogMagenta(std::string_view message) { write(LogType::Log, message, kMagenta); }
void Dbg::LogWarning(std::string_view message) { write(LogType::Warning, message, kYellow); }
void Dbg::LogError(std::string_view message) { write(LogType::Error, message, kRed); }

// The style changes only the colour; the severity still comes from the method called.
void Dbg::Log(std::string_view message, DbgColor style) { write(LogType::Log, message, toRgb(style)); }
void Dbg::LogWarning(std::string_view message, DbgColor style) { write(LogType::Warning, message, toRgb(style)); }
void Dbg::LogError(std::string_view message, DbgColor style) { write(LogType::Error, message, toRgb(style)); }
