#include "base/OutputFile.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace tovnik {

namespace {

std::FILE* streamOf(int fd)
{
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        ::close(fd);
    }
    return stream;
}

} // namespace

// O_EXCL with O_CREAT fails on any name that exists, a dangling link included, and never follows one.
std::FILE* createNewFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    std::FILE* stream = streamOf(fd);
    if (fd >= 0 && stream == nullptr) {
        ::unlink(path.c_str()); // made by this call
    }
    return stream;
}

// O_NOFOLLOW fails on a link (ELOOP).
std::FILE* openFileNoLink(const std::filesystem::path& path)
{
    return streamOf(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
}

} // namespace tovnik
