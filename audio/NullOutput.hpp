#pragma once
// The output where there is no audio device: a thread of its own renders blocks of the mixer at
// the real-time pace and drops them, so levels and DSP callbacks work as with a device.
#include "audio/AudioOutput.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tovnik {

class NullOutput : public AudioOutput {
public:
    static constexpr size_t kBlockFrames = 1024;

    NullOutput(int frequency, Mixer& mixer);
    ~NullOutput() override;

    void start() override;
    void stop() override;
    bool pull(int16_t*, size_t) override { return false; }

private:
    using Clock = std::chrono::steady_clock;
    void run();

    const int frequency_;
    Mixer& mixer_;
    std::vector<int16_t> block_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool running_ = false;
    bool closing_ = false;
    std::thread thread_;
};

} // namespace tovnik
