#pragma once
// Encodes the capture's frames and music into an MP4 file through ffmpeg, started with fork/exec
// (no shell): raw RGB frames (bottom row first, as glReadPixels gives them) go down one pipe,
// interleaved signed 16-bit stereo samples down another, and ffmpeg muxes H.264 and AAC.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovnik {

class VideoEncoder {
public:
    VideoEncoder() = default;
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Starts ffmpeg writing `path`; false when it cannot be started.
    bool open(const std::string& path, int width, int height, int fps, int sampleRate);
    // False once ffmpeg has stopped taking data (it died, or the disk is full).
    bool writeFrame(const uint8_t* rgbBottomUp);
    bool writeAudio(const int16_t* samples, size_t frames);
    // Ends both streams and waits for ffmpeg; true when it wrote the file.
    bool close();

private:
    bool writeAll(int fd, const void* data, size_t size);

    pid_t child_ = -1;
    int videoPipe_ = -1;
    int audioPipe_ = -1;
    size_t frameBytes_ = 0;
    bool failed_ = false;
};

} // namespace tovnik
