#include "show/StartupTextures.hpp"

#include <iterator>

namespace tovnik {
namespace {

// In load order, one line per scene file whose first draw loads a texture no earlier scene loaded.
// clang-format off
constexpr const char* kStartupTextures[] = {
    "background_1024_512.tga",                                                                    // noise_far
    "noise_hi.tga",                                                                               // noise_close
    "_ca.tga", "_lo.tga", "_x.tga", "_do.tga", "_mo.tga", "_oj.tga", "_ui.tga", "_ce.tga",        // scrolly
    "blood0.tga", "blood1.tga", "blood2.tga",                                                     // blood
    "tovnikman_256_512.tga",                                                                      // fall
    "tiledwords_256_256.tga",                                                                     // cube
    "glogobare_256_256.tga", "poem1_512_256.tga", "poem2_256_512.tga", "poem3_256_512.tga",       // poems
    "credits.tga", "greets.tga",                                                                  // credits
    "black.tga",                                                                                  // blanker
};
// clang-format on

} // namespace

std::vector<std::string> startupTextures() { return {std::begin(kStartupTextures), std::end(kStartupTextures)}; }

} // namespace tovnik
