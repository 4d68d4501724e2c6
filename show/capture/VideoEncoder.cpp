#include "show/capture/VideoEncoder.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace tovnik {
namespace {

constexpr int kAudioInputFd = 3; // ffmpeg reads the samples from "pipe:3"
constexpr int kFirstSpareFd = 10;
constexpr int kPipeBytes = 1 << 20;
constexpr int kExecFailed = 127;

void closeFd(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

VideoEncoder::~VideoEncoder() { close(); }

bool VideoEncoder::open(const std::string& path, int width, int height, int fps, int sampleRate)
{
    int video[2];
    int audio[2];
    if (pipe2(video, O_CLOEXEC) != 0) {
        return false;
    }
    if (pipe2(audio, O_CLOEXEC) != 0) {
        ::close(video[0]);
        ::close(video[1]);
        return false;
    }
    fcntl(video[1], F_SETPIPE_SZ, kPipeBytes);
    fcntl(audio[1], F_SETPIPE_SZ, kPipeBytes);

    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = std::to_string(fps);
    const std::string frequency = std::to_string(sampleRate);
    const std::string audioInput = "pipe:" + std::to_string(kAudioInputFd);
    const std::vector<std::string> arguments = {
        "ffmpeg",
        "-hide_banner",
        "-loglevel",
        "error",
        "-nostdin",
        "-y",
        // Both inputs are raw and fully described: ffmpeg must not wait for seconds of one input
        // while the other's pipe is full.
        "-probesize",
        "32",
        "-analyzeduration",
        "0",
        "-thread_queue_size",
        "64",
        "-f",
        "rawvideo",
        "-pix_fmt",
        "rgb24",
        "-video_size",
        size,
        "-framerate",
        rate,
        "-i",
        "pipe:0",
        "-probesize",
        "32",
        "-analyzeduration",
        "0",
        "-thread_queue_size",
        "64",
        "-f",
        "s16le",
        "-ar",
        frequency,
        "-ac",
        "2",
        "-i",
        audioInput,
        "-map",
        "0:v",
        "-map",
        "1:a",
        "-vf",
        "vflip",
        "-c:v",
        "libx264",
        "-preset",
        "veryfast",
        "-crf",
        "18",
        "-pix_fmt",
        "yuv420p",
        "-c:a",
        "aac",
        "-b:a",
        "192k",
        "-movflags",
        "+faststart",
        path,
    };
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    child_ = fork();
    if (child_ == 0) {
        // Only async-signal-safe calls from here to exec. The read ends move out of the way
        // first, so neither can be overwritten by the other's dup2.
        const int videoIn = fcntl(video[0], F_DUPFD, kFirstSpareFd);
        const int audioIn = fcntl(audio[0], F_DUPFD, kFirstSpareFd);
        if (videoIn < 0 || audioIn < 0 || dup2(videoIn, STDIN_FILENO) < 0 || dup2(audioIn, kAudioInputFd) < 0) {
            _exit(kExecFailed);
        }
        execvp(argv[0], argv.data());
        _exit(kExecFailed);
    }
    ::close(video[0]);
    ::close(audio[0]);
    videoPipe_ = video[1];
    audioPipe_ = audio[1];
    if (child_ < 0) {
        closeFd(videoPipe_);
        closeFd(audioPipe_);
        return false;
    }
    frameBytes_ = static_cast<size_t>(width) * height * 3;
    failed_ = false;
    return true;
}

bool VideoEncoder::writeAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (!failed_ && size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            failed_ = true;
            break;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return !failed_;
}

bool VideoEncoder::writeFrame(const uint8_t* rgbBottomUp)
{
    return videoPipe_ >= 0 && writeAll(videoPipe_, rgbBottomUp, frameBytes_);
}

bool VideoEncoder::writeAudio(const int16_t* samples, size_t frames)
{
    return audioPipe_ >= 0 && writeAll(audioPipe_, samples, frames * 2 * sizeof(int16_t));
}

bool VideoEncoder::close()
{
    if (child_ < 0) {
        return false;
    }
    closeFd(videoPipe_);
    closeFd(audioPipe_);
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(child_, &status, 0);
    } while (waited < 0 && errno == EINTR);
    child_ = -1;
    return waited >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !failed_;
}

} // namespace tovnik
