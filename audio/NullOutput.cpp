#include "audio/NullOutput.hpp"

#include "base/WorkerThreads.hpp"

namespace tovnik {

NullOutput::NullOutput(int frequency, Mixer& mixer)
    : frequency_(frequency), mixer_(mixer), block_(kBlockFrames * 2)
{
    // Without worker threads (the web page) nothing renders: the music stands still and its levels
    // stay at zero.
    if constexpr (kWorkerThreads) {
        thread_ = std::thread([this] { run(); });
    }
}

NullOutput::~NullOutput()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void NullOutput::start()
{
    {
        std::lock_guard lock(mutex_);
        running_ = true;
    }
    changed_.notify_all();
}

void NullOutput::stop()
{
    // Taking the lock waits for a block being rendered: none is rendered after this.
    std::lock_guard lock(mutex_);
    running_ = false;
}

void NullOutput::run()
{
    std::unique_lock lock(mutex_);
    while (!closing_) {
        changed_.wait(lock, [this] { return running_ || closing_; });
        // Blocks are due at the real-time pace from the moment the output starts.
        const Clock::time_point started = Clock::now();
        uint64_t framesRendered = 0;
        while (running_ && !closing_) {
            mixer_.render(block_.data(), kBlockFrames);
            framesRendered += kBlockFrames;
            const auto due = started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                           static_cast<double>(framesRendered) / frequency_));
            changed_.wait_until(lock, due, [this] { return !running_ || closing_; });
        }
    }
}

} // namespace tovnik
