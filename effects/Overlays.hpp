#pragma once
// Placeholder until the effects land: the screen-feedback overlays of clear modes 1 to 3.
namespace tovnik {
inline void trailOverlay() {}
inline void burnOverlay() {}
inline void tintOverlay() {}
} // namespace tovnik
