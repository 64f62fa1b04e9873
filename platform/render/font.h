#pragma once
// Text for the desktop renderer: a TrueType font (DejaVu Sans, Latin and Cyrillic) whose
// glyphs are turned into signed-distance images on first use and packed into one
// single-channel atlas, so that one set of glyphs draws sharp at every size, on the screen
// and in the world. Everything here is plain memory; the renderer uploads the atlas when it
// changed.
//
// Label layout: rich-text colour tags ("<color=#RRGGBB>...</color>", see
// platform/gui/rich_text.h) split the text into coloured runs; lines break at line feeds and,
// with a wrap width, before a word that does not fit. Sizes are pixel heights (a font size
// of 40 gives lines 40 pixels apart plus the font's line gap).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace platform::render {

class SdfFont {
public:
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr float kBaseSize = 48.0f;  // the pixel height glyphs are rasterised at
    static constexpr int kPadding = 6;         // distance range around a glyph, base pixels
    static constexpr int kAtlasWidth = 1024;
    static constexpr int kMaxAtlasHeight = 4096;

    struct Glyph {
        // The glyph's image relative to the pen on the baseline, base pixels, y up.
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Its place in the atlas: u as a fraction of the width, v in rows from the first row
        // (the atlas grows downward as it fills, so rows stay where they are).
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float advance = 0;  // base pixels
        bool hasImage = false;
    };

    SdfFont();
    ~SdfFont();
    SdfFont(const SdfFont&) = delete;
    SdfFont& operator=(const SdfFont&) = delete;

    // Reads a font file; false with a message naming the file when it cannot be used.
    bool Load(const std::string& path, std::string& error);
    bool loaded() const { return font_ != nullptr; }

    // The glyph of a code point (made on first use). A code point the font lacks shows as
    // '?'; a full atlas leaves new glyphs without an image.
    const Glyph& GetGlyph(char32_t codePoint);

    // Font metrics, base pixels: ascent above and descent below the baseline (positive), and
    // the distance between lines.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineHeight() const { return ascent_ + descent_ + lineGap_; }

    // Width of one line of plain UTF-8 text at a pixel size.
    float MeasureLine(std::string_view utf8, float pixelSize);

    // The atlas: kAtlasWidth x atlasHeight() bytes, rows from v = 0. `revision` grows with
    // every change, so a renderer knows when to upload it again.
    const std::vector<std::uint8_t>& atlas() const { return atlas_; }
    int atlasHeight() const { return atlasHeight_; }
    std::uint64_t revision() const { return revision_; }
    bool atlasFull() const { return atlasFull_; }

    // Atlas values: 128 on a glyph's outline, one step more (less) per kDistanceStep base
    // pixels inside (outside) it.
    static constexpr int kOnEdge = 128;
    static constexpr float kDistanceStep = kPadding / 128.0f;

private:
    bool Rasterise(char32_t codePoint, Glyph& glyph);
    bool Place(int width, int height, int& x, int& y);

    struct Impl;
    std::unique_ptr<Impl> font_;
    std::vector<unsigned char> fileData_;
    float scale_ = 1.0f;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::vector<std::uint8_t> atlas_;
    int atlasHeight_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::uint64_t revision_ = 0;
    bool atlasFull_ = false;
};

// One glyph of a laid-out label, in pixels of the label's font size: position of its image
// relative to the label's top-left corner (y down), its atlas place (as Glyph) and colour.
struct GlyphQuad {
    glm::vec2 min, max;  // top-left and bottom-right corners
    glm::vec2 uvMin, uvMax;
    glm::vec4 color;
};

struct LabelLayout {
    std::vector<GlyphQuad> quads;
    std::vector<float> lineWidths;
    float width = 0.0f;   // widest line
    float height = 0.0f;  // lines x line height
    float lineHeight = 0.0f;
};

enum class HorizontalAlign { Left, Center, Right };

// Lays out a label: rich-text runs, lines, then each line aligned within the widest line
// (or within the wrap width when it is given). Clears `out` first.
void LayoutLabel(SdfFont& font, std::string_view text, const glm::vec4& baseColor, float pixelSize, float wrapWidth,
                 HorizontalAlign align, LabelLayout& out);

}  // namespace platform::render
