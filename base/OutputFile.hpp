#pragma once
// An output written whole or not at all. A regular file, or a name not yet taken, is written into a
// new file beside it: created exclusively under a name of its own (never through a link or over a
// file someone left there), and given the output's name only once every byte is written and closed,
// so a full disk or a failed write never leaves a file that looks complete. A device, a FIFO or a
// terminal is written in place and never renamed over.
#include <cstdio>
#include <filesystem>
#include <string>

namespace tovnik {

class OutputFile {
public:
    // WhenWhole: the output appears under its name once written whole (above). AsWritten: a file that
    // is read while it grows (a log) is written under its own name from the start, still never
    // through a link, and stays with what it holds when the writer fails.
    enum class Appears { WhenWhole, AsWritten };

    OutputFile() = default;
    ~OutputFile() { discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False with the reason when the output cannot be begun.
    bool open(const std::filesystem::path& path, std::string& reason, Appears appears = Appears::WhenWhole);
    std::FILE* stream() const { return stream_; }
    // Writes to the stream, remembering why the first failed write failed.
    void write(const void* data, size_t size);
    [[gnu::format(printf, 2, 3)]] void print(const char* format, ...);
    // Where the bytes go, for a writer that opens the file by its name (the output's own extension is
    // kept): the new file, or the output itself when it is written in place.
    const std::filesystem::path& writtenPath() const { return temporary_.empty() ? path_ : temporary_; }
    // Flushes and closes the stream, then gives a new file the output's name. False with the reason
    // when a byte or the close failed; nothing of this run is left then.
    bool commit(std::string& reason);
    // Closes the stream and removes the new file this run made, if any.
    void discard();

private:
    void unbuffer();

    std::filesystem::path path_;
    std::filesystem::path temporary_; // empty when written in place
    std::FILE* stream_ = nullptr;
    int writeError_ = 0; // errno of the first failed write
};

// Opens a file that does not exist yet, for writing; null with errno set when it cannot (EEXIST when
// the name is taken, whatever takes it: a file, a folder or a link).
std::FILE* createNewFile(const std::filesystem::path& path);
// Opens a regular file for writing from its start, making it when it is missing; null with errno set
// when it cannot, or when the name is a link.
std::FILE* openFileNoLink(const std::filesystem::path& path);

// Flushes and checks standard output once a program has printed everything; false with the reason when
// any of it was lost (the reason the last failed write gave).
bool finishStandardOutput(std::string& reason);

} // namespace tovnik
