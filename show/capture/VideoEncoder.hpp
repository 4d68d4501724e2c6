#pragma once
// Encodes the capture's frames and music into an MP4 file through ffmpeg (see EncoderProcess): raw
// BGRA frames (bottom row first, as glReadPixels gives them; the framebuffer's own layout, which
// reads back with no conversion) go down one pipe, interleaved signed 16-bit stereo samples down
// another, and ffmpeg muxes H.264 and AAC.
#include "show/capture/EncoderProcess.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovnik {

class VideoEncoder {
public:
    static constexpr int kBytesPerPixel = 4;

    VideoEncoder() = default;
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Starts ffmpeg writing `path`.
    EncoderStart open(const std::string& path, int width, int height, int fps, int sampleRate);
    // False once ffmpeg has stopped taking data (it died, or the disk is full).
    bool writeFrame(const uint8_t* bgraBottomUp);
    bool writeAudio(const int16_t* samples, size_t frames);
    // No more sound: the frames still to come are pictures only.
    void endAudio();
    // Ends both streams and waits for ffmpeg; true when it wrote the file.
    bool close();

private:
    EncoderProcess process_;
    bool started_ = false;
    size_t frameBytes_ = 0;
    bool failed_ = false;
};

} // namespace tovnik
