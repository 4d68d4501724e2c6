#pragma once
// Pictures made of words: the poems (white on black, glowing, for additive drawing), the credits
// and greetings cards, the logo, the tiling word field and the scroller's syllable tiles.
#include "tools/textures/Image.hpp"
#include "tools/textures/TextRenderer.hpp"

#include <string>
#include <vector>

namespace tovnik::texturegen {

using Lines = std::vector<std::string>;

// White lines on black, each centred in its own equal band of the height (line i of n fills rows
// i * height / n to (i + 1) * height / n).
Image makePoem(TextRenderer& text, const Lines& lines, int width, int height);
// First line the title, the rest below it.
Image makeCard(TextRenderer& text, const Lines& lines, int width, int height);
Image makeLogo(TextRenderer& text, bool bare);
// 256 x 256, wraps in both directions: rows of words on the show green.
Image makeTiledWords(TextRenderer& text, const Lines& lines);
// 128 x 128 plate with one syllable; index counts from 0 and varies the plate's details.
Image makeSyllableTile(TextRenderer& text, const std::string& syllable, int index);

} // namespace tovnik::texturegen
