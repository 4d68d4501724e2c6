/*
 * Runs a worker thread that writes pictures to the encoder while the caller draws, cycling a fixed
 * pool of kPictureBuffers buffers through two queues under one mutex. free_ holds the buffers
 * take() may hand out, and queued_ holds buffers sent but not yet written. One condition variable
 * wakes both the worker and any take() waiting for a free buffer.
 */
#include "show/capture/EncoderFeed.hpp"

namespace tovnik {

EncoderFeed::EncoderFeed(VideoEncoder& encoder, size_t pictureBytes)
    : encoder_(encoder), pictures_(kPictureBuffers, std::vector<uint8_t>(pictureBytes))
{
    for (std::vector<uint8_t>& picture : pictures_) {
        free_.push_back(&picture);
    }
    // The thread starts last, once free_ is full. Pointers into pictures_ stay valid because that
    // vector is never resized.
    thread_ = std::thread([this] { work(); });
}

EncoderFeed::~EncoderFeed() { finish(); }

std::vector<uint8_t>& EncoderFeed::take()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !free_.empty(); });
    std::vector<uint8_t>* picture = free_.front();
    free_.pop_front();
    return *picture;
}

void EncoderFeed::send(std::vector<uint8_t>& picture)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(&picture);
    }
    changed_.notify_all();
}

bool EncoderFeed::finish()
{
    if (thread_.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            finishing_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    return !failed();
}

bool EncoderFeed::failed()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

void EncoderFeed::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The loop exits only when finishing_ is set and queued_ is empty, so finish() drains
        // every picture already sent.
        changed_.wait(lock, [this] { return !queued_.empty() || finishing_; });
        if (queued_.empty()) {
            return;
        }
        std::vector<uint8_t>* picture = queued_.front();
        queued_.pop_front();
        const bool goOn = !failed_;
        lock.unlock();
        // The write happens without the lock, so take() and send() go on meanwhile. After a
        // failure, pictures still return to free_ unwritten, so take() never waits on a dead
        // encoder.
        const bool written = goOn && encoder_.writeFrame(picture->data());
        lock.lock();
        failed_ = failed_ || !written;
        free_.push_back(picture);
        changed_.notify_all();
    }
}

} // namespace tovnik
