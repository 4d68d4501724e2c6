/*
 * Renders pictures carrying type through TextRenderer: poem strips, title cards, a logo, a tiled
 * word pattern and numbered syllable tiles. Each draws type into a Mask with text.draw and
 * composites it, usually a blurred copy added as a green glow and the crisp mask painted or added
 * on top. fittingSize chooses a pixel size by stepping down from a start until every line measures
 * within a width, and cardGround supplies the shared noisy green ground with an inset frame. All
 * layout comes from the renderer's lineWidth and blockHeight measurements.
 */
#include "tools/textures/TextCards.hpp"

#include "tools/textures/Noise.hpp"
#include "tools/textures/Palette.hpp"
#include "tools/textures/Shapes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace tovnik::texturegen {

namespace {

constexpr int kLogoSize = 256;
constexpr int kTiledSize = 256;
constexpr int kTileSize = 128;
constexpr int kCardMargin = 14;

// Largest pixel size (at most `start`) at which every line fits into `width`.
int fittingSize(TextRenderer& text, const Lines& lines, TextStyle style, int width, int start)
{
    // Sizes from start down to 9 are tried; when none fits, 8 is returned unmeasured, so 8 is the
    // floor, and an empty list returns start.
    for (int size = start; size > 8; --size) {
        style.pixelSize = size;
        bool fits = true;
        for (const std::string& line : lines) {
            // Once a line overflows, && skips measuring the rest.
            fits = fits && text.lineWidth(line, style) <= width;
        }
        if (fits) {
            return size;
        }
    }
    return 8;
}

// Dark green card ground with grain, a soft light from the top and a thin inset frame.
void cardGround(Image& image, uint32_t seed)
{
    const Noise grain(seed);
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(h);
        for (int x = 0; x < w; ++x) {
            // A period of 1 << 16 cells is far wider than any card at 24 pixels per cell, so the
            // ground does not repeat within a card.
            const float n = grain.fractal(static_cast<float>(x) / 24.0f, static_cast<float>(y) / 24.0f, 1 << 16, 4);
            // The offset reads lattice points away from those the fractal uses at the same pixel.
            const float fine = grain.lattice(x + 7919, y);
            // The ground darkens from kShow towards kDeep going down.
            Colour c = mix(palette::kShow, palette::kDeep, v * 0.9f);
            c = scaled(c, 0.75f + 0.35f * n + 0.08f * fine);
            image.set(x, y, c);
        }
    }
    Mask frame(w, h);
    const Point centre{static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f};
    // outer is the half-size less the margin, so the frame sits kCardMargin pixels inside every
    // edge.
    const Point outer{centre.x - kCardMargin, centre.y - kCardMargin};
    // The absolute distance minus 0.7 draws a 1.4-pixel band along the box outline instead of
    // filling it.
    fillShape(frame, [&](Point p) { return std::fabs(roundedBoxDistance(p, centre, outer, 10.0f)) - 0.7f; });
    image.paint(frame, palette::kMint, 0, 0, 0.55f);
}

void glowingType(Image& image, const Mask& type, Colour ink, float glow)
{
    // The halo is laid down before the ink, so the crisp type stays on top.
    image.add(type.blurred(5, 3), scaled(palette::kGlow, glow));
    image.paint(type, ink);
}

} // namespace

Image makePoem(TextRenderer& text, const Lines& lines, int width, int height)
{
    Image image(width, height, palette::kBlack);
    TextStyle style;
    style.font = "DejaVuSerif.ttf";
    style.lineHeight = 1.45f;
    // Start at 30 for landscape strips and 34 otherwise, within the margins.
    style.pixelSize = fittingSize(text, lines, style, width - 2 * kCardMargin, width > height ? 30 : 34);
    // One line per equal band of the height, so a scene can cut the poem into lines by uv bands.
    const int band = lines.empty() ? height : height / static_cast<int>(lines.size());
    // Shrinks further until a single line fits its band.
    while (text.blockHeight(1, style) > band && style.pixelSize > 8) {
        --style.pixelSize;
    }
    Mask type(width, height);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Each line is centred in its band: band 80 and block height 50 put line i at i * 80 + 15.
        const int top = static_cast<int>(i) * band + (band - text.blockHeight(1, style)) / 2;
        text.draw(type, Lines{lines[i]}, style, width / 2, top);
    }
    image.add(type.blurred(6, 3), scaled(palette::kGlow, 1.4f));
    // Type is added in paper rather than painted, so over black it reads as paper times coverage
    // plus the glow.
    image.add(type, palette::kPaper);
    return image;
}

Image makeCard(TextRenderer& text, const Lines& lines, int width, int height)
{
    Image image(width, height);
    // Seeded from the size, so cards of equal size share a ground: 512 x 256 gives 512 * 31 + 256
    // = 16128.
    cardGround(image, static_cast<uint32_t>(width * 31 + height));
    if (lines.empty()) {
        return image;
    }
    // The first line is the title; the rest, possibly none, is the body.
    const Lines title(lines.begin(), lines.begin() + 1);
    const Lines body(lines.begin() + 1, lines.end());
    // Two margins on each side, leaving the text clear of the inset frame.
    const int inner = width - 4 * kCardMargin;

    TextStyle titleStyle;
    titleStyle.font = "DejaVuSans-Bold.ttf";
    titleStyle.tracking = 2;
    // The title is held to three quarters of the inner width, starting from a sixth of the height.
    titleStyle.pixelSize = fittingSize(text, title, titleStyle, inner * 3 / 4, height / 6);
    TextStyle bodyStyle;
    bodyStyle.font = "DejaVuSans.ttf";
    bodyStyle.lineHeight = 1.5f;
    // The body starts at a sixth of the title's share, a fourteenth of the height, but never below
    // 16 pixels.
    bodyStyle.pixelSize = fittingSize(text, body, bodyStyle, inner, std::max(16, height / 14));

    const int gap = titleStyle.pixelSize / 2;
    const int total = text.blockHeight(1, titleStyle) + gap + text.blockHeight(body.size(), bodyStyle);
    // Title, gap and body are centred as one block.
    const int top = (height - total) / 2;

    Mask titleMask(width, height);
    text.draw(titleMask, title, titleStyle, width / 2, top);
    glowingType(image, titleMask, palette::kPaper, 1.3f);

    Mask rule(width, height);
    // The rule sits halfway down the gap, spans 30% to 70% of the width and is 1.6 pixels thick.
    const float ruleY = static_cast<float>(top + text.blockHeight(1, titleStyle) + gap / 2);
    fillShape(rule, [&](Point p) { return limbDistance(p, {width * 0.3f, ruleY}, {width * 0.7f, ruleY}, 0.8f, 0.8f); });
    image.paint(rule, palette::kMoss);

    Mask bodyMask(width, height);
    text.draw(bodyMask, body, bodyStyle, width / 2, top + text.blockHeight(1, titleStyle) + gap);
    glowingType(image, bodyMask, palette::kMint, 0.5f);
    return image;
}

Image makeLogo(TextRenderer& text, bool bare)
{
    Image image(kLogoSize, kLogoSize, palette::kBlack);
    if (!bare) {
        // Without bare the logo gets the card ground with a fixed seed; bare leaves it black.
        cardGround(image, 77);
    }
    const Point centre{kLogoSize * 0.5f, kLogoSize * 0.5f};
    Mask rings(kLogoSize, kLogoSize);
    fillShape(rings, [&](Point p) {
        const float r = std::hypot(p.x - centre.x, p.y - centre.y);
        const float angle = std::atan2(p.y - centre.y, p.x - centre.x);
        // A ring that carries a signal: its radius wobbles eight times around.
        const float wobble = 4.0f * std::sin(angle * 8.0f);
        // The outer ring wobbles between radii 94 and 102 and is 3.2 pixels thick, the inner ring
        // sits at 86 and is 1.6 thick; the minimum of the two distances unions them.
        const float a = std::fabs(r - (98.0f + wobble)) - 1.6f;
        const float b = std::fabs(r - 86.0f) - 0.8f;
        return std::min(a, b);
    });
    image.add(rings.blurred(4, 3), scaled(palette::kGlow, 1.2f));
    image.paint(rings, palette::kMint);

    TextStyle style;
    style.font = "DejaVuSans-Bold.ttf";
    style.tracking = 1;
    const Lines word{"tovnik"};
    // Held to 140 pixels so the word clears the inner ring.
    style.pixelSize = fittingSize(text, word, style, 140, 48);
    Mask type(kLogoSize, kLogoSize);
    // Centred vertically by its pixel size.
    text.draw(type, word, style, kLogoSize / 2, (kLogoSize - style.pixelSize) / 2);
    glowingType(image, type, palette::kPaper, 1.5f);
    return image;
}

Image makeTiledWords(TextRenderer& text, const Lines& lines)
{
    Image image(kTiledSize, kTiledSize, palette::kShow);
    Lines words;
    // Lines are split on whitespace and all words flattened into one list.
    for (const std::string& line : lines) {
        std::istringstream split(line);
        std::string word;
        while (split >> word) {
            words.push_back(word);
        }
    }
    if (words.empty()) {
        return image;
    }
    constexpr int kRows = 8;
    constexpr int kRowHeight = kTiledSize / kRows;
    constexpr int kWordsPerRow = 3;
    TextStyle style;
    style.font = "DejaVuSansMono-Bold.ttf";
    // Each word must fit a third of the tile less 10 pixels, starting from 20.
    style.pixelSize = fittingSize(text, words, style, kTiledSize / kWordsPerRow - 10, 20);
    Mask bright(kTiledSize, kTiledSize);
    Mask dim(kTiledSize, kTiledSize);
    size_t next = 0;
    for (int row = 0; row < kRows; ++row) {
        // Odd rows shift by half a column (256 / 3 / 2 = 42 pixels in integer arithmetic), giving
        // a brick pattern.
        const int offset = (row % 2) * (kTiledSize / kWordsPerRow / 2);
        for (int k = 0; k < kWordsPerRow; ++k) {
            // Column centres: row 0, k = 1 gives 85 + 42 = 127; row 1 adds 42, giving 169.
            const int x = offset + k * kTiledSize / kWordsPerRow + kTiledSize / kWordsPerRow / 2;
            const int top = row * kRowHeight + (kRowHeight - style.pixelSize) / 2;
            // Masks alternate in a checkerboard; words cycle through the list, repeating when
            // there are fewer than 24.
            text.draw((row + k) % 2 == 0 ? bright : dim, {words[next % words.size()]}, style, x, top, true);
            ++next;
        }
    }
    Mask underline(kTiledSize, kTiledSize);
    fillShape(underline, [&](Point p) {
        // Within each 32-pixel row only the pixel at the top of the band is inside: its centre
        // gives distance -0.5 and full coverage, the next gives 0.5 and none.
        const float within = std::fmod(p.y, static_cast<float>(kRowHeight));
        return std::fabs(within - 0.5f) - 0.5f;
    });
    // The underlines go down before the words so the words sit over them.
    image.paint(underline, palette::kDeep, 0, 0, 0.6f);
    image.paint(dim, palette::kMoss);
    image.paint(bright, palette::kMint);
    return image;
}

Image makeSyllableTile(TextRenderer& text, const std::string& syllable, int index)
{
    Image image(kTileSize, kTileSize, palette::kDeep);
    const Point centre{kTileSize * 0.5f, kTileSize * 0.5f};
    const Point half{kTileSize * 0.5f - 5.0f, kTileSize * 0.5f - 5.0f};
    Mask plate(kTileSize, kTileSize);
    // The plate is inset 5 pixels from the tile edges with 12-pixel corners.
    fillShape(plate, [&](Point p) { return roundedBoxDistance(p, centre, half, 12.0f); });
    Image face(kTileSize, kTileSize);
    const Noise grain(90 + static_cast<uint32_t>(index));
    for (int y = 0; y < kTileSize; ++y) {
        for (int x = 0; x < kTileSize; ++x) {
            const float v = static_cast<float>(y) / kTileSize;
            const float n = grain.fractal(static_cast<float>(x) / 16.0f, static_cast<float>(y) / 16.0f, 8, 3);
            face.set(x, y, scaled(mix(palette::kMoss, palette::kShow, v), 0.8f + 0.3f * n));
        }
    }
    for (int y = 0; y < kTileSize; ++y) {
        for (int x = 0; x < kTileSize; ++x) {
            // Plate coverage blends the noisy face over the deep ground, giving soft corners.
            image.set(x, y, mix(image.at(x, y), face.at(x, y), plate.at(x, y)));
        }
    }
    Mask border(kTileSize, kTileSize);
    // Offsetting the distance by 3 draws a 1.6-pixel ring 3 pixels inside the plate's edge.
    fillShape(border, [&](Point p) { return std::fabs(roundedBoxDistance(p, centre, half, 12.0f) + 3.0f) - 0.8f; });
    image.paint(border, palette::kMint, 0, 0, 0.7f);

    TextStyle style;
    style.font = "DejaVuSans-Bold.ttf";
    style.pixelSize = fittingSize(text, {syllable}, style, kTileSize - 28, 64);
    Mask type(kTileSize, kTileSize);
    // Raised 6 pixels above centre to leave room for the meter.
    text.draw(type, {syllable}, style, kTileSize / 2, (kTileSize - style.pixelSize) / 2 - 6);
    // A shadow offset 2 right and 3 down is painted before the type so it sits beneath.
    image.paint(type.blurred(2, 2), palette::kDeep, 2, 3, 0.8f); // drop shadow
    glowingType(image, type, palette::kPaper, 0.8f);

    // A level meter along the bottom: each tile shows a different reading.
    constexpr int kBars = 12;
    // lit runs from 3 to 12; for example index 3 gives 3 + 15 % 10 = 8 lit bars.
    const int lit = 3 + (index * 5) % (kBars - 2);
    Mask bars(kTileSize, kTileSize);
    Mask litBars(kTileSize, kTileSize);
    for (int i = 0; i < kBars; ++i) {
        // Bar centres are 7.6 pixels apart from x = 22 to 105.6, 20 pixels above the bottom.
        const Point c{22.0f + static_cast<float>(i) * 7.6f, kTileSize - 20.0f};
        // Each bar is 4.8 by 8 pixels, going to the lit or unlit mask so the two can take
        // different colours.
        fillShape(i < lit ? litBars : bars, [&](Point p) { return roundedBoxDistance(p, c, {2.4f, 4.0f}, 1.0f); });
    }
    image.paint(bars, palette::kDeep, 0, 0, 0.8f);
    image.paint(litBars, palette::kMint);

    char number[16];
    // Numbers count from 1 with two digits: index 0 shows 01.
    std::snprintf(number, sizeof number, "%02d", index + 1);
    TextStyle small;
    small.font = "DejaVuSansMono.ttf";
    small.pixelSize = 11;
    small.align = Align::Left;
    Mask label(kTileSize, kTileSize);
    text.draw(label, {number}, small, 14, 12);
    image.paint(label, palette::kMint, 0, 0, 0.8f);
    return image;
}

} // namespace tovnik::texturegen
