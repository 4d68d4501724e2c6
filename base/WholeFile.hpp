/*
 * Reads a file into a byte vector once std::filesystem shows that it exists, is not a directory
 * and fits the size limit, and writes a buffer through OutputFile's open, write and commit in that
 * order; each function reports failure by its return value and puts the reason in the caller's
 * string.
 */
#pragma once
// Whole files for the tools: a file read at once, or the reason it cannot be (missing, a directory,
// too large, unreadable); and an output written whole or not at all (base/OutputFile.hpp).
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/OutputFile.hpp"

namespace tovnik {

inline std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path, std::string& reason,
                                                         uint64_t maxSize = UINT32_MAX)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) {
        reason = error ? error.message() : "no such file";
        return std::nullopt;
    }
    if (std::filesystem::is_directory(status)) {
        reason = "is a directory";
        return std::nullopt;
    }
    // Anything other than a regular file, such as a pipe or a device, is taken as size 0 and comes
    // back as an empty vector rather than an error.
    const uint64_t size = std::filesystem::is_regular_file(status) ? std::filesystem::file_size(path, error) : 0;
    if (error || size > maxSize) {
        reason = error ? error.message() : "too large (over " + std::to_string(maxSize) + " bytes)";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = std::strerror(errno);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        reason = "cannot read";
        return std::nullopt;
    }
    return bytes;
}

// A failed open returns before anything is written; after the write, the result and the reason are
// whatever commit reports.
inline bool writeWholeFile(const std::filesystem::path& path, const uint8_t* data, size_t size, std::string& reason)
{
    OutputFile out;
    if (!out.open(path, reason)) {
        return false;
    }
    out.write(data, size);
    return out.commit(reason);
}

inline bool writeWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& reason)
{
    return writeWholeFile(path, bytes.data(), bytes.size(), reason);
}

} // namespace tovnik
