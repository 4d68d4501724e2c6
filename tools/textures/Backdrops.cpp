/*
 * Builds three pictures from fixed seeds and constants, so every run gives the same pixels: a wide
 * backdrop of value-noise clouds coloured through the palette greens, overlaid with glowing
 * sine-wave lines and a sparse dot grid; a square near-white grain layer darkened by soft noise
 * shadows and a radial vignette; and a small solid black square. Shapes are first drawn as
 * coverage masks with fillShape and then composited onto the image, add for glows and paint for
 * crisp ink.
 */
#include "tools/textures/Backdrops.hpp"

#include "tools/textures/Noise.hpp"
#include "tools/textures/Palette.hpp"
#include "tools/textures/Shapes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovnik::texturegen {

namespace {

constexpr int kBackgroundWidth = 1024;
constexpr int kBackgroundHeight = 512;
constexpr int kCloudCells = 8; // lattice cells across the backdrop's width
constexpr int kNoiseHiSize = 256;
constexpr int kBlackSize = 16;
constexpr int kDotSpacing = 32;

struct SignalLine {
    float centre;    // fraction of the height
    float amplitude; // pixels
    int waves;       // whole waves across the width, so the line tiles
    float phase;
    float width; // pixels
    float brightness;
};

constexpr SignalLine kSignalLines[] = {
    {0.30f, 38.0f, 3, 0.4f, 1.6f, 0.55f},
    {0.52f, 22.0f, 7, 1.9f, 1.1f, 0.35f},
    {0.70f, 60.0f, 2, 4.0f, 2.2f, 0.45f},
    {0.44f, 9.0f, 19, 0.0f, 0.9f, 0.25f},
};

} // namespace

Image makeBackground()
{
    Image image(kBackgroundWidth, kBackgroundHeight);
    const Noise clouds(11);
    const Noise detail(12);
    // 1024 / 8 gives 128 pixels per lattice cell; with a noise period of kCloudCells the cloud
    // field wraps exactly at the width (x = 1024 lands on fx = 8, which wraps to 0), so the left
    // and right edges meet.
    const float cellSize = static_cast<float>(kBackgroundWidth) / kCloudCells;
    for (int y = 0; y < kBackgroundHeight; ++y) {
        const float v = static_cast<float>(y) / kBackgroundHeight;
        // v runs 0..1 down the picture, so band is 0.55 at the top, 1.0 halfway down and falls
        // back towards 0.55 at the bottom.
        const float band = 0.55f + 0.45f * std::sin(v * std::numbers::pi_v<float>); // brighter in the middle
        for (int x = 0; x < kBackgroundWidth; ++x) {
            const float fx = static_cast<float>(x) / cellSize;
            const float fy = static_cast<float>(y) / cellSize;
            const float c = clouds.fractal(fx, fy, kCloudCells, 5);
            // Four times the frequency with four times the period (32 cells) keeps the detail
            // layer tiling at the same width.
            const float d = detail.fractal(fx * 4.0f, fy * 4.0f, kCloudCells * 4, 3);
            // Cloud values below 0.32 give no light at all; for example c = 0.6 gives (0.28 * 1.8)
            // = 0.504 before the band is applied.
            const float light = std::clamp((c - 0.32f) * 1.8f, 0.0f, 1.0f) * band;
            // light * 1.6 reaches full kShow at light 0.625, while the squared and cubed terms
            // below bring in moss and then mint only in ever brighter clouds.
            Colour colour = mix(palette::kDeep, palette::kShow, std::min(1.0f, light * 1.6f));
            colour = mix(colour, palette::kMoss, std::clamp(light * light * 1.2f, 0.0f, 1.0f));
            // The brightest clouds go pale: drawn brightening, they double what lies behind them.
            colour = mix(colour, palette::kMint, std::clamp(light * light * light * 0.9f, 0.0f, 1.0f));
            // d lies in 0..1, so the fine detail scales brightness by 0.85 to 1.15.
            colour = scaled(colour, 0.85f + 0.3f * d);
            // Fine scan lines, every fourth row a shade darker.
            if (y % 4 == 0) {
                colour = scaled(colour, 0.82f);
            }
            image.set(x, y, colour);
        }
    }

    Mask lines(kBackgroundWidth, kBackgroundHeight);
    Mask dots(kBackgroundWidth, kBackgroundHeight);
    for (const SignalLine& line : kSignalLines) {
        Mask one(kBackgroundWidth, kBackgroundHeight);
        // k turns x into a phase so that a whole number of waves fits the width: with 3 waves the
        // phase advances by 6 pi over 1024 pixels, so the line meets itself across the seam.
        const float k = 2.0f * std::numbers::pi_v<float> * static_cast<float>(line.waves) / kBackgroundWidth;
        fillShape(one, [&](Point p) {
            const float centre = line.centre * kBackgroundHeight + line.amplitude * std::sin(p.x * k + line.phase);
            const float slope = line.amplitude * k * std::cos(p.x * k + line.phase);
            // Dividing the vertical distance by sqrt(1 + slope^2) approximates the perpendicular
            // distance to the curve, so steep parts of a wave are not drawn thicker; subtracting
            // half the width makes the inside of the line negative.
            return std::fabs(p.y - centre) / std::sqrt(1.0f + slope * slope) - line.width * 0.5f;
        });
        for (int y = 0; y < kBackgroundHeight; ++y) {
            for (int x = 0; x < kBackgroundWidth; ++x) {
                // Lines are merged by maximum after scaling by their brightness, so where two
                // lines cross the brighter one shows instead of the two summing.
                lines.at(x, y) = std::max(lines.at(x, y), one.at(x, y) * line.brightness);
            }
        }
    }
    fillShape(dots, [&](Point p) {
        // Rounding picks the nearest grid point, so dots sit on multiples of 32, including on both
        // the x = 0 and x = 1024 edges, which keeps the grid tiling.
        const float cx = std::round(p.x / kDotSpacing) * kDotSpacing;
        const float cy = std::round(p.y / kDotSpacing) * kDotSpacing;
        return circleDistance(p, {cx, cy}, 1.1f);
    });
    // The blurred lines are added as a glow first, the crisp lines are painted over that halo, and
    // the faint dots are added last.
    image.add(lines.blurred(3, 3), scaled(palette::kGlow, 0.9f));
    image.paint(lines, palette::kMint);
    image.add(dots, scaled(palette::kMint, 0.12f));
    return image;
}

Image makeNoiseHi()
{
    Image image(kNoiseHiSize, kNoiseHiSize);
    const Noise grain(21);
    const Noise shadow(22);
    // half is 128; dx and dy are measured from pixel centres and scaled so that the picture's
    // edges lie at -1 and +1.
    const float half = kNoiseHiSize * 0.5f;
    for (int y = 0; y < kNoiseHiSize; ++y) {
        for (int x = 0; x < kNoiseHiSize; ++x) {
            // One unsmoothed hash per pixel gives the finest possible grain.
            const float g = grain.lattice(x, y);
            // 64 pixels per cell with a period of 4 cells wraps the shadows across the 256-pixel
            // picture.
            const float s = shadow.fractal(static_cast<float>(x) / 64.0f, static_cast<float>(y) / 64.0f, 4, 4);
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Pixels within r = 0.45 are untouched and darkening reaches its full 0.7 at r = 1.2;
            // for example r = 1 gives 1 - 0.7 * (0.55 / 0.75), about 0.49.
            const float vignette = 1.0f - 0.7f * std::clamp((r - 0.45f) / 0.75f, 0.0f, 1.0f);
            const float shade =
                (0.86f + 0.14f * g) * (0.78f + 0.22f * std::clamp(s * 1.6f - 0.2f, 0.0f, 1.0f)) * vignette;
            // Red at 0.90 and blue at 0.95 of green tint the grain slightly green.
            image.set(x, y, {shade * 0.90f, shade, shade * 0.95f});
        }
    }
    return image;
}

Image makeBlack() { return Image(kBlackSize, kBlackSize, palette::kBlack); }

} // namespace tovnik::texturegen
