/*
 * Generates the figure's skin and the blood splatters. makeFigure shades each column by how much
 * that angle around a limb faces the viewer, taken as a clamped cosine of u, ramping moss to mint
 * to warm white, adding glow towards the feet and noise grain. makeBlood lays a noise ground
 * between black and shadow green, then builds a splat mask from a noise-wobbled circle plus seeded
 * spikes and 70 teardrop droplets, and colours it through the blood palette by a blurred depth.
 * Scatter supplies spike and droplet placement in a fixed call order, so a given variant always
 * yields the same picture.
 */
#include "tools/textures/Figure.hpp"

#include "tools/textures/Noise.hpp"
#include "tools/textures/Palette.hpp"
#include "tools/textures/Shapes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tovnik::texturegen {

namespace {

constexpr int kFigureWidth = 256;
constexpr int kFigureHeight = 512;
constexpr int kBloodSize = 256;

// A small generator of the tool's own for placing droplets; the show's generator is not used here.
class Scatter {
public:
    explicit Scatter(uint32_t seed) : state_(seed) {}
    float next()
    {
        // Unsigned arithmetic wraps modulo 2^32, so the update is well defined for any state.
        state_ = state_ * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give a value in [0, 1).
        return static_cast<float>(state_ >> 8) / 16777216.0f;
    }

private:
    uint32_t state_;
};

struct BloodShape {
    Point centre;
    float radius;
    int spikes;
    uint32_t seed;
};

constexpr BloodShape kBloodShapes[] = {
    {{128, 124}, 54, 9, 31},
    {{110, 140}, 40, 13, 32},
    {{140, 118}, 64, 6, 33},
};

} // namespace

Image makeFigure()
{
    // Across: once around a limb, the middle column facing the viewer. Down: the figure from the
    // top of the head (row 0) to the soles. The shading is baked, as if lit from the viewer: a
    // warm white core, pale mint flanks and a green glow where the limb turns away.
    Image image(kFigureWidth, kFigureHeight);
    const Noise grain(41);
    for (int y = 0; y < kFigureHeight; ++y) {
        const float fromTop = (static_cast<float>(y) + 0.5f) / kFigureHeight;
        for (int x = 0; x < kFigureWidth; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kFigureWidth;
            // facing is 1 at u = 0.5 and falls to 0 at u = 0.25 and 0.75, staying 0 over the back
            // half; for example u = 0.375 gives cos(pi / 4), about 0.71.
            const float facing = std::max(0.0f, std::cos(2.0f * std::numbers::pi_v<float> * (u - 0.5f)));
            // The square root widens the mint flanks, while the cube on the next line keeps warm
            // white to the core.
            Colour c = mix(palette::kMoss, palette::kMint, std::sqrt(facing));
            c = mix(c, palette::kWarmWhite, facing * facing * facing);
            // Glow grows towards the soles, up to a quarter at the bottom, and only where the limb
            // turns away.
            c = mix(c, palette::kGlow, fromTop * 0.25f * (1.0f - facing));
            // 16 pixels per cell with a period of 16 cells wraps the grain across the 256-pixel
            // width, so the seam around the limb matches.
            const float n = grain.fractal(static_cast<float>(x) / 16.0f, static_cast<float>(y) / 16.0f, 16, 3);
            image.set(x, y, scaled(c, (0.45f + 0.55f * facing) * (0.85f + 0.15f * n)));
        }
    }
    return image;
}

Image makeBlood(int variant)
{
    // Variants outside 0..2 are clamped to the nearest shape.
    const BloodShape& shape = kBloodShapes[std::clamp(variant, 0, 2)];
    Image image(kBloodSize, kBloodSize);
    const Noise ground(50 + shape.seed);
    for (int y = 0; y < kBloodSize; ++y) {
        for (int x = 0; x < kBloodSize; ++x) {
            const float n = ground.fractal(static_cast<float>(x) / 32.0f, static_cast<float>(y) / 32.0f, 8, 4);
            // mix does not clamp, so noise above 0.625 pushes the ground past kDeep.
            image.set(x, y, mix(palette::kBlack, palette::kDeep, 0.5f + 0.8f * n));
        }
    }

    const Noise edge(shape.seed);
    Scatter scatter(shape.seed);
    // The arrays hold 16 spikes; the shapes use at most 13, and any spike count must stay within
    // 16.
    float spikeAngle[16] = {};
    float spikeLength[16] = {};
    // Scatter is read for spikes first and droplets afterwards, so reordering these calls changes
    // the whole picture.
    for (int i = 0; i < shape.spikes; ++i) {
        spikeAngle[i] = (scatter.next() * 2.0f - 1.0f) * std::numbers::pi_v<float>; // the range atan2 gives
        spikeLength[i] = 0.4f + 0.9f * scatter.next();
    }
    Mask splat(kBloodSize, kBloodSize);
    fillShape(splat, [&](Point p) {
        const float dx = p.x - shape.centre.x;
        const float dy = p.y - shape.centre.y;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float angle = std::atan2(dy, dx);
        // around maps the angle onto 0..12 to match the noise period of 12, so the edge wobble
        // meets itself where atan2 jumps from pi to -pi.
        const float around = (angle + std::numbers::pi_v<float>) / (2.0f * std::numbers::pi_v<float>)*12.0f;
        float boundary = shape.radius * (0.72f + 0.5f * edge.fractal(around, 0.5f, 12, 3));
        for (int i = 0; i < shape.spikes; ++i) {
            float gap = std::fabs(angle - spikeAngle[i]);
            // Taking the shorter way round keeps spikes near the +-pi seam continuous.
            gap = std::min(gap, 2.0f * std::numbers::pi_v<float> - gap);
            // A spike lifts the boundary only within 1/9 radian of its angle, with a squared
            // falloff; for example a gap of 0.05 adds 0.55^2 = 0.30 times its length times the
            // radius.
            boundary +=
                shape.radius * spikeLength[i] * std::max(0.0f, 1.0f - gap * 9.0f) * std::max(0.0f, 1.0f - gap * 9.0f);
        }
        return r - boundary;
    });
    const int droplets = 70;
    for (int i = 0; i < droplets; ++i) {
        const float angle = scatter.next() * 2.0f * std::numbers::pi_v<float>;
        // Droplets land between 1 and 2.3 radii from the centre.
        const float distance = shape.radius * (1.0f + 1.3f * scatter.next());
        const float size =
            std::max(1.2f, shape.radius * 0.16f * (1.0f - (distance / shape.radius - 1.0f) / 1.4f) * scatter.next());
        const Point at{shape.centre.x + std::cos(angle) * distance, shape.centre.y + std::sin(angle) * distance};
        // The tail points back towards the centre, 2.5 sizes long, and its radius thins to 0.4 of
        // the size, giving a teardrop aimed outward.
        const Point tail{at.x - std::cos(angle) * size * 2.5f, at.y - std::sin(angle) * size * 2.5f};
        fillShape(splat, [&](Point p) { return limbDistance(p, at, tail, size, size * 0.4f); });
    }

    // The blurred splat serves as depth: near 1 deep inside, falling towards the edges.
    const Mask soft = splat.blurred(6, 2);
    for (int y = 0; y < kBloodSize; ++y) {
        for (int x = 0; x < kBloodSize; ++x) {
            const float a = splat.at(x, y);
            if (a <= 0.0f) {
                continue;
            }
            // Thick in the middle (dark), thin at the edges (bright), with a wet highlight up and left.
            const float depth = soft.at(x, y);
            Colour c = mix(palette::kBloodBright, palette::kBlood, std::clamp(depth * 1.6f, 0.0f, 1.0f));
            // Darkening starts at depth 0.7; since a blur of 0..1 coverage stays within 1, it
            // reaches at most 0.75.
            c = mix(c, palette::kBloodDark, std::clamp((depth - 0.7f) * 2.5f, 0.0f, 1.0f));
            // Positive where the depth three pixels down and right exceeds this pixel's, which is
            // on edges facing up and left; a difference of 1/6 already gives full brightness.
            const float highlight = std::clamp(soft.sample(x + 3, y + 3) - depth, 0.0f, 1.0f);
            c = mix(c, palette::kBloodBright, std::min(1.0f, highlight * 6.0f));
            // The splat's coverage blends the blood over the ground, so soft edges fade into it.
            image.set(x, y, mix(image.at(x, y), c, a));
        }
    }
    return image;
}

} // namespace tovnik::texturegen
