/*
 * Turns text into coloured quads: glyphs are rendered on demand as signed-distance images, packed
 * into one growing atlas and cached, then placed line by line. Load has to succeed before any
 * glyph has an image, and it empties the cache and the atlas. LayoutLabel measures and places text
 * through GetGlyph, which rasterises a missing glyph and finds it a spot in the atlas. Laying out
 * text can therefore change the atlas and raise the revision.
 */
#include "platform/render/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/gui/rich_text.h"

namespace platform::render {

struct SdfFont::Impl {
    stbtt_fontinfo info;
};

// Both are defined here, where Impl is complete, because unique_ptr needs the full type to delete
// it.
SdfFont::SdfFont() = default;
SdfFont::~SdfFont() = default;

// What can fail runs on local objects first, so a bad file leaves a font loaded earlier in place.
bool SdfFont::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the font file";
        return false;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto impl = std::make_unique<Impl>();
    const int offset = data.empty() ? -1 : stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, data.data(), offset)) {
        error = path + ": not a TrueType font";
        return false;
    }
    fileData_ = std::move(data);
    // stbtt keeps a pointer to the data it was initialised with: point it at our copy.
    stbtt_InitFont(&impl->info, fileData_.data(), offset);
    font_ = std::move(impl);
    // Scales font units so that ascent plus descent come to kBaseSize. The font gives its descent
    // as a negative number, hence the sign change below.
    scale_ = stbtt_ScaleForPixelHeight(&font_->info, kBaseSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font_->info, &ascent, &descent, &gap);
    ascent_ = static_cast<float>(ascent) * scale_;
    descent_ = static_cast<float>(-descent) * scale_;
    lineGap_ = static_cast<float>(gap) * scale_;
    glyphs_.clear();
    atlasHeight_ = 256;
    atlas_.assign(static_cast<std::size_t>(kAtlasWidth) * atlasHeight_, 0);
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    atlasFull_ = false;
    // Counted up rather than reset, so a renderer that holds the former font's atlas sees a
    // difference.
    ++revision_;
    return true;
}

const SdfFont::Glyph& SdfFont::GetGlyph(char32_t codePoint) {
    auto it = glyphs_.find(codePoint);
    if (it != glyphs_.end()) return it->second;
    Glyph glyph;
    if (font_) {
        // Leaving out '?' itself ends the recursion when the font lacks that too. The copy is
        // cached under the missing code point and shares the atlas image of '?'.
        if (codePoint != U'?' && stbtt_FindGlyphIndex(&font_->info, static_cast<int>(codePoint)) == 0) {
            const Glyph fallback = GetGlyph(U'?');
            return glyphs_.emplace(codePoint, fallback).first->second;
        }
        Rasterise(codePoint, glyph);
    }
    return glyphs_.emplace(codePoint, glyph).first->second;
}

bool SdfFont::Rasterise(char32_t codePoint, Glyph& glyph) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&font_->info, static_cast<int>(codePoint), &advance, &bearing);
    // Set before there is an image, so a space, or a glyph the atlas has no room for, still moves
    // the pen.
    glyph.advance = static_cast<float>(advance) * scale_;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // Values drop by 128 / 6, about 21.3, per pixel outside the outline, so they reach 0 just
    // where the padding ends.
    unsigned char* sdf =
        stbtt_GetCodepointSDF(&font_->info, scale_, static_cast<int>(codePoint), kPadding,
                              static_cast<unsigned char>(kOnEdge), 128.0f / kPadding, &w, &h, &xoff, &yoff);
    if (!sdf) return false;  // a blank
    int ax = 0, ay = 0;
    if (Place(w, h, ax, ay)) {
        for (int row = 0; row < h; ++row)
            std::copy_n(sdf + static_cast<std::size_t>(row) * w, w,
                        atlas_.begin() + static_cast<std::ptrdiff_t>((ay + row) * kAtlasWidth + ax));
        glyph.x0 = static_cast<float>(xoff);
        glyph.x1 = static_cast<float>(xoff + w);
        // stb counts y downward from the baseline, Glyph upward: yoff -40 with h 50 gives y1 = 40
        // and y0 = -10.
        glyph.y0 = static_cast<float>(-(yoff + h));
        glyph.y1 = static_cast<float>(-yoff);
        glyph.u0 = static_cast<float>(ax) / kAtlasWidth;
        glyph.u1 = static_cast<float>(ax + w) / kAtlasWidth;
        glyph.v0 = static_cast<float>(ay);  // rows; turned into 0..1 by the renderer's atlas height
        glyph.v1 = static_cast<float>(ay + h);
        glyph.hasImage = true;
        ++revision_;
    }
    stbtt_FreeSDF(sdf, nullptr);
    return glyph.hasImage;
}

// Packs glyphs left to right on shelves as tall as their tallest glyph. The spare pixel after each
// glyph and shelf keeps linear filtering from picking up a neighbour.
bool SdfFont::Place(int width, int height, int& x, int& y) {
    if (width > kAtlasWidth) return false;
    if (shelfX_ + width > kAtlasWidth) {
        shelfY_ += shelfHeight_ + 1;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    // Doubling the height at a fixed width leaves placed glyphs at their offsets. A 50-row glyph
    // at row 240 ends at 290, so 256 rows become 512.
    while (shelfY_ + height > atlasHeight_) {
        if (atlasHeight_ * 2 > kMaxAtlasHeight) {
            atlasFull_ = true;
            return false;
        }
        atlasHeight_ *= 2;
        atlas_.resize(static_cast<std::size_t>(kAtlasWidth) * atlasHeight_, 0);
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += width + 1;
    shelfHeight_ = std::max(shelfHeight_, height);
    return true;
}

float SdfFont::MeasureLine(std::string_view utf8, float pixelSize) {
    float width = 0.0f;
    for (std::size_t pos = 0; pos < utf8.size();) width += GetGlyph(gui::DecodeUtf8(utf8, pos)).advance;
    return width * pixelSize / kBaseSize;
}

void LayoutLabel(SdfFont& font, std::string_view text, const glm::vec4& baseColor, float pixelSize, float wrapWidth,
                 HorizontalAlign align, LabelLayout& out) {
    out.quads.clear();
    out.lineWidths.clear();
    out.width = out.height = 0.0f;
    const float k = pixelSize / SdfFont::kBaseSize;
    out.lineHeight = font.lineHeight() * k;
    // The line height is already filled in, so an empty label still reports it. The negated test
    // also turns away a NaN size.
    if (!font.loaded() || text.empty() || !(pixelSize > 0.0f)) return;
    const gui::Color base{baseColor.r, baseColor.g, baseColor.b, baseColor.a};
    const gui::TextLayout layout = gui::LayoutText(gui::ParseRichText(text, base), wrapWidth, out.lineHeight,
                                                   [&](std::string_view s) { return font.MeasureLine(s, pixelSize); });
    out.lineWidths = layout.lineWidths;
    out.width = layout.width;
    out.height = layout.height;
    const float box = wrapWidth > 0.0f ? wrapWidth : layout.width;
    const float baseline = font.ascent() * k;
    for (const gui::PlacedRun& run : layout.runs) {
        const int line = out.lineHeight > 0.0f ? static_cast<int>(std::lround(run.y / out.lineHeight)) : 0;
        const float lineWidth = line < static_cast<int>(layout.lineWidths.size()) ? layout.lineWidths[line] : run.width;
        float shift = 0.0f;
        if (align == HorizontalAlign::Center) shift = (box - lineWidth) * 0.5f;
        if (align == HorizontalAlign::Right) shift = box - lineWidth;
        float pen = run.x + shift;
        const glm::vec4 color{run.color.r, run.color.g, run.color.b, run.color.a};
        for (std::size_t pos = 0; pos < run.text.size();) {
            const SdfFont::Glyph& g = font.GetGlyph(gui::DecodeUtf8(run.text, pos));
            if (g.hasImage)
                out.quads.push_back({{pen + g.x0 * k, run.y + baseline - g.y1 * k},
                                     {pen + g.x1 * k, run.y + baseline - g.y0 * k},
                                     {g.u0, g.v0},
                                     {g.u1, g.v1},
                                     color});
            pen += g.advance * k;
        }
    }
}

}  // namespace platform::render
