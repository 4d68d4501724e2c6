/*
 * Turns a fixed table of entry names into prefetch requests on the given archive, one per name:
 * each scene file, then the textures it first loads, so man.qiv, which loads none not loaded
 * before, stands alone.
 */
#include "show/StartupEntries.hpp"

namespace tovnik {
namespace {

// One line per scene.
// clang-format off
constexpr const char* kStartupEntries[] = {
    "noise_far.qiv",   "background_1024_512.tga",
    "noise_close.qiv", "noise_hi.tga",
    "scrolly.qiv",     "_ca.tga", "_lo.tga", "_x.tga", "_do.tga", "_mo.tga", "_oj.tga", "_ui.tga", "_ce.tga",
    "blood.qiv",       "blood0.tga", "blood1.tga", "blood2.tga",
    "fall.qiv",        "tovnikman_256_512.tga",
    "man.qiv",
    "cube.qiv",        "tiledwords_256_256.tga",
    "poems.qiv",       "glogobare_256_256.tga", "poem1_512_256.tga", "poem2_256_512.tga", "poem3_256_512.tga",
    "credits.qiv",     "credits.tga", "greets.tga",
    "blanker.qiv",     "black.tga",
};
// clang-format on

} // namespace

std::vector<EntryRequest> startupEntries(EmbeddedArchive content)
{
    std::vector<EntryRequest> requests;
    // Table order is kept, matching the order Demo::init asks for the entries.
    for (const char* name : kStartupEntries) {
        requests.push_back(EntryRequest{content, name});
    }
    return requests;
}

} // namespace tovnik
