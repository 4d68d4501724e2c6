/*
 * Each pull renders the mixer's next frames on the caller's thread while started, silence
 * otherwise.
 */
#include "audio/OfflineOutput.hpp"

#include <algorithm>

namespace tovnik {

bool OfflineOutput::pull(int16_t* samples, size_t frames)
{
    if (running_) {
        mixer_.render(samples, frames);
    } else {
        std::fill(samples, samples + frames * 2, int16_t{0});
    }
    return true;
}

} // namespace tovnik
