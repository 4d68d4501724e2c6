/*
 * Builds the ffmpeg command line for one MP4 and forwards frames and samples to the child process.
 * A sticky failure flag means that once any write fails, every later write is skipped and close()
 * reports failure.
 */
#include "show/capture/VideoEncoder.hpp"

#include <initializer_list>
#include <vector>

namespace tovnik {

VideoEncoder::~VideoEncoder() { close(); }

EncoderStart VideoEncoder::open(const std::string& path, int width, int height, int fps, int sampleRate)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = std::to_string(fps);
    const std::string frequency = std::to_string(sampleRate);
    const std::string audioInput = "pipe:" + std::to_string(EncoderProcess::kSecondInputDescriptor);
    // Both inputs are raw and fully described: ffmpeg must not wait for seconds of one input while
    // the other's pipe is full.
    const std::vector<std::string> rawInput = {"-probesize", "32", "-analyzeduration", "0", "-thread_queue_size", "64"};
    std::vector<std::string> arguments = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    const auto add = [&arguments](std::initializer_list<std::string> words) {
        arguments.insert(arguments.end(), words);
    };
    // The raw-input options are repeated because ffmpeg applies input options only to the next -i.
    arguments.insert(arguments.end(), rawInput.begin(), rawInput.end());
    add({"-f", "rawvideo", "-pix_fmt", "bgra", "-video_size", size, "-framerate", rate, "-i", "pipe:0"});
    arguments.insert(arguments.end(), rawInput.begin(), rawInput.end());
    add({"-f", "s16le", "-ar", frequency, "-ac", "2", "-i", audioInput});
    // vflip turns the bottom-up frames the right way up. yuv420p needs an even width and height
    // with libx264.
    add({"-map", "0:v", "-map", "1:a", "-vf", "vflip"});
    add({"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p"});
    add({"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", path});
    const EncoderStart result = process_.start(arguments);
    started_ = result == EncoderStart::Started;
    frameBytes_ = static_cast<size_t>(width) * height * kBytesPerPixel;
    failed_ = false;
    return result;
}

bool VideoEncoder::writeFrame(const uint8_t* bgraBottomUp)
{
    failed_ = failed_ || !started_ || !process_.writeFirstInput(bgraBottomUp, frameBytes_);
    return !failed_;
}

bool VideoEncoder::writeAudio(const int16_t* samples, size_t frames)
{
    // Each frame is two channels of 2 bytes, so 1024 frames are 4096 bytes. After endAudio() the
    // pipe is closed, so any further call fails and marks the frames as failed too.
    failed_ = failed_ || !started_ || !process_.writeSecondInput(samples, frames * 2 * sizeof(int16_t));
    return !failed_;
}

void VideoEncoder::endAudio() { process_.endSecondInput(); }

bool VideoEncoder::close()
{
    if (!started_) {
        return false;
    }
    // Cleared first, so that the destructor's close() after an explicit one returns false without
    // waiting on ffmpeg again.
    started_ = false;
    return process_.finish() && !failed_;
}

} // namespace tovnik
