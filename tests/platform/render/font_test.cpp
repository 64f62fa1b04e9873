#include "platform/render/font.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace platform::render {
namespace {

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(font_.Load(SdfFont::kDefaultPath, error)) << error << " (fonts-dejavu-core)";
    }
    SdfFont font_;
};

TEST(SdfFontLoad, AMissingOrBrokenFileIsNamed) {
    SdfFont font;
    std::string error;
    EXPECT_FALSE(font.Load("/nonexistent/Font.ttf", error));
    EXPECT_EQ(error, "/nonexistent/Font.ttf: cannot read the font file");
    EXPECT_FALSE(font.loaded());
    EXPECT_FALSE(font.Load(HEX_SOURCE_DIR "/CMakeLists.txt", error));
    EXPECT_EQ(error, HEX_SOURCE_DIR "/CMakeLists.txt: not a TrueType font");
    // Without a font nothing is laid out, and nothing breaks.
    LabelLayout layout;
    LayoutLabel(font, "abc", glm::vec4(1.0f), 20.0f, 0.0f, HorizontalAlign::Left, layout);
    EXPECT_TRUE(layout.quads.empty());
}

TEST_F(FontTest, LatinAndCyrillicGlyphsAreMadeOnceOnFirstUse) {
    const auto before = font_.revision();
    for (char32_t cp : {U'A', U'z', U'0', U'Ж', U'ё', U'Я', U'?'}) {
        const SdfFont::Glyph& g = font_.GetGlyph(cp);
        EXPECT_TRUE(g.hasImage) << static_cast<int>(cp);
        EXPECT_GT(g.advance, 0.0f);
        EXPECT_LT(g.x0, g.x1);
        EXPECT_LT(g.y0, g.y1);
        EXPECT_LT(g.u0, g.u1);
    }
    const auto after = font_.revision();
    EXPECT_GT(after, before);
    font_.GetGlyph(U'Ж');
    EXPECT_EQ(font_.revision(), after) << "cached";
    EXPECT_FALSE(font_.GetGlyph(U' ').hasImage);
    EXPECT_GT(font_.GetGlyph(U' ').advance, 0.0f);
    // A code point the font lacks shows as a question mark.
    const SdfFont::Glyph& missing = font_.GetGlyph(U'\u4E2D');
    EXPECT_EQ(missing.u0, font_.GetGlyph(U'?').u0);
    EXPECT_EQ(missing.advance, font_.GetGlyph(U'?').advance);
    // Inside a glyph the distance image is above the outline value, far outside below it.
    const SdfFont::Glyph& l = font_.GetGlyph(U'l');
    const int row = static_cast<int>((l.v0 + l.v1) / 2),
              column = static_cast<int>((l.u0 + l.u1) / 2 * SdfFont::kAtlasWidth);
    EXPECT_GT(font_.atlas()[static_cast<std::size_t>(row) * SdfFont::kAtlasWidth + column], SdfFont::kOnEdge);
    EXPECT_LT(font_.atlas()[static_cast<std::size_t>(l.v0) * SdfFont::kAtlasWidth +
                            static_cast<int>(l.u0 * SdfFont::kAtlasWidth)],
              SdfFont::kOnEdge);
}

TEST_F(FontTest, TheAtlasGrowsDownwardAndKeepsEarlierGlyphs) {
    const SdfFont::Glyph first = font_.GetGlyph(U'A');
    const int height = font_.atlasHeight();
    for (char32_t cp = 0x410; cp < 0x450; ++cp) font_.GetGlyph(cp);
    for (char32_t cp = 0x21; cp < 0x7F; ++cp) font_.GetGlyph(cp);
    EXPECT_GT(font_.atlasHeight(), height);
    EXPECT_EQ(font_.atlas().size(), static_cast<std::size_t>(SdfFont::kAtlasWidth) * font_.atlasHeight());
    const SdfFont::Glyph& again = font_.GetGlyph(U'A');
    EXPECT_EQ(again.v0, first.v0);
    EXPECT_EQ(again.u0, first.u0);
    EXPECT_FALSE(font_.atlasFull());
}

TEST_F(FontTest, MeasuringAddsAdvancesAtTheSize) {
    const float ab = font_.MeasureLine("ab", 48.0f);
    EXPECT_FLOAT_EQ(ab, font_.GetGlyph(U'a').advance + font_.GetGlyph(U'b').advance);
    EXPECT_FLOAT_EQ(font_.MeasureLine("ab", 24.0f), ab / 2);
    EXPECT_FLOAT_EQ(font_.MeasureLine("", 24.0f), 0.0f);
    EXPECT_GT(font_.MeasureLine("Созданны", 20.0f), font_.MeasureLine("Созд", 20.0f));
}

TEST_F(FontTest, LabelsTakeTheRichTextColoursAndBreakLines) {
    LabelLayout layout;
    const glm::vec4 white{1.0f};
    LayoutLabel(font_, "<color=#FF0000>ab</color>c", white, 20.0f, 0.0f, HorizontalAlign::Left, layout);
    ASSERT_EQ(layout.quads.size(), 3u) << "tags are not drawn";
    EXPECT_EQ(layout.quads[0].color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(layout.quads[1].color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(layout.quads[2].color, white);
    EXPECT_LT(layout.quads[0].min.x, layout.quads[1].min.x);
    EXPECT_FLOAT_EQ(layout.width, font_.MeasureLine("abc", 20.0f));
    EXPECT_FLOAT_EQ(layout.lineHeight, font_.lineHeight() * 20.0f / SdfFont::kBaseSize);
    EXPECT_FLOAT_EQ(layout.height, layout.lineHeight);

    LayoutLabel(font_, "Unlock\nRandom", white, 40.0f, 0.0f, HorizontalAlign::Center, layout);
    ASSERT_EQ(layout.lineWidths.size(), 2u);
    EXPECT_FLOAT_EQ(layout.height, 2 * layout.lineHeight);
    // Centred: the shorter first line starts right of the second.
    const float u = layout.quads.front().min.x, r = layout.quads[6].min.x;
    EXPECT_GT(u, r);
    EXPECT_NEAR(u - r, (layout.lineWidths[1] - layout.lineWidths[0]) / 2, 3.0f);
    EXPECT_GT(layout.quads[6].min.y, layout.quads[0].max.y - 1.0f) << "the second line is below";

    // Wrapped at a width: each word on its own line.
    LayoutLabel(font_, "Tap and drag", white, 30.0f, font_.MeasureLine("drag", 30.0f) + 1.0f, HorizontalAlign::Left,
                layout);
    EXPECT_EQ(layout.lineWidths.size(), 3u);
    for (const GlyphQuad& q : layout.quads) EXPECT_GE(q.min.x, -static_cast<float>(SdfFont::kPadding));
}

}  // namespace
}  // namespace platform::render
