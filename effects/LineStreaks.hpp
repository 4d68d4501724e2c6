#pragma once
// Random horizontal streaks in screen space (-1 to 1 under an identity projection): for each, a thin
// wedge from the left edge and a line from the right edge, re-randomised by every update(), their
// length scaled by the amplitude (the longest streak is amplitude / 2).
#include <memory>

namespace tovnik {

class LineStreaks {
public:
    // Replaces any earlier streaks with `count` streaks of length 0 at height 0; a count of 0 or
    // less keeps none.
    void init(int count, float amplitude);
    // Two draws per streak in order: its length, then its height.
    void update();
    void draw() const;
    void setAmplitude(float newAmplitude) { amplitude = newAmplitude; }

    float amplitude = 0.0f;
    unsigned int streakCount = 0;
    std::unique_ptr<float[]> streakLengths;
    std::unique_ptr<float[]> streakHeights;
};

} // namespace tovnik
