#pragma once
// The show's colours for generated pictures, RGB 0..1. Everything leans on the dark green the show
// clears to (0.1, 0.3, 0.2); blood is the one warm colour.
#include "tools/textures/Image.hpp"

namespace tovnik::texturegen::palette {

inline constexpr Colour kBlack{0.0f, 0.0f, 0.0f};
inline constexpr Colour kDeep{0.02f, 0.07f, 0.05f};      // the green of the shadows
inline constexpr Colour kShow{0.10f, 0.30f, 0.20f};      // the show's clear colour
inline constexpr Colour kMoss{0.22f, 0.52f, 0.36f};      // lit green
inline constexpr Colour kMint{0.70f, 0.93f, 0.80f};      // pale type and lines
inline constexpr Colour kPaper{0.93f, 1.00f, 0.96f};     // the brightest white, faintly green
inline constexpr Colour kWarmWhite{1.00f, 0.92f, 0.78f}; // the figure's core
inline constexpr Colour kGlow{0.10f, 0.42f, 0.26f};      // halo added around type and the figure
inline constexpr Colour kBloodDark{0.26f, 0.00f, 0.02f};
inline constexpr Colour kBlood{0.62f, 0.03f, 0.06f};
inline constexpr Colour kBloodBright{0.86f, 0.12f, 0.12f};

} // namespace tovnik::texturegen::palette
