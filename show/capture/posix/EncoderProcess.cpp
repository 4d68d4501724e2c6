/*
 * Starts the encoder with fork and execvp, wiring the read ends of two pipes to the child's
 * descriptors 0 and 3 and keeping the write ends in Handles. start() looks for the program first
 * so that a missing one reports NotFound. Writes go through writeAll until the child stops
 * reading. finish() closes any write ends still open before reaping the child, so the child sees
 * end of input and can exit.
 */
#include "show/capture/EncoderProcess.hpp"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovnik {
namespace {

constexpr int kFirstSpareFd = 10;
constexpr int kPipeBytes = 1 << 20;
// The child exits with this status when its descriptors can't be set up or execvp fails, so
// finish() sees a failure.
constexpr int kExecFailed = 127;

void closeFd(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

bool isExecutableFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Whether execvp would find `program`: a path as it stands, a bare name in one of the PATH's folders.
bool programExists(const std::string& program)
{
    if (program.find('/') != std::string::npos) {
        return isExecutableFile(program);
    }
    const char* path = std::getenv("PATH");
    // An empty folder in PATH stands for the current directory, so "/usr/bin::/bin" also tries
    // "./" plus the program.
    const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t from = 0;
    for (;;) {
        const size_t to = folders.find(':', from);
        const std::string folder = folders.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (isExecutableFile((folder.empty() ? std::string(".") : folder) + "/" + program)) {
            return true;
        }
        if (to == std::string::npos) {
            return false;
        }
        from = to + 1;
    }
}

bool writeAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        // A partial write advances and loops, and a write interrupted by a signal is retried. Any
        // other error, such as EPIPE once the child has gone, ends with false.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

struct EncoderProcess::Handles {
    pid_t child = -1;
    int firstInput = -1;
    int secondInput = -1;
};

EncoderProcess::EncoderProcess() : handles_(std::make_unique<Handles>()) {}

EncoderProcess::~EncoderProcess() { finish(); }

EncoderStart EncoderProcess::start(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || !programExists(arguments[0])) {
        return EncoderStart::NotFound;
    }
    // A child that stops reading makes a write fail; it must not end this process.
    std::signal(SIGPIPE, SIG_IGN);

    int first[2];
    int second[2];
    // O_CLOEXEC keeps the write ends and the original read ends out of the exec'd child; a child
    // holding a write end would never see end of input.
    if (pipe2(first, O_CLOEXEC) != 0) {
        return EncoderStart::Failed;
    }
    if (pipe2(second, O_CLOEXEC) != 0) {
        ::close(first[0]);
        ::close(first[1]);
        return EncoderStart::Failed;
    }
    // Enlarging the pipes is best effort: the result is not checked, and a pipe keeps its default
    // size if the kernel refuses.
    fcntl(first[1], F_SETPIPE_SZ, kPipeBytes);
    fcntl(second[1], F_SETPIPE_SZ, kPipeBytes);

    // The argument array is built before fork, so the child need not allocate; its pointers stay
    // valid as long as `arguments` lives.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls from here to exec. The read ends move out of the way
        // first, so neither can be overwritten by the other's dup2.
        const int firstIn = fcntl(first[0], F_DUPFD, kFirstSpareFd);
        const int secondIn = fcntl(second[0], F_DUPFD, kFirstSpareFd);
        if (firstIn < 0 || secondIn < 0 || dup2(firstIn, STDIN_FILENO) < 0 ||
            dup2(secondIn, kSecondInputDescriptor) < 0) {
            _exit(kExecFailed);
        }
        execvp(argv[0], argv.data());
        _exit(kExecFailed);
    }
    ::close(first[0]);
    ::close(second[0]);
    // With its read ends closed, the parent gets a failed write rather than a blocked one once the
    // child has exited.
    handles_->firstInput = first[1];
    handles_->secondInput = second[1];
    if (child < 0) {
        closeFd(handles_->firstInput);
        closeFd(handles_->secondInput);
        return EncoderStart::Failed;
    }
    handles_->child = child;
    return EncoderStart::Started;
}

bool EncoderProcess::writeFirstInput(const void* data, size_t size)
{
    return handles_->firstInput >= 0 && writeAll(handles_->firstInput, data, size);
}

bool EncoderProcess::writeSecondInput(const void* data, size_t size)
{
    return handles_->secondInput >= 0 && writeAll(handles_->secondInput, data, size);
}

void EncoderProcess::endSecondInput() { closeFd(handles_->secondInput); }

bool EncoderProcess::finish()
{
    // Closing the write ends first gives the child end of input; waiting while they are open could
    // block for good on a child that reads to the end.
    closeFd(handles_->firstInput);
    closeFd(handles_->secondInput);
    if (handles_->child < 0) {
        return false;
    }
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(handles_->child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // Reset so that the destructor's finish() after an explicit one returns false without waiting
    // again.
    handles_->child = -1;
    return waited >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace tovnik
