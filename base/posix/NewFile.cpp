#include "base/OutputFile.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace tovnik {

// O_EXCL with O_CREAT fails on any name that exists, a dangling link included, and never follows one.
std::FILE* createNewFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        ::close(fd);
        ::unlink(path.c_str());
    }
    return stream;
}

} // namespace tovnik
