#pragma once
// The figure and the blood: a human silhouette with raised arms (falling or rising, the picture
// does not say which) glowing on black, and three splatters of blood on the shadow green.
#include "tools/textures/Image.hpp"

namespace tovnik::texturegen {

// Coverage of the silhouette in a 256 x 512 frame, feet at the bottom.
Mask figureMask();
// 256 x 512.
Image makeFigure();
// 256 x 256; variant 0, 1 or 2.
Image makeBlood(int variant);

} // namespace tovnik::texturegen
