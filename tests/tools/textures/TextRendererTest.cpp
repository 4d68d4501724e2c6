/*
 * Checks the text renderer by drawing into a coverage Mask and measuring where the ink landed.
 * measure turns the mask into an Ink record of counts and a bounding box, and each drawing test
 * compares that box with the position, size and wrap it asked for. decodeUtf8 is checked on its
 * own against well-formed and malformed byte strings.
 */
#include "tools/textures/TextRenderer.hpp"

#include <gtest/gtest.h>

namespace tovnik::texturegen {
namespace {

// The box starts past any real pixel, so the first inked pixel sets all four edges, and a mask
// with no ink keeps right at -1.
struct Ink {
    int partial = 0;
    int full = 0;
    int left = 1 << 30;
    int right = -1;
    int top = 1 << 30;
    int bottom = -1;
};

Ink measure(const Mask& mask)
{
    Ink ink;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            const float c = mask.at(x, y);
            // Coverage at or below 0 is no ink; 1 or more counts as full, and anything between
            // counts as partial.
            if (c <= 0.0f) {
                continue;
            }
            (c >= 1.0f ? ink.full : ink.partial)++;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

TEST(TextRenderer, LargeTextHasSoftEdgesAndSitsWhereAsked)
{
    TextRenderer text(TOVNIK_FONT_DIR);
    TextStyle style;
    style.font = "DejaVuSans-Bold.ttf";
    style.pixelSize = 48;
    Mask mask(256, 128);
    text.draw(mask, {"tovnik"}, style, 128, 40);
    ASSERT_TRUE(text.ok()) << text.error();
    const Ink ink = measure(mask);
    // Antialiased: a solid core and a seam of partial coverage around every glyph.
    EXPECT_GT(ink.full, 500);
    EXPECT_GT(ink.partial, 150);
    // Centred on x = 128 within a couple of pixels, and inside the 48-pixel line from y = 40.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 128.0, 3.0);
    EXPECT_EQ(ink.right - ink.left + 1 <= text.lineWidth("tovnik", style) + 4, true);
    // Top may rise 4 above y = 40, and bottom may reach 40 + 48 + 4 = 92.
    EXPECT_GE(ink.top, 36);
    EXPECT_LE(ink.bottom, 40 + 48 + 4);
}

TEST(TextRenderer, WrappedTextReappearsOnTheOtherSide)
{
    TextRenderer text(TOVNIK_FONT_DIR);
    TextStyle style;
    style.align = Align::Left;
    style.pixelSize = 20;
    Mask mask(64, 32);
    // The word starts at x = 40 of a 64-wide mask; ink both near x = 0 and at x ≥ 60 can only come
    // from a word that runs off the right edge and wraps.
    text.draw(mask, {"noise"}, style, 40, 4, true);
    ASSERT_TRUE(text.ok()) << text.error();
    const Ink ink = measure(mask);
    EXPECT_LE(ink.left, 2); // the tail of the word wrapped round to the left edge
    EXPECT_GE(ink.right, 60);
}

TEST(TextRenderer, MissingFontIsReportedByName)
{
    TextRenderer text(TOVNIK_FONT_DIR);
    TextStyle style;
    style.font = "NoSuchFont.ttf";
    Mask mask(16, 16);
    text.draw(mask, {"a"}, style, 8, 0);
    EXPECT_FALSE(text.ok());
    EXPECT_NE(text.error().find("NoSuchFont.ttf"), std::string::npos);
    // A failed draw leaves the mask blank, so right is still -1.
    EXPECT_EQ(measure(mask).right, -1);
}

TEST(TextRenderer, DecodesUtf8AndKeepsMalformedBytes)
{
    struct Case {
        std::string text;
        std::vector<uint32_t> codes;
    };
    // A malformed byte comes back as its own value and decoding resumes at the next byte, so 0xE2
    // before 'A' and 'B' keeps both letters.
    const Case cases[] = {
        {"ab", {0x61, 0x62}},
        {"a\xC2\xB7"
         "b",
         {0x61, 0xB7, 0x62}},                 // middle dot
        {"\xE2\x80\x94", {0x2014}},           // em dash
        {"\xC2", {0xC2}},                     // cut short
        {"\xE2\x41\x42", {0xE2, 0x41, 0x42}}, // continuation missing
        {"\xF8x", {0xF8, 0x78}},              // no such lead byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeUtf8(c.text), c.codes);
    }
}

} // namespace
} // namespace tovnik::texturegen
