/*
 * Implements the colour helpers and the Mask and Image buffers, both stored row by row with row 0
 * at the top, the Image interleaving three floats per pixel. mix, scaled and add do not clamp, so
 * channel values may leave 0..1 until toByte clamps them on output. paint blends towards a colour
 * by a mask's coverage, add accumulates it, and both clip to the picture while offsetting the
 * mask.
 */
#include "tools/textures/Image.hpp"

#include <algorithm>
#include <cmath>

namespace tovnik::texturegen {

Colour mix(Colour a, Colour b, float t)
{
    // t is not clamped; values outside 0..1 extrapolate past a or b.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scaled(Colour c, float k) { return {c.r * k, c.g * k, c.b * k}; }

Mask::Mask(int width, int height)
    : width_(width), height_(height), values_(static_cast<size_t>(width) * static_cast<size_t>(height), 0.0f)
{
}

float Mask::sample(int x, int y) const
{
    // Reads outside the mask count as empty, which the blur relies on at the borders.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0.0f;
    }
    return at(x, y);
}

Mask Mask::blurred(int radius, int passes) const
{
    // Each pass averages 2 * radius + 1 samples along rows, then along columns; outside pixels
    // count as 0, so coverage fades near the borders: with radius 3, a full mask reads 4/7 at x =
    // 0 after one horizontal step.
    Mask current = *this;
    const float weight = 1.0f / static_cast<float>(2 * radius + 1);
    for (int pass = 0; pass < passes; ++pass) {
        Mask horizontal(width_, height_);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                float sum = 0.0f;
                for (int k = -radius; k <= radius; ++k) {
                    sum += current.sample(x + k, y);
                }
                horizontal.at(x, y) = sum * weight;
            }
        }
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                float sum = 0.0f;
                for (int k = -radius; k <= radius; ++k) {
                    sum += horizontal.sample(x, y + k);
                }
                current.at(x, y) = sum * weight;
            }
        }
    }
    return current;
}

Image::Image(int width, int height, Colour fill)
    : width_(width), height_(height), channels_(static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            set(x, y, fill);
        }
    }
}

Colour Image::at(int x, int y) const
{
    const size_t i = index(x, y);
    return {channels_[i], channels_[i + 1], channels_[i + 2]};
}

void Image::set(int x, int y, Colour c)
{
    const size_t i = index(x, y);
    channels_[i] = c.r;
    channels_[i + 1] = c.g;
    channels_[i + 2] = c.b;
}

void Image::paint(const Mask& mask, Colour c, int left, int top, float opacity)
{
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            const int px = left + x;
            const int py = top + y;
            // opacity scales the coverage, and the cap at 1 keeps paint from overshooting the
            // colour.
            const float a = mask.at(x, y) * opacity;
            if (a <= 0.0f || px < 0 || py < 0 || px >= width_ || py >= height_) {
                continue;
            }
            set(px, py, mix(at(px, py), c, std::min(a, 1.0f)));
        }
    }
}

void Image::add(const Mask& mask, Colour c, int left, int top)
{
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            const int px = left + x;
            const int py = top + y;
            const float a = mask.at(x, y);
            if (a <= 0.0f || px < 0 || py < 0 || px >= width_ || py >= height_) {
                continue;
            }
            // Sums are left unclamped, so stacked glows can exceed 1 until conversion.
            const Colour old = at(px, py);
            set(px, py, {old.r + c.r * a, old.g + c.g * a, old.b + c.b * a});
        }
    }
}

uint8_t Image::toByte(float v)
{
    const float clamped = std::clamp(v, 0.0f, 1.0f);
    // For example 0.5 becomes 127.5, which lround makes 128.
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

} // namespace tovnik::texturegen
