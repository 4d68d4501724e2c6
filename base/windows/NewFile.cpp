#include "base/OutputFile.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace tovnik {

// _O_EXCL with _O_CREAT fails on any name that exists.
std::FILE* createNewFile(const std::filesystem::path& path)
{
    const int fd =
        _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) {
        _close(fd);
        _wunlink(path.c_str());
    }
    return stream;
}

// Making a link on Windows takes a privilege that other users lack by default: the name is opened as
// it is.
std::FILE* openFileNoLink(const std::filesystem::path& path)
{
    const int fd =
        _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) {
        _close(fd);
    }
    return stream;
}

} // namespace tovnik
