#pragma once
// The screen-feedback overlays of clear modes 1 to 3: one full-screen translucent quad blended over
// what the previous frame left in the colour buffer, so that moving images trail, burn in or take a
// tint. Each leaves depth test, culling and depth writes on, blending, texturing and lighting off.

namespace tovnik {

// Previous colour x 0.9.
void trailOverlay();
// Previous colour squared, plus (0.01, 0.09, 0.04).
void burnOverlay();
// Previous colour x (1, 0, 0.5) plus previous colour x (1 - destination alpha).
void tintOverlay();

} // namespace tovnik
