#pragma once
// One texture over the whole square (-1, -1) to (1, 1) of the current model-view, texture (0, 0)
// at the bottom left. Colour, blending and both matrices are the caller's.
namespace tovnik {

class ImageTexture;

void drawTexturedQuad(const ImageTexture& texture);

} // namespace tovnik
