#pragma once
// The show's pseudo-random generator: a 32-bit linear congruential state, 1 at program start.
// next(): state = state * 214013 + 2531011 (mod 2^32), result (state >> 16) & 0x7FFF, 0..32767.
// Every random draw of the show comes from the one sequence behind nextShowRandom(); other threads
// (the music's noise effect) own a RandomGenerator of their own so the show's sequence stays exact.
#include <cstdint>

namespace tovnik {

class RandomGenerator {
public:
    static constexpr uint32_t kMultiplier = 214013u;
    static constexpr uint32_t kIncrement = 2531011u;
    static constexpr int kMax = 32767;
    static constexpr uint32_t kStartSeed = 1; // the state at program start

    explicit RandomGenerator(uint32_t seed = kStartSeed) : state_(seed) {}

    void seed(uint32_t seed) { state_ = seed; }
    int next()
    {
        state_ = state_ * kMultiplier + kIncrement;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }
    uint32_t state() const { return state_; }

private:
    uint32_t state_;
};

// The show's one sequence.
RandomGenerator& showRandom();
inline void seedShowRandom(uint32_t seed) { showRandom().seed(seed); }
inline int nextShowRandom() { return showRandom().next(); }

} // namespace tovnik
