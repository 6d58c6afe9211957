#include "engine/ui/TextShaper.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/ShapedText.h"

namespace {

std::shared_ptr<Font> vazir() {
    return Font::load_file(std::string(ZARVEL_SOURCE_ROOT) + "/assets/fonts/Vazir.ttf");
}

std::vector<std::uint32_t> glyph_ids(const Font& font, std::string_view text) {
    ShapedText shaped;
    font.shape(text, "fa", shaped);
    std::vector<std::uint32_t> ids;
    for (const ShapedText::Glyph& glyph : shaped.glyphs)
        ids.push_back(glyph.id);
    return ids;
}

struct TextShaperTest : ::testing::Test {
    void SetUp() override {
        font = vazir();
        ASSERT_TRUE(font) << "the set-up installs assets/fonts/Vazir.ttf";
    }
    std::shared_ptr<Font> font;
};

TEST_F(TextShaperTest, BrokenBytesShapeAsTheReplacementCharacter) {
    EXPECT_EQ(glyph_ids(*font, "\xD8\xB3\xFF\xD8\xA7"), glyph_ids(*font, "\xD8\xB3\uFFFD\xD8\xA7"));
    EXPECT_EQ(glyph_ids(*font, "ab\xE2\x80"), glyph_ids(*font, "ab\uFFFD"));
}

TEST_F(TextShaperTest, ANumberInPersianReadsLeftToRightAtTheLeftEnd) {
    // "رکورد: 850": the paragraph runs right to left, so the number that ends it sits at
    // the left, its digits in their own order.
    const std::vector<std::uint32_t> ids = glyph_ids(*font, "رکورد: 850");
    ASSERT_GE(ids.size(), 3u);
    const std::vector<std::uint32_t> digits(ids.begin(), ids.begin() + 3);
    EXPECT_EQ(digits, (std::vector<std::uint32_t>{font->glyph_index(U'8'), font->glyph_index(U'5'),
                                                  font->glyph_index(U'0')}));
    // The last glyph on the right is the first letter, re, which joins nothing before it.
    EXPECT_EQ(ids.back(), font->glyph_index(U'\u0631'));
}

TEST_F(TextShaperTest, LettersJoinExceptAcrossAZeroWidthNonJoiner) {
    // heh then alef: joined, heh takes its initial form; with U+200C between them it
    // stays in its isolated form, the form it has on its own.
    const std::uint32_t heh_alone = glyph_ids(*font, "\u0647").front();
    const std::vector<std::uint32_t> joined = glyph_ids(*font, "\u0647\u0627");
    const std::vector<std::uint32_t> apart = glyph_ids(*font, "\u0647\u200C\u0627");
    EXPECT_NE(joined.back(), heh_alone);
    EXPECT_EQ(apart.back(), heh_alone);
}

TEST_F(TextShaperTest, LinesAreShapedApartAndMeasuredInFontUnits) {
    ShapedText shaped;
    font->shape("ab\nabab", "", shaped);
    ASSERT_EQ(shaped.lines.size(), 2u);
    EXPECT_EQ(shaped.lines[0].count, 2u);
    EXPECT_EQ(shaped.lines[1].count, 4u);
    EXPECT_NEAR(shaped.lines[1].width, 2.0f * shaped.lines[0].width, 1.0f);
    EXPECT_FLOAT_EQ(shaped.width, shaped.lines[1].width);
    float pen = 0.0f;
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(shaped.glyphs[2 + i].x, pen);
        pen += shaped.glyphs[2 + i].advance;
    }
}

TEST(Font, AFileThatIsNoFontDoesNotLoad) {
    EXPECT_EQ(Font::load_file("/nonexistent/font.ttf"), nullptr);
    EXPECT_EQ(Font::from_data({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}, "junk"), nullptr);
}

TEST(Font, AFamilyTheSystemLacksGivesTheToolkitsOwnFont) {
    const auto font = Font::system({"No Such Family Anywhere"});
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font, Font::toolkit_default());
    // A faceless font (a system without fonts) shapes to nothing and does not fail.
    const Font faceless;
    ShapedText shaped;
    faceless.shape("سلام", "fa", shaped);
    EXPECT_TRUE(shaped.glyphs.empty());
    EXPECT_EQ(shaped.lines.size(), 1u);
}

TEST(Font, TheFirstFamilyTheSystemHasIsTaken) {
    const auto font = Font::system({"No Such Family Anywhere", "Noto Sans Arabic", "DejaVu Sans"});
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->name(), "Noto Sans Arabic");
    EXPECT_NE(font->glyph_index(U'\u0633'), 0u);
}

}  // namespace
