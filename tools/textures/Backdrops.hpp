#pragma once
// Procedural backdrops: the slow green cloud field behind everything (drawn brightening), the
// grain-and-vignette layer close to the camera (drawn multiplying) and the blanker's black.
#include "tools/textures/Image.hpp"

namespace tovnik::texturegen {

// 1024 x 512, tiles left to right: clouds, traced signal lines and a faint dot grid.
Image makeBackground();
// 256 x 256: near-white grain with soft shadows and a dark vignette towards the edges.
Image makeNoiseHi();
Image makeBlack();

} // namespace tovnik::texturegen
