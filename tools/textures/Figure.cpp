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

struct Limb {
    Point a;
    Point b;
    float ra;
    float rb;
};

// The silhouette in pixels of the 256 x 512 frame: head, neck, torso, hips, arms raised in a V,
// one leg straight and one bent as if the figure were turning in the air.
constexpr Limb kLimbs[] = {
    {{128, 112}, {128, 128}, 11, 12}, // neck
    {{128, 150}, {128, 262}, 36, 26}, // chest to waist
    {{128, 262}, {128, 286}, 27, 30}, // hips
    {{98, 146}, {62, 92}, 14, 11},    // left upper arm
    {{62, 92}, {40, 36}, 11, 8},      // left forearm
    {{158, 146}, {196, 96}, 14, 11},  // right upper arm
    {{196, 96}, {222, 44}, 11, 8},    // right forearm
    {{112, 290}, {104, 392}, 21, 15}, // left thigh
    {{104, 392}, {100, 480}, 14, 9},  // left shin
    {{144, 290}, {166, 386}, 21, 15}, // right thigh
    {{166, 386}, {150, 470}, 14, 9},  // right shin
    {{100, 484}, {84, 492}, 9, 7},    // left foot
    {{150, 474}, {134, 486}, 9, 7},   // right foot
};
constexpr Point kHead{128, 78};
constexpr float kHeadRadius = 29;
constexpr Point kHands[] = {{38, 30}, {224, 38}};
constexpr float kHandRadius = 10;

// A small generator of the tool's own for placing droplets; the show's generator is not used here.
class Scatter {
public:
    explicit Scatter(uint32_t seed) : state_(seed) {}
    float next()
    {
        state_ = state_ * 1664525u + 1013904223u;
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

Mask figureMask()
{
    Mask mask(kFigureWidth, kFigureHeight);
    fillShape(mask, [](Point p) {
        float d = circleDistance(p, kHead, kHeadRadius);
        for (const Limb& limb : kLimbs) {
            d = std::min(d, limbDistance(p, limb.a, limb.b, limb.ra, limb.rb));
        }
        for (const Point& hand : kHands) {
            d = std::min(d, circleDistance(p, hand, kHandRadius));
        }
        return d;
    });
    return mask;
}

Image makeFigure()
{
    Image image(kFigureWidth, kFigureHeight, palette::kBlack);
    // A faint green frame glow, so the panel reads as designed when it is drawn opaque.
    const float halfW = kFigureWidth * 0.5f;
    const float halfH = kFigureHeight * 0.5f;
    for (int y = 0; y < kFigureHeight; ++y) {
        for (int x = 0; x < kFigureWidth; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - halfW) / halfW;
            const float dy = (static_cast<float>(y) + 0.5f - halfH) / halfH;
            const float glow = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            image.set(x, y, scaled(palette::kDeep, glow * 1.4f));
        }
    }
    const Mask body = figureMask();
    image.add(body.blurred(14, 3), scaled(palette::kGlow, 1.1f));
    image.add(body.blurred(4, 2), scaled(palette::kMoss, 0.6f));

    // The body: pale, lit from above, with grain running through it.
    const Noise grain(41);
    Image skin(kFigureWidth, kFigureHeight);
    for (int y = 0; y < kFigureHeight; ++y) {
        const float fromTop = static_cast<float>(y) / kFigureHeight;
        for (int x = 0; x < kFigureWidth; ++x) {
            const float n = grain.fractal(static_cast<float>(x) / 16.0f, static_cast<float>(y) / 16.0f, 64, 3);
            const Colour base = mix(palette::kPaper, palette::kMint, fromTop * 0.8f);
            skin.set(x, y, scaled(base, 0.78f + 0.22f * n));
        }
    }
    for (int y = 0; y < kFigureHeight; ++y) {
        for (int x = 0; x < kFigureWidth; ++x) {
            const float a = body.at(x, y);
            if (a > 0.0f) {
                image.set(x, y, mix(image.at(x, y), skin.at(x, y), a));
            }
        }
    }
    return image;
}

Image makeBlood(int variant)
{
    const BloodShape& shape = kBloodShapes[std::clamp(variant, 0, 2)];
    Image image(kBloodSize, kBloodSize);
    const Noise ground(50 + shape.seed);
    for (int y = 0; y < kBloodSize; ++y) {
        for (int x = 0; x < kBloodSize; ++x) {
            const float n = ground.fractal(static_cast<float>(x) / 32.0f, static_cast<float>(y) / 32.0f, 8, 4);
            image.set(x, y, mix(palette::kBlack, palette::kDeep, 0.5f + 0.8f * n));
        }
    }

    const Noise edge(shape.seed);
    Scatter scatter(shape.seed);
    float spikeAngle[16] = {};
    float spikeLength[16] = {};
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
        const float around = (angle + std::numbers::pi_v<float>) / (2.0f * std::numbers::pi_v<float>)*12.0f;
        float boundary = shape.radius * (0.72f + 0.5f * edge.fractal(around, 0.5f, 12, 3));
        for (int i = 0; i < shape.spikes; ++i) {
            float gap = std::fabs(angle - spikeAngle[i]);
            gap = std::min(gap, 2.0f * std::numbers::pi_v<float> - gap);
            boundary +=
                shape.radius * spikeLength[i] * std::max(0.0f, 1.0f - gap * 9.0f) * std::max(0.0f, 1.0f - gap * 9.0f);
        }
        return r - boundary;
    });
    const int droplets = 70;
    for (int i = 0; i < droplets; ++i) {
        const float angle = scatter.next() * 2.0f * std::numbers::pi_v<float>;
        const float distance = shape.radius * (1.0f + 1.3f * scatter.next());
        const float size =
            std::max(1.2f, shape.radius * 0.16f * (1.0f - (distance / shape.radius - 1.0f) / 1.4f) * scatter.next());
        const Point at{shape.centre.x + std::cos(angle) * distance, shape.centre.y + std::sin(angle) * distance};
        const Point tail{at.x - std::cos(angle) * size * 2.5f, at.y - std::sin(angle) * size * 2.5f};
        fillShape(splat, [&](Point p) { return limbDistance(p, at, tail, size, size * 0.4f); });
    }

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
            c = mix(c, palette::kBloodDark, std::clamp((depth - 0.7f) * 2.5f, 0.0f, 1.0f));
            const float highlight = std::clamp(soft.sample(x + 3, y + 3) - depth, 0.0f, 1.0f);
            c = mix(c, palette::kBloodBright, std::min(1.0f, highlight * 6.0f));
            image.set(x, y, mix(image.at(x, y), c, a));
        }
    }
    return image;
}

} // namespace tovnik::texturegen
