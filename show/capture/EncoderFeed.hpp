#pragma once
// Hands the capture's pictures to the video encoder from a thread of its own, so that drawing the
// next frame and writing this one to ffmpeg overlap. Pictures go out in the order they were sent.
// The sender fills a picture buffer taken with take(), then hands it over with send(); take()
// waits while every buffer is still queued or being written. The sound does not come this way:
// the capture writes it as it plays, ahead of the pictures, so ffmpeg never waits for sound stuck
// behind a full picture pipe.
#include "show/capture/VideoEncoder.hpp"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tovnik {

class EncoderFeed {
public:
    static constexpr int kPictureBuffers = 3;

    // Pictures of `pictureBytes` bytes each go to `encoder`, which must outlive the feed.
    EncoderFeed(VideoEncoder& encoder, size_t pictureBytes);
    ~EncoderFeed();
    EncoderFeed(const EncoderFeed&) = delete;
    EncoderFeed& operator=(const EncoderFeed&) = delete;

    std::vector<uint8_t>& take();
    void send(std::vector<uint8_t>& picture);
    // Waits until every picture sent is written and stops the thread; false when a write failed.
    bool finish();
    // True once a write has failed: the encoder stopped taking pictures.
    bool failed();

private:
    void work();

    VideoEncoder& encoder_;
    std::vector<std::vector<uint8_t>> pictures_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<uint8_t>*> free_;
    std::deque<std::vector<uint8_t>*> queued_;
    bool finishing_ = false;
    bool failed_ = false;
    std::thread thread_;
};

} // namespace tovnik
