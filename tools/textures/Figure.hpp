#pragma once
// The figure and the blood: the skin of the skinned figure (its shading baked for a limb seen from
// the front), and three splatters of blood on the shadow green.
#include "tools/textures/Image.hpp"

namespace tovnik::texturegen {

// 256 x 512: u around a limb (the middle faces the viewer), top of the head at the top.
Image makeFigure();
// 256 x 256; variant 0, 1 or 2.
Image makeBlood(int variant);

} // namespace tovnik::texturegen
