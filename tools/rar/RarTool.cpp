// tovnik-rar: list IMAGE | extract IMAGE NAME [OUT] [--password P] | pack OUT [--solid] [--store] [--audio] [--password
// P] FILES... IMAGE is a file, or @data / @music for the images built into the program. Errors go to standard error
// with a non-zero exit status.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PackFiles.hpp"
#include "archive/Archive.hpp"
#include "archive/ArchiveReader.hpp"
#include "archive/EmbeddedImages.hpp"

namespace {

using namespace tovnik;

int usage()
{
    std::fprintf(stderr, "usage: tovnik-rar list IMAGE\n"
                         "       tovnik-rar extract IMAGE NAME [OUT] [--password P]\n"
                         "       tovnik-rar pack OUT [--solid] [--store] [--audio] [--password P] FILES...\n"
                         "IMAGE is a file, @data or @music.\n");
    return 2;
}

// An image file mapped into memory for the life of the program.
class MappedFile {
public:
    ~MappedFile()
    {
        if (data_ != nullptr) {
            munmap(data_, size_);
        }
    }
    // False with the reason when the file cannot be mapped; an empty file maps to no bytes.
    bool map(const std::string& path, std::string& reason)
    {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            reason = std::strerror(errno);
            return false;
        }
        struct stat info {};
        bool mapped = false;
        if (fstat(fd, &info) != 0) {
            reason = std::strerror(errno);
        } else if (S_ISDIR(info.st_mode)) {
            reason = "is a directory";
        } else if (static_cast<uint64_t>(info.st_size) > UINT32_MAX) {
            reason = "larger than 4 GiB";
        } else if (info.st_size == 0) {
            mapped = true;
        } else {
            size_ = static_cast<size_t>(info.st_size);
            void* bytes = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            data_ = bytes == MAP_FAILED ? nullptr : static_cast<uint8_t*>(bytes);
            mapped = data_ != nullptr;
            if (!mapped) {
                reason = std::strerror(errno);
            }
        }
        close(fd);
        return mapped;
    }
    const uint8_t* data() const { return data_; }
    uint32_t size() const { return static_cast<uint32_t>(size_); }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// The image's bytes: an embedded image, or a mapped file. Says why on failure.
bool loadImage(const std::string& name, MappedFile& file, EmbeddedArchive& archive)
{
    if (name == "@data" || name == "@music") {
        archive = name == "@data" ? dataImage() : musicImage();
        return true;
    }
    std::string reason;
    if (!file.map(name, reason)) {
        std::fprintf(stderr, "tovnik-rar: cannot read %s: %s\n", name.c_str(), reason.c_str());
        return false;
    }
    archive = {file.data(), file.size()};
    return true;
}

// Why an extraction failed, found by walking the image: no such entry, a missing password, or an
// entry whose bytes fail their check.
std::string extractionFault(const EmbeddedArchive& archive, const std::string& name, const char* password)
{
    ArchiveReader reader(archive.data, archive.size);
    if (!reader.readMainHeader()) {
        return "not a RAR archive";
    }
    ArchiveEntry entry;
    ArchiveReader::Step step;
    while ((step = reader.next(entry)) == ArchiveReader::Step::Entry) {
        if (!entry.isDirectory() && archiveNamesMatch(name.c_str(), entry.name)) {
            if (entry.isEnciphered() && (password == nullptr || password[0] == '\0')) {
                return "the entry is enciphered; give its --password";
            }
            if (!entry.packedComplete()) {
                return "the entry is truncated";
            }
            return entry.isEnciphered() ? "the entry fails its check (a wrong password, or damaged data)"
                                        : "the entry fails its check (damaged data)";
        }
    }
    return step == ArchiveReader::Step::Failed ? "a block header is broken before the entry" : "no such entry";
}

int list(const std::string& imageName)
{
    MappedFile storage;
    EmbeddedArchive archive;
    if (!loadImage(imageName, storage, archive)) {
        return 1;
    }
    ArchiveReader reader(archive.data, archive.size);
    if (!reader.readMainHeader()) {
        std::fprintf(stderr, "tovnik-rar: %s is not a RAR archive\n", imageName.c_str());
        return 1;
    }
    std::printf("%-32s %10s %10s %6s %8s %s\n", "name", "size", "packed", "method", "crc", "flags");
    ArchiveEntry entry;
    ArchiveReader::Step step;
    int count = 0;
    while ((step = reader.next(entry)) == ArchiveReader::Step::Entry) {
        std::printf("%-32s %10u %10u %6s %08X %s%s%s\n", entry.name, entry.unpSize, entry.packSize,
                    entry.isDirectory() ? "dir"
                    : entry.isStored()  ? "store"
                                        : "lz",
                    entry.fileCrc, entry.isSolidContinuation() ? "solid " : "",
                    entry.isEnciphered() ? "enciphered " : "", entry.packedComplete() ? "" : "truncated");
        ++count;
    }
    std::printf("%d entries%s\n", count, reader.isSolid() ? ", solid archive" : "");
    if (step == ArchiveReader::Step::Failed) {
        std::fprintf(stderr, "tovnik-rar: %s: broken block header\n", imageName.c_str());
        return 1;
    }
    return 0;
}

int extract(int argc, char** argv)
{
    std::vector<std::string> positional;
    const char* password = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
            password = argv[++i];
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() < 2 || positional.size() > 3) {
        return usage();
    }
    MappedFile storage;
    EmbeddedArchive archive;
    if (!loadImage(positional[0], storage, archive)) {
        return 1;
    }
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    if (!extractArchiveFile(&buffer, &size, positional[1].c_str(), &archive, password)) {
        std::fprintf(stderr, "tovnik-rar: cannot extract %s from %s: %s\n", positional[1].c_str(),
                     positional[0].c_str(), extractionFault(archive, positional[1], password).c_str());
        return 1;
    }
    std::string out = positional.size() == 3 ? positional[2] : positional[1];
    if (positional.size() == 2) {
        const size_t cut = out.find_last_of("/\\");
        out = cut == std::string::npos ? out : out.substr(cut + 1);
    }
    std::string reason;
    const bool written = writeWholeFile(out, buffer, size, reason);
    std::free(buffer);
    if (!written) {
        std::fprintf(stderr, "tovnik-rar: cannot write %s: %s\n", out.c_str(), reason.c_str());
        return 1;
    }
    return 0;
}

int pack(int argc, char** argv)
{
    if (argc < 1) {
        return usage();
    }
    rarpack::PackOptions options;
    std::vector<rarpack::PackEntry> entries;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--solid") == 0) {
            options.encoder.solid = true;
        } else if (std::strcmp(argv[i], "--store") == 0) {
            options.store = true;
        } else if (std::strcmp(argv[i], "--audio") == 0) {
            options.encoder.audio = true;
        } else if (std::strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
            options.password = argv[++i];
        } else {
            std::string reason;
            std::optional<rarpack::PackEntry> entry = rarpack::readPackEntry(argv[i], reason);
            if (!entry) {
                std::fprintf(stderr, "tovnik-rar: cannot read %s: %s\n", argv[i], reason.c_str());
                return 1;
            }
            entries.push_back(std::move(*entry));
        }
    }
    const std::vector<uint8_t> image = rarpack::packArchive(entries, options);
    std::string reason;
    if (!writeWholeFile(argv[0], image.data(), image.size(), reason)) {
        std::fprintf(stderr, "tovnik-rar: cannot write %s: %s\n", argv[0], reason.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        return usage();
    }
    const std::string command = argv[1];
    if (command == "list" && argc == 3) {
        return list(argv[2]);
    }
    if (command == "extract") {
        return extract(argc - 2, argv + 2);
    }
    if (command == "pack") {
        return pack(argc - 2, argv + 2);
    }
    return usage();
}
