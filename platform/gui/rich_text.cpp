/*
 * Turns tagged UTF-8 text into coloured runs and places those runs on lines of a limited width.
 * ParseRichText walks the text once, asks ReadTag at each '<' and keeps whatever is not a valid
 * tag as plain characters; LayoutText then cuts the runs into words and blanks and moves a pen
 * across and down. Widths come from the caller's measure function, so the layout knows nothing of
 * fonts. Nothing here keeps state between calls.
 */
#include "platform/gui/rich_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace platform::gui {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct NamedColor {
    std::string_view name;
    std::uint32_t rgb;
};

// Names are matched without regard to case. The array size is written out, so a further colour
// needs the 23 raised too.
constexpr std::array<NamedColor, 23> kNamedColors{{
    {"aqua", 0x00FFFF},      {"black", 0x000000},   {"blue", 0x0000FF},    {"brown", 0xA52A2A},  {"cyan", 0x00FFFF},
    {"darkblue", 0x0000A0},  {"fuchsia", 0xFF00FF}, {"green", 0x008000},   {"grey", 0x808080},   {"gray", 0x808080},
    {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},    {"magenta", 0xFF00FF}, {"maroon", 0x800000}, {"navy", 0x000080},
    {"olive", 0x808000},     {"orange", 0xFFA500},  {"purple", 0x800080},  {"red", 0xFF0000},    {"silver", 0xC0C0C0},
    {"teal", 0x008080},      {"white", 0xFFFFFF},   {"yellow", 0xFFFF00},
}};

Color FromRgb(std::uint32_t rgb, float alpha = 1.0f) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

// The casts matter: std::tolower is undefined for negative values other than EOF, which bytes
// above 0x7F become where char is signed.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

enum class TagKind { None, ColorOpen, ColorClose, StyleOpen, StyleClose };

// length counts both angle brackets and can be set even when kind is None, so check kind before
// using length to skip.
struct Tag {
    TagKind kind = TagKind::None;
    Color color;
    std::size_t length = 0;
    char styleLetter = 0;
};

// Reads a tag at `pos` (text[pos] == '<').
Tag ReadTag(std::string_view text, std::size_t pos) {
    Tag tag;
    // Takes the nearest '>' whatever lies between. In "1 < 2 > 0" the body is " 2 ", which is no
    // tag, and the text stays as it is.
    const std::size_t end = text.find('>', pos);
    if (end == std::string_view::npos) return tag;
    const std::string_view body = text.substr(pos + 1, end - pos - 1);
    tag.length = end - pos + 1;
    if (body == "/color") {
        tag.kind = TagKind::ColorClose;
        return tag;
    }
    if (body == "b" || body == "i") {
        tag.kind = TagKind::StyleOpen;
        tag.styleLetter = body[0];
        return tag;
    }
    if (body == "/b" || body == "/i") {
        tag.kind = TagKind::StyleClose;
        tag.styleLetter = body[1];
        return tag;
    }
    constexpr std::string_view kColorPrefix = "color=";
    if (body.substr(0, kColorPrefix.size()) == kColorPrefix) {
        std::string_view value = body.substr(kColorPrefix.size());
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (auto c = ParseColorValue(value)) {
            tag.kind = TagKind::ColorOpen;
            tag.color = *c;
            return tag;
        }
    }
    tag.kind = TagKind::None;
    return tag;
}

}  // namespace

// The '#' form needs exactly six or eight digits; eight fill the 32 bits of v, so nothing is
// shifted out. Without '#' the value must be a name from the table, and an empty value matches
// none.
std::optional<Color> ParseColorValue(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        std::uint32_t v = 0;
        for (char c : hex) {
            const int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        if (hex.size() == 6) return FromRgb(v);
        // The last two digits are alpha: #FF000080 splits into v >> 8 = 0xFF0000, red, and 0x80 /
        // 255, about 0.5.
        return FromRgb(v >> 8, (v & 0xFF) / 255.0f);
    }
    for (const auto& named : kNamedColors)
        if (EqualsIgnoreCase(named.name, value)) return FromRgb(named.rgb);
    return std::nullopt;
}

// Collects characters in current until a colour tag, then flushes them as a run. Colours nest: "a"
// in red, "b" in blue inside it and "c" after the blue closes give red, blue, red. Empty text
// gives no runs.
std::vector<TextRun> ParseRichText(std::string_view text, Color base) {
    std::vector<TextRun> runs;
    std::vector<Color> stack;
    std::vector<char> styles;
    std::string current;
    auto currentColor = [&] { return stack.empty() ? base : stack.back(); };
    // Reads the colour from the top of the stack, so it has to run before a push or pop; otherwise
    // the collected text would take the wrong colour. Neighbours of equal colour are joined into
    // one run.
    auto flush = [&] {
        if (current.empty()) return;
        if (!runs.empty() && runs.back().color == currentColor()) runs.back().text += current;
        else runs.push_back({std::move(current), currentColor()});
        current.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const Tag tag = ReadTag(text, i);
            bool taken = false;
            switch (tag.kind) {
                case TagKind::ColorOpen:
                    flush();
                    stack.push_back(tag.color);
                    taken = true;
                    break;
                case TagKind::ColorClose:
                    if (!stack.empty()) {
                        flush();
                        stack.pop_back();
                        taken = true;
                    }
                    break;
                case TagKind::StyleOpen:
                    styles.push_back(tag.styleLetter);
                    taken = true;
                    break;
                case TagKind::StyleClose:
                    // Only the innermost open style can be closed: after b and then i, a closing b
                    // is kept as text. Colours have their own stack, so styles and colours may
                    // overlap.
                    if (!styles.empty() && styles.back() == tag.styleLetter) {
                        styles.pop_back();
                        taken = true;
                    }
                    break;
                case TagKind::None: break;
            }
            if (taken) {
                i += tag.length;
                continue;
            }
        }
        // Of a tag that was not taken only the '<' is copied here; the scan resumes right behind
        // it, so a valid tag further on is still found.
        current.push_back(text[i]);
        ++i;
    }
    flush();
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    for (const auto& run : ParseRichText(text, Color{})) out += run.text;
    return out;
}

// pos must be below s.size(). Each call moves pos by at least one byte, which lets the loops over
// a string end. A broken or cut-off sequence uses up just its first byte: E2 82 at the end of a
// string gives U+FFFD twice.
char32_t DecodeUtf8(std::string_view s, std::size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    auto cont = [&](std::size_t k) -> int {
        if (pos + k >= s.size()) return -1;
        const auto b = static_cast<unsigned char>(s[pos + k]);
        return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
    };
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int need = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        need = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        need = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        need = 3;
        cp = b0 & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    for (int k = 1; k <= need; ++k) {
        const int c = cont(static_cast<std::size_t>(k));
        if (c < 0) {
            ++pos;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        cp = (cp << 6) | static_cast<char32_t>(c);
    }
    pos += static_cast<std::size_t>(need) + 1;
    return cp;
}

std::size_t CountCodePoints(std::string_view utf8) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        DecodeUtf8(utf8, pos);
        ++n;
    }
    return n;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

namespace {

// Pieces of one run: a word (with the blanks after it), or a line feed.
struct Piece {
    std::string_view word;    // without the trailing blanks
    std::string_view blanks;  // the blanks after it
    bool lineFeed = false;
};

// Each round takes a word, possibly empty, and the blanks after it, so it consumes at least one
// character. "ab  c" gives "ab" with two blanks, then "c" with none. Tabs do not separate words.
// The views point into text, which must outlive them.
std::vector<Piece> SplitPieces(std::string_view text) {
    std::vector<Piece> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            out.push_back({{}, {}, true});
            ++i;
            continue;
        }
        std::size_t w = i;
        while (w < text.size() && text[w] != ' ' && text[w] != '\n') ++w;
        std::size_t b = w;
        while (b < text.size() && text[b] == ' ') ++b;
        out.push_back({text.substr(i, w - i), text.substr(w, b - w), false});
        i = b;
    }
    return out;
}

}  // namespace

// The pen stands at x on the current line. With a width of 5 and characters 1 wide, "abc de" puts
// "abc" and its blank at 0 to 4; then 4 + 2 exceeds 5 and "de" opens the next line.
TextLayout LayoutText(const std::vector<TextRun>& runs, float wrapWidth, float lineHeight,
                      const std::function<float(std::string_view)>& measure) {
    TextLayout layout;
    float x = 0.0f;
    int line = 0;
    auto newLine = [&] {
        layout.lineWidths.push_back(x);
        x = 0.0f;
        ++line;
    };
    auto place = [&](std::string_view text, const Color& color, float width) {
        if (text.empty()) return;
        PlacedRun* last = layout.runs.empty() ? nullptr : &layout.runs.back();
        const float y = static_cast<float>(line) * lineHeight;
        // Extends the previous run only on the same line, in the same colour and where it ends
        // exactly at x. If rounding makes the sum differ, the text becomes a run of its own at the
        // same place.
        if (last && last->y == y && last->color == color && last->x + last->width == x) {
            last->text.append(text);
            last->width += width;
        } else {
            layout.runs.push_back({std::string(text), color, x, y, width});
        }
        x += width;
    };
    const bool wrap = wrapWidth > 0.0f;
    for (const auto& run : runs) {
        for (const Piece& piece : SplitPieces(run.text)) {
            if (piece.lineFeed) {
                newLine();
                continue;
            }
            float wordWidth = measure(piece.word);
            if (wrap && x > 0.0f && x + wordWidth > wrapWidth) newLine();
            if (wrap && wordWidth > wrapWidth) {
                // Break the long word between characters.
                std::size_t pos = 0;
                std::string chunk;
                float chunkWidth = 0.0f;
                while (pos < piece.word.size()) {
                    std::size_t next = pos;
                    DecodeUtf8(piece.word, next);
                    const std::string_view ch = piece.word.substr(pos, next - pos);
                    const float chWidth = measure(ch);
                    // A line takes at least one character, even one wider than wrapWidth; without
                    // the second test an empty line would come before it. With a width of 3,
                    // "abcdefg" becomes "abc", "def" and "g".
                    if (x + chunkWidth + chWidth > wrapWidth && (x > 0.0f || !chunk.empty())) {
                        place(chunk, run.color, chunkWidth);
                        chunk.clear();
                        chunkWidth = 0.0f;
                        newLine();
                    }
                    chunk.append(ch);
                    chunkWidth += chWidth;
                    pos = next;
                }
                place(chunk, run.color, chunkWidth);
            } else {
                place(piece.word, run.color, wordWidth);
            }
            if (!piece.blanks.empty()) {
                const float blanksWidth = measure(piece.blanks);
                // Blanks at the end of a wrapped line take no room.
                if (!(wrap && x + blanksWidth > wrapWidth)) place(piece.blanks, run.color, blanksWidth);
            }
        }
    }
    // Records the last line, which no newLine call has closed. It also keeps lineWidths from being
    // empty, as max_element below requires, and gives empty text the height of one line.
    layout.lineWidths.push_back(x);
    layout.width = *std::max_element(layout.lineWidths.begin(), layout.lineWidths.end());
    layout.height = static_cast<float>(layout.lineWidths.size()) * lineHeight;
    return layout;
}

}  // namespace platform::gui
