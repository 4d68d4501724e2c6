#pragma once
// The output of the capture program and the tests: nothing plays by itself; each pull renders the
// next frames of the mixer on the caller's thread, so a run pulls exactly the samples that belong
// to each picture frame and every run gives the same samples and levels.
#include "audio/AudioOutput.hpp"

namespace tovnik {

class OfflineOutput : public AudioOutput {
public:
    explicit OfflineOutput(Mixer& mixer) : mixer_(mixer) {}

    void start() override { running_ = true; }
    void stop() override { running_ = false; }
    bool pull(int16_t* samples, size_t frames) override;

private:
    Mixer& mixer_;
    bool running_ = false;
};

} // namespace tovnik
