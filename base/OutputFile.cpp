/*
 * Writes an output in place or through a file created exclusively beside it, which commit renames
 * over the output. open chooses the way: a name that exists but is neither a file nor a folder is
 * opened directly, AsWritten opens the name itself without following a link, and otherwise up to
 * kNameTries random names are tried. write and print keep the errno of the first failure, which
 * commit prefers as its reason. discard, also run by open and the destructor, closes the stream
 * and removes any file this run created.
 */
#include "base/OutputFile.hpp"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <random>

namespace tovnik {
namespace {

constexpr int kNameTries = 100;
constexpr size_t kLongestKeptExtension = 16;

// A short name, so that an output whose own name is as long as a name may be still gets one. It keeps
// a short extension, for writers that choose the format by it.
std::string temporaryName(const std::filesystem::path& output)
{
    const std::string extension = output.extension().string();
    // Seeded once, from the random device mixed with the clock, and kept across calls.
    static std::mt19937 draw(static_cast<uint32_t>(std::random_device{}()) ^
                             static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    char name[32];
    std::snprintf(name, sizeof name, ".tovnik-%08x", static_cast<unsigned>(draw()));
    // An output "a.png" gives a name such as ".tovnik-1a2b3c4d.png"; an extension longer than 16
    // bytes is dropped.
    return extension.size() <= kLongestKeptExtension ? name + extension : name;
}

// When errno is 0 the fallback's message is used, so a failure never reads as no error.
std::string errnoReason(int fallback = EIO) { return std::strerror(errno != 0 ? errno : fallback); }

} // namespace

bool OutputFile::open(const std::filesystem::path& path, std::string& reason, Appears appears)
{
    // A stream or new file left from an earlier open is closed and removed first.
    discard();
    path_ = path;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) {
        reason = "is a directory";
        return false;
    }
    // Such a name cannot be renamed over, so it is written in place and temporary_ stays empty.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        stream_ = std::fopen(path.string().c_str(), "wb");
        if (stream_ == nullptr) {
            reason = errnoReason();
            return false;
        }
        unbuffer();
        return true;
    }
    if (appears == Appears::AsWritten) {
        // Cleared so that a failure which sets no errno reports EIO.
        errno = 0;
        stream_ = openFileNoLink(path);
        if (stream_ == nullptr) {
            reason = errnoReason();
            return false;
        }
        unbuffer();
        return true;
    }
    const std::filesystem::path folder = path.parent_path();
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::filesystem::path candidate = folder / temporaryName(path);
        errno = 0;
        stream_ = createNewFile(candidate);
        if (stream_ != nullptr) {
            temporary_ = candidate;
            unbuffer();
            return true;
        }
        // Only a taken name is worth another try; any other failure ends the attempts at once.
        if (errno != EEXIST) {
            break;
        }
    }
    // After kNameTries taken names errno is EEXIST; the fallback covers a failure that left errno
    // 0.
    reason = errnoReason(EEXIST);
    return false;
}

// Every write reaches the file at once, so a failure is seen, with its reason, by the write that
// met it (a flush of every stream elsewhere in the program would otherwise meet it first).
void OutputFile::unbuffer() { std::setvbuf(stream_, nullptr, _IONBF, 0); }

void OutputFile::write(const void* data, size_t size)
{
    if (std::fwrite(data, 1, size, stream_) != size && writeError_ == 0) {
        writeError_ = errno;
    }
}

void OutputFile::print(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    if (std::vfprintf(stream_, format, arguments) < 0 && writeError_ == 0) {
        writeError_ = errno;
    }
    va_end(arguments);
}

bool OutputFile::commit(std::string& reason)
{
    if (stream_ == nullptr) {
        reason = "not open";
        return false;
    }
    errno = 0;
    const bool flushed = std::fflush(stream_) == 0;
    // Saved before fclose can change errno.
    const int flushError = errno;
    const bool written = flushed && std::ferror(stream_) == 0;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) {
        // The reason is that of the first failed write, else the flush's, else the close's.
        errno = writeError_ != 0 ? writeError_ : !flushed ? flushError : errno;
        reason = errnoReason();
        // The stream is already closed, so this only removes the new file.
        discard();
        return false;
    }
    if (!temporary_.empty()) {
        std::error_code error;
        // On failure the output keeps what it held and the new file is removed.
        std::filesystem::rename(temporary_, path_, error);
        if (error) {
            reason = error.message();
            discard();
            return false;
        }
        temporary_.clear();
    }
    return true;
}

void OutputFile::discard()
{
    writeError_ = 0;
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporary_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
        temporary_.clear();
    }
}

bool finishStandardOutput(std::string& reason)
{
    // Standard output is not closed here; only the flush and its sticky error flag decide.
    const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!written) {
        reason = errnoReason();
    }
    return written;
}

} // namespace tovnik
