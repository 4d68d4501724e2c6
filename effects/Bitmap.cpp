/*
 * Builds grey or colour bitmaps whose buffer size is fixed at construction, then fills them. The
 * fills are noise over every byte, a radial falloff on grey bitmaps, and channel copies from a
 * grey bitmap into a colour one of the same size.
 */
#include "effects/Bitmap.hpp"

#include "base/Random.hpp"

#include <algorithm>
#include <cmath>

namespace tovnik {
namespace {

constexpr double kRadialPeak = 255.0;
constexpr double kRadialFallPerPixel = 2.0;
constexpr uint32_t kLowByte = 0xFFu;

} // namespace

Bitmap::Bitmap(int newWidth, int newHeight, int newBytesPerPixel) : bytesPerPixel(newBytesPerPixel)
{
    // A non-positive size leaves width, height and the buffer at zero but still records the pixel
    // size.
    if (newWidth > 0 && newHeight > 0) {
        width = newWidth;
        height = newHeight;
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytesPerPixel));
    }
}

void Bitmap::fillNoise(uint32_t seed)
{
    seedShowRandom(seed);
    for (uint8_t& byte : pixels) {
        // A colour bitmap takes four draws per pixel, one for each byte.
        byte = static_cast<uint8_t>(static_cast<uint32_t>(nextShowRandom()) & kLowByte);
    }
}

void Bitmap::fillRadial()
{
    if (!isGrey()) {
        return;
    }
    const double centreRow = height * 0.5;
    const double centreColumn = width * 0.5;
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            // For example, in a 4 x 4 bitmap the centre is (2, 2), so pixel (0, 0) lies 2.83 away
            // and gets 249.
            const double distance =
                std::sqrt((i - centreRow) * (i - centreRow) + (j - centreColumn) * (j - centreColumn));
            const double value = std::clamp(kRadialPeak - kRadialFallPerPixel * distance, 0.0, kRadialPeak);
            pixels[static_cast<size_t>(i) * static_cast<size_t>(width) + static_cast<size_t>(j)] =
                static_cast<uint8_t>(value);
        }
    }
}

void Bitmap::setChannel(const Bitmap& greySource, int channel)
{
    if (channel < 0 || channel >= kChannelCount || bytesPerPixel != kColourBytesPerPixel || !greySource.isGrey() ||
        greySource.width != width || greySource.height != height) {
        return;
    }
    const size_t pixelCount = greySource.pixels.size();
    for (size_t p = 0; p < pixelCount; ++p) {
        // The channel of pixel p sits at byte p x 4 + channel, so channel 3 of pixel 2 is byte 11.
        pixels[p * kColourBytesPerPixel + static_cast<size_t>(channel)] = greySource.pixels[p];
    }
}

} // namespace tovnik
