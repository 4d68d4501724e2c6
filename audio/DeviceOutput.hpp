#pragma once
// The real-time output: SDL2's default audio device, interleaved signed 16-bit stereo at the
// mixer's frequency; SDL's audio thread calls the mixer for every block the device needs.
#include "audio/AudioOutput.hpp"

#include <memory>

namespace tovnik {

class DeviceOutput : public AudioOutput {
public:
    static constexpr int kBlockFrames = 1024;

    // Nothing when SDL has no audio device to open.
    static std::unique_ptr<DeviceOutput> open(int frequency, Mixer& mixer);
    ~DeviceOutput() override;

    void start() override;
    void stop() override;
    bool pull(int16_t*, size_t) override { return false; }

private:
    DeviceOutput(uint32_t device, Mixer& mixer) : device_(device), mixer_(mixer) {}
    static void fill(void* user, uint8_t* stream, int length);

    uint32_t device_;
    Mixer& mixer_;
};

} // namespace tovnik
