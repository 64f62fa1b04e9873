/*
 * Checks how Dbg turns a text into a coloured engine log line. A table of calls is run one at a
 * time, each under its own LogRecorder, and the recorded text and log type are compared with the
 * row. Dbg::Wrap is then called directly for colours with channels out of range and for a packed
 * number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "core/debug/dbg.h"
#include "tests/core/core_harness.h"

namespace {

using platform::log::LogType;

TEST(CoreDbg, EachMethodWrapsItsTextInItsColourAtItsLevel) {
    struct Case {
        std::function<void(std::string_view)> log;
        const char* expected;
        LogType type;
    };
    const Case cases[] = {
        {[](std::string_view m) { Dbg::Log(m); }, "<color=#FFFFFF>abc</color>", LogType::Log},
        {[](std::string_view m) { Dbg::LogYellow(m); }, "<color=#FFEB04>abc</color>", LogType::Log},
        {[](std::string_view m) { Dbg::LogGreen(m); }, "<color=#00FF00>abc</color>", LogType::Log},
        {[](std::string_view m) { Dbg::LogCyan(m); }, "<color=#00FFFF>abc</color>", LogType::Log},
        {[](std::string_view m) { Dbg::LogMagenta(m); }, "<color=#FF00FF>abc</color>", LogType::Log},
        {[](std::string_view m) { Dbg::LogWarning(m); }, "<color=#FFEB04>abc</color>", LogType::Warning},
        {[](std::string_view m) { Dbg::LogError(m); }, "<color=#FF0000>abc</color>", LogType::Error},
        {[](std::string_view m) {
             // A channel is scaled by 255 and rounded: 0.5 gives 127.5, written as 80 hex. The
             // alpha of 0 leaves no trace in the tag.
             Dbg::Log(m, DbgColor{0.0f, 0.5f, 1.0f, 0.0f});
         },
         "<color=#0080FF>abc</color>", LogType::Log},
        {[](std::string_view m) {
             Dbg::LogWarning(m, DbgColor{1, 0, 0, 1});
         },
         "<color=#FF0000>abc</color>", LogType::Warning},
        {[](std::string_view m) {
             Dbg::LogError(m, DbgColor{0.2f, 0.2f, 0.2f, 1});
         },
         "<color=#333333>abc</color>", LogType::Error},
    };
    for (const auto& c : cases) {
        core_test::LogRecorder log;
        c.log("abc");
        ASSERT_EQ(log.lines().size(), 1u) << c.expected;
        EXPECT_EQ(log.lines()[0].text, c.expected);
        EXPECT_EQ(log.lines()[0].type, c.type) << c.expected;
    }
}

TEST(CoreDbg, ColourChannelsOutsideTheRangeAreClamped) {
    // 2.0 is cut to FF, while -1.0 and a NaN both end at 00.
    EXPECT_EQ(Dbg::Wrap("x", DbgColor{2.0f, -1.0f, std::nanf(""), 1}), "<color=#FF0000>x</color>");
    // An empty text still gets its tags, and a packed colour keeps its leading zeros.
    EXPECT_EQ(Dbg::Wrap("", 0x0A0B0Cu), "<color=#0A0B0C></color>");
}

}  // namespace
