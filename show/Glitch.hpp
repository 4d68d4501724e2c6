#pragma once
// The glitch: a roll of the show's random sequence, drawn anew whenever the timer has reached its
// interval. While the roll is low, and all through 236-244 s, the music's noise effect is on with a
// fresh strength each frame; otherwise it is off. Times in hundredths of a second; show time in seconds.
namespace tovnik {

class MusicPlayer;

class Glitch {
public:
    static constexpr int kRollLimit = 400;

    // The first roll is drawn when the show is made.
    Glitch();

    // Once per frame, before the parts draw: `frameStep` is the frame clock's step.
    void update(float frameStep, float showTime, MusicPlayer& music);
    // Whether the current roll switches the glitch on.
    bool rolledOn() const { return roll < kRollLimit; }

    int roll = 0;
    float timer = 0.0f;
    float interval = 0.01f;
};

} // namespace tovnik
