/*
 * Checks the text helpers with exact strings: colour tags, line break replacement and fixed-width
 * table lines. The last test creates a console and shows that the printing and registering helpers
 * reach it, even though its panel was not opened.
 */
#include "developer_console/console_utility.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/developer_console/console_test_support.h"

namespace developer_console::testing {
namespace {

TEST(ConsoleUtility, ToHexClampsAndRoundsHalfToEven) {
    struct Case {
        platform::gui::Color color;
        const char* hex;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, "<color=#FFFFFF>"},
        {{0, 0, 0, 0}, "<color=#000000>"},
        {{0.5f, 0.5f, 0.5f, 1}, "<color=#808080>"},  // 127.5 rounds to 128
        {{2, -1, 0.1f, 0.3f}, "<color=#FF001A>"},    // 25.5 rounds to 26; alpha is not written
        {{std::nanf(""), 0.2f, 0.8f, 1}, "<color=#0033CC>"},
    };
    // Channels are clamped to 0 to 1 first, so 2 gives FF and -1 gives 00; NaN also gives 00.
    for (const auto& c : cases) EXPECT_EQ(ConsoleUtility::ToHex(c.color), c.hex);
}

TEST(ConsoleUtility, WrapAndDeNewLine) {
    EXPECT_EQ(ConsoleUtility::WrapInColor("<color=#FF0000>", "x"), "<color=#FF0000>x</color>");
    std::string out;
    // The result counts characters, not bytes: 11 for the opening tag, 1 for the two-byte letter
    // and 8 for the closing tag.
    EXPECT_EQ(ConsoleUtility::WrapInColor("<color=red>", "Ж", out), 20);
    EXPECT_EQ(out, "<color=red>Ж</color>");
    EXPECT_EQ(ConsoleUtility::DeNewLine("a\nb\n"), "a | b | ");
}

TEST(ConsoleUtility, TableLines) {
    EXPECT_EQ(ConsoleUtility::TableRow({4, 4}, {"abcdef", "x"}), " | abcd | x    | ");
    // Cutting and padding also go by characters, so a Cyrillic letter is not split.
    EXPECT_EQ(ConsoleUtility::TableRow({2, 3, 1}, {"Жук", "", "zz"}), " | Жу |     | z | ");
    // Titles are centred and blanks replace the bars, so the line is as wide as a row: 3 + 6 + 3 +
    // 5 + 3 = 20.
    EXPECT_EQ(ConsoleUtility::TableTitles({6, 5}, {"ab", "abcdefg"}), "     ab     abcde   ");
}

TEST(ConsoleUtility, PrintGoesThroughTheConsole) {
    ConsoleScene s;
    s.Create();
    ConsoleUtility::Print(std::string("plain"));
    ConsoleUtility::Print(42);
    ConsoleUtility::PrintTableRow(3, "a", "b");
    int owner = 0;
    bool ran = false;
    ConsoleUtility::RegisterCommand("util.cmd", "from the helper", &owner, [&](const auto&) { ran = true; });
    Console::ExecuteLine("util.cmd");
    EXPECT_TRUE(ran);
    const auto rows = s.Rows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], "plain");
    EXPECT_EQ(rows[1], "42");
    EXPECT_EQ(rows[2], " | a   | b   | ");
}

}  // namespace
}  // namespace developer_console::testing
