/*
 * Checks the way from tagged text to placed lines: parsing cuts a string into runs of one colour,
 * stripping keeps just the visible text, and layout arranges runs into lines. Layout measures text
 * through a function passed in, and the one used here gives ten units per code point, so each
 * expected width is a character count times ten. Colour values and UTF-8 coding are also tested by
 * themselves, since parsing and measuring build on them.
 */
#include "platform/gui/rich_text.h"

#include <gtest/gtest.h>

namespace platform::gui {
namespace {

const Color kWhite{1, 1, 1, 1};

TEST(RichText, SplitsColourTagsIntoRuns) {
    const auto runs = ParseRichText("<color=#FF0000>[ERR]: </color>boom", kWhite);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "[ERR]: ");
    EXPECT_EQ(runs[0].color, (Color{1, 0, 0, 1}));
    // Text outside any tag takes the base colour passed to the parser.
    EXPECT_EQ(runs[1].text, "boom");
    EXPECT_EQ(runs[1].color, kWhite);
}

TEST(RichText, NestedTagsRestoreTheOuterColour) {
    // A debug-log line inside the console's own prefix tag.
    const auto runs = ParseRichText("<color=#FFFFFF>[LOG]: <color=#00FF00>ok</color> done</color>", Color{0, 0, 0, 1});
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "[LOG]: ");
    EXPECT_EQ(runs[1].color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(runs[2].text, " done");
    // The base colour is black here, so white proves that closing the inner tag returns to the
    // enclosing one and not to the base.
    EXPECT_EQ(runs[2].color, kWhite);
}

TEST(RichText, UnknownAndUnbalancedTagsStayText) {
    struct Case {
        const char* text;
        const char* plain;
    };
    const Case cases[] = {
        {"a</color>b", "a</color>b"},
        {"<color=nope>x</color>", "<color=nope>x</color>"},
        {"<size=20>x", "<size=20>x"},
        {"1 < 2", "1 < 2"},
        {"<b>bold</b> <i>it</i>", "bold it"},
        {"<color=red>r</color><color=\"blue\">b</color>", "rb"},
        {"<color=#FF000080>half</color>", "half"},
    };
    // A tag vanishes only when it is known and its value can be read. With a bad colour both the
    // opening and the closing tag stay, and so does a closing tag that nothing opened.
    for (const auto& c : cases) EXPECT_EQ(StripRichText(c.text), c.plain) << c.text;
}

TEST(RichText, ColourValues) {
    EXPECT_EQ(ParseColorValue("#00FF00"), (Color{0, 1, 0, 1}));
    EXPECT_EQ(ParseColorValue("red"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(ParseColorValue("RED"), (Color{1, 0, 0, 1}));
    // The last two of eight digits are alpha, so this is a valid colour that is fully transparent,
    // not a failed parse.
    ASSERT_TRUE(ParseColorValue("#FFFFFF00").has_value());
    EXPECT_EQ(ParseColorValue("#FFFFFF00")->a, 0.0f);
    // Only six or eight digits are shown to work; the three-digit short form is refused.
    EXPECT_FALSE(ParseColorValue("#FFF").has_value());
    EXPECT_FALSE(ParseColorValue("#GG0000").has_value());
}

TEST(RichText, Utf8CodePoints) {
    EXPECT_EQ(CountCodePoints("Созданны"), 8u);
    // The literal is split because a hex escape takes in all hex digits that follow, and "b" is
    // one.
    EXPECT_EQ(CountCodePoints("a\xFF"
                              "b"),
              3u);  // an invalid byte counts as one
    std::string out;
    AppendUtf8(out, U'Ж');
    AppendUtf8(out, U'€');
    AppendUtf8(out, U'😀');
    std::size_t pos = 0;
    EXPECT_EQ(DecodeUtf8(out, pos), U'Ж');
    EXPECT_EQ(DecodeUtf8(out, pos), U'€');
    EXPECT_EQ(DecodeUtf8(out, pos), U'😀');
    // The characters take 2, 3 and 4 bytes, so `pos` has advanced by 9 and stands at the end.
    EXPECT_EQ(pos, out.size());
}

float TenPerCodePoint(std::string_view s) { return 10.0f * static_cast<float>(CountCodePoints(s)); }

TEST(TextLayout, WrapsBeforeAWordThatDoesNotFit) {
    // "aaa bbb" needs 70 of the 75 units; with " ccc" it would need 110, so the last word moves
    // down.
    const auto layout = LayoutText({{"aaa bbb ccc", kWhite}}, 75.0f, 20.0f, TenPerCodePoint);
    ASSERT_EQ(layout.lineWidths.size(), 2u);
    EXPECT_FLOAT_EQ(layout.height, 40.0f);
    EXPECT_FLOAT_EQ(layout.lineWidths[0], 70.0f);  // "aaa bbb" (the blank after it takes no room)
    EXPECT_FLOAT_EQ(layout.lineWidths[1], 30.0f);
}

TEST(TextLayout, BreaksLongWordsAndLineFeeds) {
    const auto layout = LayoutText({{"abcdefgh\nxy", kWhite}}, 35.0f, 10.0f, TenPerCodePoint);
    // "abc" "def" "gh" then "xy".
    ASSERT_EQ(layout.lineWidths.size(), 4u);
    // Three letters of 10 fit into 35, a fourth does not, so the long word is cut every three
    // letters.
    EXPECT_FLOAT_EQ(layout.lineWidths[0], 30.0f);
    EXPECT_FLOAT_EQ(layout.lineWidths[2], 20.0f);
    // The overall width is that of the widest line, not the limit of 35.
    EXPECT_FLOAT_EQ(layout.width, 30.0f);
}

TEST(TextLayout, WithoutWrapOnlyLineFeedsBreak) {
    // A wrap width of 0 turns wrapping off.
    const auto layout = LayoutText({{"one two\n", kWhite}}, 0.0f, 10.0f, TenPerCodePoint);
    EXPECT_EQ(layout.lineWidths.size(), 2u);  // a trailing line feed opens an empty line
    EXPECT_FLOAT_EQ(layout.width, 70.0f);
    const auto empty = LayoutText({}, 0.0f, 10.0f, TenPerCodePoint);
    // Even without any runs the layout is one line high.
    EXPECT_FLOAT_EQ(empty.height, 10.0f);
}

TEST(TextLayout, RunsKeepTheirColoursAndPositions) {
    const auto runs = ParseRichText("<color=red>ab</color>cd", kWhite);
    const auto layout = LayoutText(runs, 0.0f, 10.0f, TenPerCodePoint);
    ASSERT_EQ(layout.runs.size(), 2u);
    // The second run starts where "ab" ends, at 2 * 10, on the same line.
    EXPECT_FLOAT_EQ(layout.runs[1].x, 20.0f);
    EXPECT_EQ(layout.runs[0].color, (Color{1, 0, 0, 1}));
}

}  // namespace
}  // namespace platform::gui
