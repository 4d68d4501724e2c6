// tovnik-rar: list IMAGE | extract IMAGE NAME [OUT] [--password P] | pack OUT [--solid] [--store] [--audio] [--password
// P] FILES... IMAGE is a file, or @data / @music for the images built into the program. Errors go to standard error
// with a non-zero exit status.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PackFiles.hpp"
#include "archive/Archive.hpp"
#include "archive/ArchiveReader.hpp"
#include "archive/EmbeddedImages.hpp"
#include "base/OutputFile.hpp"
#include "base/PrintableText.hpp"

namespace {

using namespace tovnik;

// Status 2 marks a misused command line, apart from the status 1 of a failed read, extraction or
// write.
int usage()
{
    std::fprintf(stderr, "usage: tovnik-rar list IMAGE\n"
                         "       tovnik-rar extract IMAGE NAME [OUT] [--password P]\n"
                         "       tovnik-rar pack OUT [--solid] [--store] [--audio] [--password P] FILES...\n"
                         "IMAGE is a file, @data or @music.\n");
    return 2;
}

// An image file mapped into memory for the life of the program; a pipe or a device is read whole.
class MappedFile {
public:
    // Only a real mapping is unmapped; bytes read from a stream live in read_ and go with the
    // vector.
    ~MappedFile()
    {
        if (mapped_ != nullptr) {
            munmap(mapped_, size_);
        }
    }
    // False with the reason when the file cannot be read; an empty file gives no bytes.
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
        } else if (!S_ISREG(info.st_mode)) {
            // Anything neither a regular file nor a directory, such as a pipe or a device, is read
            // to its end instead of mapped.
            mapped = readStream(fd, reason);
        } else if (static_cast<uint64_t>(info.st_size) > UINT32_MAX) {
            reason = "larger than 4 GiB";
        } else if (info.st_size == 0) {
            // A zero-length file succeeds without a mapping, since mmap refuses a zero length;
            // data() then falls back to the empty read_.
            mapped = true;
        } else {
            size_ = static_cast<size_t>(info.st_size);
            // MAP_POPULATE asks the kernel to fault the pages in at once; a private read-only
            // mapping is never written back to the file.
            void* bytes = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            mapped_ = bytes == MAP_FAILED ? nullptr : static_cast<uint8_t*>(bytes);
            mapped = mapped_ != nullptr;
            if (!mapped) {
                // Keeps size_ paired with the null mapping, so size() and data() both answer from
                // read_.
                size_ = 0;
                reason = std::strerror(errno);
            }
        }
        // The descriptor is closed on every path after open; a mapping stays usable after its
        // descriptor is closed.
        close(fd);
        return mapped;
    }
    // Callers see one view whether the bytes came from mmap or from read.
    const uint8_t* data() const { return mapped_ != nullptr ? mapped_ : read_.data(); }
    uint32_t size() const { return static_cast<uint32_t>(mapped_ != nullptr ? size_ : read_.size()); }

private:
    bool readStream(int fd, std::string& reason)
    {
        uint8_t chunk[65536];
        for (;;) {
            const ssize_t got = read(fd, chunk, sizeof chunk);
            if (got == 0) {
                return true;
            }
            // A read interrupted by a signal is retried rather than reported.
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                reason = std::strerror(errno);
                return false;
            }
            // Checked before appending, so read_ never grows past what size() can report.
            if (read_.size() + static_cast<size_t>(got) > UINT32_MAX) {
                reason = "larger than 4 GiB";
                return false;
            }
            read_.insert(read_.end(), chunk, chunk + got);
        }
    }

    uint8_t* mapped_ = nullptr;
    size_t size_ = 0;
    std::vector<uint8_t> read_;
};

// The image's bytes: an embedded image, or a mapped file. Says why on failure.
bool loadImage(const std::string& name, MappedFile& file, EmbeddedArchive& archive)
{
    if (name == "@data" || name == "@music") {
        // An embedded image needs no file, so file is left unmapped.
        archive = name == "@data" ? dataImage() : musicImage();
        return true;
    }
    std::string reason;
    if (!file.map(name, reason)) {
        std::fprintf(stderr, "tovnik-rar: cannot read %s: %s\n", printable(name).c_str(), reason.c_str());
        return false;
    }
    // The archive points into file's bytes, so file must outlive archive; list and extract keep
    // both in one scope.
    archive = {file.data(), file.size()};
    return true;
}

// A name from the image or the command line, quoted and safe on a terminal.
std::string shown(const std::string& name) { return "\"" + printable(name) + "\""; }

// Walks the image's entries, checking every header on the way, and hands each whole entry to
// `visit` until it returns false. The fault that stops the walk short, in words; empty when the walk
// ended as an archive ends or `visit` stopped it.
template <typename Visit>
std::string walkEntries(const EmbeddedArchive& archive, Visit visit)
{
    ArchiveReader reader(archive.data, archive.size);
    if (!reader.readMainHeader()) {
        return "not a RAR archive";
    }
    if (!reader.mainHeaderIntact()) {
        return "the main header is damaged";
    }
    std::string where = "before the first entry";
    ArchiveEntry entry;
    for (;;) {
        const ArchiveReader::Step step = reader.next(entry);
        // Tested before headersIntact so that a damaged entry header is reported by the entry's
        // name, not as an unnamed block header.
        if (step == ArchiveReader::Step::Entry && !entry.headerIntact) {
            return "the header of " + shown(entry.name) + " is damaged";
        }
        if (!reader.headersIntact()) {
            return "a block header " + where + " is damaged";
        }
        switch (step) {
        case ArchiveReader::Step::Entry:
            // A stop asked for by visit counts as a clean end, so the caller gets an empty string.
            if (!visit(entry)) {
                return {};
            }
            where = "after " + shown(entry.name);
            break;
        case ArchiveReader::Step::End:
        // A sub-block ends the walk as an archive end does; nothing after it is visited.
        case ArchiveReader::Step::SubBlock: return {};
        case ArchiveReader::Step::Failed: return "a block header " + where + " is broken";
        case ArchiveReader::Step::Cut: return "the image is cut short " + where;
        }
    }
}

int list(const std::string& imageName)
{
    MappedFile storage;
    EmbeddedArchive archive;
    if (!loadImage(imageName, storage, archive)) {
        return 1;
    }
    // A separate reader just for the solid flag; when the main header cannot be read, solid is
    // false and walkEntries reports the fault.
    ArchiveReader mainHeader(archive.data, archive.size);
    const bool solid = mainHeader.readMainHeader() && mainHeader.isSolid();
    int count = 0;
    std::string truncated;
    const std::string fault = walkEntries(archive, [&](const ArchiveEntry& entry) {
        // The column headings come with the first row, so a fault before any entry prints only the
        // error.
        if (count == 0) {
            std::printf("%-32s %10s %10s %6s %8s %s\n", "name", "size", "packed", "method", "crc", "flags");
        }
        std::printf("%-32s %10u %10u %6s %08X %s%s%s\n", printable(entry.name).c_str(), entry.unpSize, entry.packSize,
                    entry.isDirectory() ? "dir"
                    : entry.isStored()  ? "store"
                                        : "lz",
                    entry.fileCrc, entry.isSolidContinuation() ? "solid " : "",
                    entry.isEnciphered() ? "enciphered " : "", entry.packedComplete() ? "" : "truncated");
        ++count;
        // A cut entry is still listed with its "truncated" flag, then the walk stops and the cut
        // becomes the error.
        if (!entry.packedComplete()) {
            truncated = "the data of " + shown(entry.name) + " is cut short";
            return false;
        }
        return true;
    });
    // A header fault outranks a truncated entry when choosing the message.
    const std::string stop = !fault.empty() ? fault : truncated;
    if (!stop.empty()) {
        // Flushed so the rows already printed come out before the error on standard error.
        std::fflush(stdout);
        std::fprintf(stderr, "tovnik-rar: %s: %s\n", printable(imageName).c_str(), stop.c_str());
        return 1;
    }
    // An archive with no entries still gets its headings, then "0 entries".
    if (count == 0) {
        std::printf("%-32s %10s %10s %6s %8s %s\n", "name", "size", "packed", "method", "crc", "flags");
    }
    std::printf("%d entries%s\n", count, solid ? ", solid archive" : "");
    return 0;
}

// Why the named entry cannot be extracted, found by walking the image: a damaged or cut image on the
// way, no such entry, a missing password, or an entry whose bytes fail their check.
std::string extractionFault(const EmbeddedArchive& archive, const std::string& name, const char* password)
{
    // Stays "no such entry" unless the walk meets a non-directory entry whose name matches.
    std::string fault = "no such entry";
    const std::string walk = walkEntries(archive, [&](const ArchiveEntry& entry) {
        if (entry.isDirectory() || !archiveNamesMatch(name.c_str(), entry.name)) {
            return true;
        }
        // A missing password is named first, a cut entry next; only an entry whose bytes are all
        // present falls back to failing its check.
        if (entry.isEnciphered() && (password == nullptr || password[0] == '\0')) {
            fault = "the entry is enciphered; give its --password";
        } else if (!entry.packedComplete()) {
            fault = "the entry is cut short";
        } else {
            fault = entry.isEnciphered() ? "the entry fails its check (a wrong password, or damaged data)"
                                         : "the entry fails its check (damaged data)";
        }
        return false;
    });
    // A fault in the headers met during the walk replaces the entry's own reason.
    return walk.empty() ? fault : walk;
}

// The name an entry is written under when no OUT is given: its last part, which must name a file.
std::string defaultOutput(const std::string& entryName)
{
    // Both separators count: "music\\intro.mod" gives "intro.mod", while "songs/" gives an empty
    // name and so an error.
    const size_t cut = entryName.find_last_of("/\\");
    const std::string last = cut == std::string::npos ? entryName : entryName.substr(cut + 1);
    return last == "." || last == ".." ? std::string() : last;
}

int extract(int argc, char** argv)
{
    std::vector<std::string> positional;
    const char* password = nullptr;
    for (int i = 0; i < argc; ++i) {
        // A "--password" given as the last word has no value after it and is taken as a positional
        // word.
        if (std::strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
            password = argv[++i];
        } else {
            positional.push_back(argv[i]);
        }
    }
    // IMAGE and NAME are required and OUT is optional.
    if (positional.size() < 2 || positional.size() > 3) {
        return usage();
    }
    // An empty password is refused up front rather than being passed on to the extractor.
    if (password != nullptr && password[0] == '\0') {
        std::fprintf(stderr, "tovnik-rar: --password is empty; give the entry's password, or leave --password out\n");
        return 2;
    }
    const std::string& imageName = positional[0];
    const std::string& name = positional[1];
    const std::string out = positional.size() == 3 ? positional[2] : defaultOutput(name);
    if (out.empty()) {
        std::fprintf(stderr, "tovnik-rar: %s names a folder, not a file; give OUT\n", shown(name).c_str());
        return 2;
    }
    MappedFile storage;
    EmbeddedArchive archive;
    if (!loadImage(imageName, storage, archive)) {
        return 1;
    }
    // The visitor stops at the first matching entry, so headers are checked only up to it, and
    // damage further on does not block extraction.
    const std::string damaged = walkEntries(archive, [&name](const ArchiveEntry& entry) {
        return entry.isDirectory() || !archiveNamesMatch(name.c_str(), entry.name);
    });
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    // extractArchiveFile is tried only when the headers before the entry are sound; if it fails,
    // extractionFault walks the image again to say why.
    if (!damaged.empty() || !extractArchiveFile(&buffer, &size, name.c_str(), &archive, password)) {
        std::fprintf(stderr, "tovnik-rar: cannot extract %s from %s: %s\n", shown(name).c_str(),
                     printable(imageName).c_str(),
                     (damaged.empty() ? extractionFault(archive, name, password) : damaged).c_str());
        return 1;
    }
    std::string reason;
    const bool written = writeWholeFile(out, buffer, size, reason);
    // The buffer is released with std::free whether or not the write succeeded.
    std::free(buffer);
    if (!written) {
        std::fprintf(stderr, "tovnik-rar: cannot write %s: %s\n", printable(out).c_str(), reason.c_str());
        return 1;
    }
    return 0;
}

int pack(int argc, char** argv)
{
    // argv[0] is OUT; without it there is nothing to write to.
    if (argc < 1) {
        return usage();
    }
    rarpack::PackOptions options;
    std::vector<rarpack::PackEntry> entries;
    // Options and files may be mixed in any order; the files keep their command-line order, which
    // becomes the order of the entries.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--solid") == 0) {
            options.encoder.solid = true;
        } else if (std::strcmp(argv[i], "--store") == 0) {
            options.store = true;
        } else if (std::strcmp(argv[i], "--audio") == 0) {
            options.encoder.audio = true;
        } else if (std::strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
            options.password = argv[++i];
            if (options.password.empty()) {
                std::fprintf(stderr, "tovnik-rar: --password is empty; give a password, or leave --password out\n");
                return 2;
            }
        } else if (std::strncmp(argv[i], "--", 2) == 0) {
            std::fprintf(stderr, "tovnik-rar: unknown option %s for pack\n", printable(argv[i]).c_str());
            return 2;
        } else {
            std::string reason;
            std::optional<rarpack::PackEntry> entry = rarpack::readPackEntry(argv[i], reason);
            if (!entry) {
                std::fprintf(stderr, "tovnik-rar: cannot read %s: %s\n", printable(argv[i]).c_str(), reason.c_str());
                return 1;
            }
            entries.push_back(std::move(*entry));
        }
    }
    // With no files the archive still holds its marker, main header and end block.
    const std::vector<uint8_t> image = rarpack::packArchive(entries, options);
    std::string reason;
    if (!writeWholeFile(argv[0], image.data(), image.size(), reason)) {
        std::fprintf(stderr, "tovnik-rar: cannot write %s: %s\n", printable(argv[0]).c_str(), reason.c_str());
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
    // list takes exactly one argument; any other count falls through to usage.
    if (command == "list" && argc == 3) {
        const int status = list(argv[2]);
        std::string reason;
        // Standard output is finished only after a successful listing, so a failure to write the
        // listing turns status 0 into 1.
        if (status == 0 && !finishStandardOutput(reason)) {
            std::fprintf(stderr, "tovnik-rar: cannot write the listing: %s\n", reason.c_str());
            return 1;
        }
        return status;
    }
    if (command == "extract") {
        // Each subcommand gets only the words after the command name.
        return extract(argc - 2, argv + 2);
    }
    if (command == "pack") {
        return pack(argc - 2, argv + 2);
    }
    return usage();
}
