#pragma once
// Reads the capture's frames back as the video encoder takes them (BGRA, bottom row first), through two pixel buffer
// objects used in turn: the read of a frame is queued as soon as it is drawn and collected while the next one is being
// drawn, so the drawing never waits for the copy. Without pixel buffer objects each read is made at once and kept until
// collected. Main thread only, with the GL context current.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovnik {

class FrameReadback {
public:
    FrameReadback(int width, int height);
    ~FrameReadback();
    FrameReadback(const FrameReadback&) = delete;
    FrameReadback& operator=(const FrameReadback&) = delete;

    size_t frameBytes() const { return frameBytes_; }
    // Starts reading the frame just drawn. At most two reads may wait to be collected.
    void start();
    // Reads started and not yet collected.
    int waiting() const { return started_ - collected_; }
    // Copies the oldest read still waiting into `pixels` (frameBytes() long); false when the driver
    // could not hand it over.
    bool collect(uint8_t* pixels);

private:
    struct BufferCalls;
    // The pixel buffer entry points, looked up once; null when the driver has none.
    static const BufferCalls* loadBufferCalls();

    int width_;
    int height_;
    size_t frameBytes_;
    const BufferCalls* calls_ = nullptr; // null without pixel buffer objects
    unsigned int buffers_[2] = {};
    std::vector<uint8_t> unbuffered_[2];
    int started_ = 0;   // reads started so far
    int collected_ = 0; // reads collected so far
};

} // namespace tovnik
