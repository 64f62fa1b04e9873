#pragma once
// Rich-text tags of labels and their layout on lines, shared by every GUI implementation so
// that measuring and drawing agree.
//
// Tags: <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name> (also quoted values), </color>,
// <b>, </b>, <i>, </i> (bold and italic are accepted and not rendered). Anything else that
// looks like a tag, and a closing tag without its opening tag, is plain text.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/gui.h"

namespace platform::gui {

struct TextRun {
    std::string text;
    Color color;
};

// Splits the text into runs of one colour; `base` is the colour outside any tag.
std::vector<TextRun> ParseRichText(std::string_view text, Color base);
// The text without its tags.
std::string StripRichText(std::string_view text);
// "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "grey", ...).
std::optional<Color> ParseColorValue(std::string_view value);

// Number of code points of UTF-8 text (an invalid byte counts as one).
std::size_t CountCodePoints(std::string_view utf8);
// Decodes the code point at `pos` and advances `pos`; invalid bytes give U+FFFD.
char32_t DecodeUtf8(std::string_view utf8, std::size_t& pos);
void AppendUtf8(std::string& out, char32_t codePoint);

struct PlacedRun {
    std::string text;
    Color color;
    float x = 0.0f;  // from the left edge of the text area
    float y = 0.0f;  // top of its line from the top of the text area
    float width = 0.0f;
};

struct TextLayout {
    std::vector<PlacedRun> runs;
    std::vector<float> lineWidths;
    float width = 0.0f;   // the widest line
    float height = 0.0f;  // lines * lineHeight (at least one line)
};

// Lays the runs out on lines: breaks at line feeds and, when wrapWidth > 0, before a word
// that does not fit (a word longer than the width is broken between characters).
// `measure` gives the width of plain text on one line.
TextLayout LayoutText(const std::vector<TextRun>& runs, float wrapWidth, float lineHeight,
                      const std::function<float(std::string_view)>& measure);

}  // namespace platform::gui
