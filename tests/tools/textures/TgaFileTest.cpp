#include "tools/textures/TgaFile.hpp"

#include <gtest/gtest.h>

namespace tovnik::texturegen {
namespace {

TEST(TgaFile, HeaderDescribesUncompressedBottomLeftTrueColour)
{
    const std::vector<uint8_t> tga = encodeTga(Image(300, 2));
    ASSERT_EQ(tga.size(), kTgaHeaderSize + 300 * 2 * 3);
    EXPECT_EQ(tga[0], 0); // no ID field
    EXPECT_EQ(tga[1], 0); // no colour map
    EXPECT_EQ(tga[2], 2); // uncompressed true colour
    EXPECT_EQ(tga[12], 300 & 0xFF);
    EXPECT_EQ(tga[13], 300 >> 8);
    EXPECT_EQ(tga[14], 2);
    EXPECT_EQ(tga[15], 0);
    EXPECT_EQ(tga[16], 24);
    EXPECT_EQ(tga[17], 0); // bottom-left origin, no alpha bits
}

TEST(TgaFile, StoresBottomRowFirstInBlueGreenRedOrder)
{
    Image image(2, 2);
    image.set(0, 0, {1, 0, 0}); // top left: red
    image.set(1, 0, {0, 1, 0}); // top right: green
    image.set(0, 1, {0, 0, 1}); // bottom left: blue
    image.set(1, 1, {1, 1, 1}); // bottom right: white
    const std::vector<uint8_t> tga = encodeTga(image);
    const std::vector<uint8_t> pixels(tga.begin() + kTgaHeaderSize, tga.end());
    const std::vector<uint8_t> expected{255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0};
    EXPECT_EQ(pixels, expected);
}

TEST(TgaFile, ChannelsClampAndRound)
{
    struct Case {
        float value;
        uint8_t byte;
    };
    const Case cases[] = {{-0.5f, 0}, {0.0f, 0}, {0.5f, 128}, {1.0f, 255}, {7.0f, 255}, {0.002f, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(Image::toByte(c.value), c.byte) << c.value;
    }
}

} // namespace
} // namespace tovnik::texturegen
