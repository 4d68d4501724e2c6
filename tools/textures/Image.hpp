#pragma once
// An RGB picture in floating point, 0 to 1 per channel, row 0 at the top (the order pictures are
// drawn in); the TGA writer turns it into bottom-left-origin rows. A Mask is one channel of
// coverage, 0 to 1, laid out the same way.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovnik::texturegen {

struct Colour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

Colour mix(Colour a, Colour b, float t);
Colour scaled(Colour c, float k);

class Mask {
public:
    Mask(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    float at(int x, int y) const { return values_[index(x, y)]; }
    float& at(int x, int y) { return values_[index(x, y)]; }
    // Coverage outside the mask reads as 0.
    float sample(int x, int y) const;
    // Box blur of the given radius, run `passes` times (three passes approach a Gaussian).
    Mask blurred(int radius, int passes) const;

private:
    size_t index(int x, int y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }

    int width_;
    int height_;
    std::vector<float> values_;
};

class Image {
public:
    Image(int width, int height, Colour fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    Colour at(int x, int y) const;
    void set(int x, int y, Colour c);

    // Paints c over the picture with the mask's coverage as opacity; the mask's (0, 0) lands on (left, top).
    void paint(const Mask& mask, Colour c, int left = 0, int top = 0, float opacity = 1.0f);
    // Adds c scaled by the mask's coverage (a glow).
    void add(const Mask& mask, Colour c, int left = 0, int top = 0);
    // 8-bit channel value: clamped to 0..1 and rounded.
    static uint8_t toByte(float v);

private:
    size_t index(int x, int y) const
    {
        return (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 3;
    }

    int width_;
    int height_;
    std::vector<float> channels_;
};

} // namespace tovnik::texturegen
