/*
 * Tests the grey and colour Bitmap helpers. fillRadial is checked by its minimum, maximum and one
 * named pixel for several sizes. fillNoise is checked against a reference replay of the shared
 * seeded generator, including where that generator stands afterwards. setChannel is checked for
 * copying one grey byte into each four-byte pixel, or changing nothing when the source or channel
 * does not fit. The last test covers sizes of zero or less, which must hold no pixels through
 * every call.
 */
#include "effects/Bitmap.hpp"
#include "base/Random.hpp"
#include "support/ReferenceRandom.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace tovnik {
namespace {

// The expected extremes over the whole bitmap, and the value of the one pixel at row, column.
struct RadialCase {
    int width;
    int height;
    int minimum;
    int maximum;
    int row; // one pixel worth naming
    int column;
    int value;
};

TEST(Bitmap, FillRadialFallsByTwoPerPixelFromTheCentre)
{
    // Worked values: in 128 x 128, pixel (0, 64) is 64 from the centre (64, 64), so it is 255 - 2
    // x 64 = 127. The 8 x 8 corner is sqrt(32) ≈ 5.66 away, giving 255 - 11.3 = 243.7, which is
    // expected as 243.
    const RadialCase cases[] = {
        {8, 8, 243, 255, 0, 0, 243}, // corner at distance sqrt(32) from (4, 4)
        {32, 32, 209, 255, 16, 16, 255},
        {128, 128, 73, 255, 0, 64, 127}, // straight above the centre, 64 away
        {128, 128, 73, 255, 0, 0, 73},
        {4, 2, 250, 255, 1, 0, 251}, // rows and columns not swapped: centre row 1, column 2
        {300, 300, 0, 255, 0, 0, 0}, // clamped at 0 far from the centre
    };
    for (const RadialCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Bitmap grey = Bitmap::grey(c.width, c.height);
        grey.fillRadial();
        // The size is checked first so that the indexed read below stays inside the buffer.
        ASSERT_EQ(grey.pixels.size(), static_cast<size_t>(c.width * c.height));
        const auto [low, high] = std::minmax_element(grey.pixels.begin(), grey.pixels.end());
        EXPECT_EQ(*low, c.minimum);
        EXPECT_EQ(*high, c.maximum);
        EXPECT_EQ(grey.pixels[static_cast<size_t>(c.row * c.width + c.column)], c.value);
    }
}

TEST(Bitmap, FillNoiseTakesLowBytesOfTheSeededSequenceAndLeavesTheGeneratorAfterThem)
{
    constexpr uint32_t kSeed = 2354;
    test::ReferenceRandom reference(kSeed);
    // Fifteen draws, one for each pixel of the 5 x 3 bitmap, in row order.
    const std::vector<int> draws = reference.take(15);

    Bitmap first = Bitmap::grey(5, 3);
    first.fillNoise(kSeed);
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(first.pixels[i], draws[i] & 0xFF) << "byte " << i;
    }
    // fillNoise must consume exactly fifteen draws, so the shared generator's next value is the
    // reference's sixteenth.
    EXPECT_EQ(nextShowRandom(), reference.next());

    // The extra draw moves the generator away from the seed, so matching bytes show that fillNoise
    // reseeds from its argument.
    nextShowRandom(); // the generator moves on; the same seed still gives the same bytes
    Bitmap second = Bitmap::grey(5, 3);
    second.fillNoise(kSeed);
    EXPECT_EQ(second.pixels, first.pixels);
}

TEST(Bitmap, SetChannelReplacesOneByteOfEveryPixelOrNothing)
{
    Bitmap grey = Bitmap::grey(2, 2);
    grey.pixels = {200, 201, 202, 203};
    Bitmap wrongSize = Bitmap::grey(3, 2);
    wrongSize.pixels.assign(6, 99);
    Bitmap notGrey = Bitmap::colour(2, 2);
    notGrey.pixels.assign(16, 99);

    struct Case {
        const Bitmap* source;
        int channel;
        bool changes;
    };
    // Channels 0 to 3 of a four-byte pixel are accepted. Channels out of that range, a grey source
    // of another size, or a four-byte source must leave the target untouched.
    const Case cases[] = {
        {&grey, 0, true},  {&grey, 1, true},   {&grey, 2, true},       {&grey, 3, true},
        {&grey, 4, false}, {&grey, -1, false}, {&wrongSize, 0, false}, {&notGrey, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " source " << c.source->width << " x "
                                        << c.source->height << " of " << c.source->bytesPerPixel);
        Bitmap colour = Bitmap::colour(2, 2);
        // Every original byte gets a distinct value, so any stray write shows in the comparison.
        std::iota(colour.pixels.begin(), colour.pixels.end(), uint8_t{0});
        std::vector<uint8_t> expected = colour.pixels;
        if (c.changes) {
            for (size_t p = 0; p < 4; ++p) {
                // Pixel p's byte for a channel sits at p x 4 + channel.
                expected[p * 4 + static_cast<size_t>(c.channel)] = grey.pixels[p];
            }
        }
        colour.setChannel(*c.source, c.channel);
        EXPECT_EQ(colour.pixels, expected);
    }
}

TEST(Bitmap, SizesOfZeroOrLessHoldNoPixels)
{
    // Zero and negative sizes in each dimension. Every call must cope with an empty buffer,
    // including setChannel reading from an empty source.
    for (const auto& [width, height] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-3, 4}, std::pair{4, -1}}) {
        Bitmap grey = Bitmap::grey(width, height);
        grey.fillRadial();
        grey.fillNoise(1);
        EXPECT_TRUE(grey.pixels.empty());
        Bitmap colour = Bitmap::colour(width, height);
        colour.setChannel(grey, 0);
        EXPECT_TRUE(colour.pixels.empty());
    }
}

} // namespace
} // namespace tovnik
