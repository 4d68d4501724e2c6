#pragma once
// A plain image in memory, row-major from row 0: a grey bitmap holds one byte per pixel, a colour
// bitmap one 32-bit pixel per pixel whose bytes in memory are red, green, blue, alpha (channel 0 is
// the first byte). The fills are pure functions of their parameters; fillNoise draws from the
// show's random generator and reseeds it.
#include <cstdint>
#include <vector>

namespace tovnik {

class Bitmap {
public:
    static constexpr int kGreyBytesPerPixel = 1;
    static constexpr int kColourBytesPerPixel = 4;
    static constexpr int kChannelCount = 4;

    // A size of 0 or less in either direction gives an empty bitmap.
    static Bitmap grey(int width, int height) { return Bitmap(width, height, kGreyBytesPerPixel); }
    static Bitmap colour(int width, int height) { return Bitmap(width, height, kColourBytesPerPixel); }

    // seedShowRandom(seed), then every byte in buffer order := the low 8 bits of one nextShowRandom().
    void fillNoise(uint32_t seed);
    // Grey only: byte (row i, column j) := 255 - 2 x the distance of (i, j) from (height / 2,
    // width / 2), clamped to 0..255 and truncated: 255 in the middle, 2 less per pixel of distance.
    void fillRadial();
    // Colour only: channel 0..3 of every pixel := the grey source's byte of that pixel. Another
    // channel, a source that is not grey or a source of another size changes nothing.
    void setChannel(const Bitmap& greySource, int channel);

    bool isGrey() const { return bytesPerPixel == kGreyBytesPerPixel; }

    int width = 0;
    int height = 0;
    int bytesPerPixel = kGreyBytesPerPixel;
    std::vector<uint8_t> pixels;

private:
    Bitmap(int width, int height, int bytesPerPixel);
};

} // namespace tovnik
