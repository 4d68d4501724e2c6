// The TGA decoder against hand-built files: what it accepts, what it refuses, and the byte order
// of the pixels it hands on.
#include "scene/nodes/TgaImage.hpp"
#include "support/TgaBytes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovnik {
namespace {

using test::TgaBytes;

// One decoder input: accepted says whether decodeTga must return an image, and expectedPixels is
// compared only when it does.
struct TgaCase {
    std::string what;
    std::vector<uint8_t> file;
    bool accepted;
    std::vector<uint8_t> expectedPixels; // R, G, B(, A) when accepted
};

// The expected pixels of each accepted case are the very bytes handed to the builder, so those
// cases check that the decoder hands on the order the builder was given.
std::vector<TgaCase> tgaCases()
{
    const std::vector<uint8_t> rgb16 = test::patternPixels(16, 16, 3);
    const std::vector<uint8_t> rgba8 = test::patternPixels(8, 4, 4);
    const std::vector<uint8_t> twoByte = test::patternPixels(4, 2, 2);

    // Drops the last of the 16 x 16 x 3 = 768 bytes of pixel data, since no footer follows them.
    std::vector<uint8_t> truncated = TgaBytes(16, 16, 24).pixels(rgb16).build();
    truncated.pop_back();
    std::vector<uint8_t> headerOnly = TgaBytes(16, 16, 24).build();
    std::vector<uint8_t> shortHeader = headerOnly;
    // 17 bytes, one short of the 18-byte header that the TGA format fixes.
    shortHeader.resize(17);

    return {
        {"24-bit 16x16 swapped back to RGB", TgaBytes(16, 16, 24).pixels(rgb16).build(), true, rgb16},
        {"32-bit, descriptor 0x08, TGA 2.0 footer ignored",
         TgaBytes(8, 4, 32).descriptor(0x08).pixels(rgba8).footer().build(), true, rgba8},
        {"16-bit kept as stored", TgaBytes(4, 2, 16).pixels(twoByte).build(), true, twoByte},
        {"run-length encoded type 10", TgaBytes(16, 16, 24).imageType(10).pixels(rgb16).build(), false, {}},
        {"colour-mapped",
         TgaBytes(16, 16, 8).imageType(1).colourMap(1).pixels(test::patternPixels(16, 16, 1)).build(),
         false,
         {}},
        {"colour-map present on a true-colour image",
         TgaBytes(16, 16, 24).colourMap(1).pixels(rgb16).build(),
         false,
         {}},
        {"ID field present", TgaBytes(16, 16, 24).idLength(4).pixels(rgb16).build(), false, {}},
        {"8-bit depth", TgaBytes(16, 16, 8).pixels(test::patternPixels(16, 16, 1)).build(), false, {}},
        {"pixel data one byte short", truncated, false, {}},
        {"header without pixels", headerOnly, false, {}},
        {"shorter than a header", shortHeader, false, {}},
    };
}

// ASSERT_EQ returns from the whole test, so the first case accepted or refused wrongly hides any
// later ones; SCOPED_TRACE names that case in the failure.
TEST(TgaDecodeTest, AcceptsAndRefusesAsTheHeaderSays)
{
    for (const TgaCase& c : tgaCases()) {
        SCOPED_TRACE(c.what);
        const std::optional<TgaImage> image = decodeTga(c.file.data(), c.file.size());
        ASSERT_EQ(image.has_value(), c.accepted);
        if (image) {
            EXPECT_EQ(image->pixels, c.expectedPixels);
        }
    }
}

TEST(TgaDecodeTest, TakesSizeAndDepthFromTheHeader)
{
    // 8 x 4 at 32 bits a pixel, so bytesPerPixel must come out as 32 / 8 = 4.
    const std::vector<uint8_t> file = TgaBytes(8, 4, 32).pixels(test::patternPixels(8, 4, 4)).build();
    const std::optional<TgaImage> image = decodeTga(file.data(), file.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->height, 4);
    EXPECT_EQ(image->bytesPerPixel, 4);
}

} // namespace
} // namespace tovnik
