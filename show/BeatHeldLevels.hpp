#pragma once
// The music's output levels as the noise flood (layer variant 3) follows them: read on the first
// frame the flood draws in each beat and held until the next beat. The flood turns and slides its
// fine noise with the levels; following them on every frame repatterned it up to 60 times a second,
// which flashes in every small area of the screen. Held, it jumps with the beat at most twice a
// second and drifts only with its own slow spin in between.

namespace tovnik {

class BeatHeldLevels {
public:
    // The soundtrack's beat: 120 beats a minute.
    static constexpr float kBeatSeconds = 0.5f;

    // The levels for a frame at `showTime` whose readings are `left` and `right`: the readings
    // themselves on the first frame of a beat, the ones taken then on the rest of it.
    void take(float showTime, int left, int right);
    int left() const { return left_; }
    int right() const { return right_; }

private:
    long beat_ = -1;
    int left_ = 0;
    int right_ = 0;
};

} // namespace tovnik
