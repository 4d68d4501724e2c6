#pragma once
// The packer tools' files: each input file becomes an entry named by its file name, and an output is
// written whole or not at all. Failures come with the reason, for one line on standard error.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "RarWriter.hpp"

namespace tovnik::rarpack {

// Entries hold their sizes in 32 bits.
inline constexpr uint64_t kMaxEntrySize = UINT32_MAX;

// The file's bytes, or nothing with the reason (missing, a directory, over 4 GiB, unreadable).
inline std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path, std::string& reason)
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
    const uint64_t size = std::filesystem::is_regular_file(status) ? std::filesystem::file_size(path, error) : 0;
    if (error || size > kMaxEntrySize) {
        reason = error ? error.message() : "larger than 4 GiB";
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

// Writes the bytes whole or not at all: a regular file is written under a temporary name beside it,
// which takes the file's name only once every byte is on disk. Anything else (a device, a pipe) is
// written in place.
inline bool writeWholeFile(const std::filesystem::path& path, const uint8_t* data, size_t size, std::string& reason)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    const bool inPlace = std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
    std::filesystem::path target = path;
    if (!inPlace) {
        target += ".partial";
    }
    {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out) {
            reason = std::strerror(errno);
            return false;
        }
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        out.close();
        if (!out) {
            reason = std::strerror(errno != 0 ? errno : EIO);
            if (!inPlace) {
                std::filesystem::remove(target, error);
            }
            return false;
        }
    }
    if (!inPlace) {
        std::filesystem::rename(target, path, error);
        if (error) {
            reason = error.message();
            std::filesystem::remove(target, error);
            return false;
        }
    }
    return true;
}

inline std::optional<PackEntry> readPackEntry(const std::filesystem::path& path, std::string& reason)
{
    std::optional<std::vector<uint8_t>> data = readWholeFile(path, reason);
    if (!data) {
        return std::nullopt;
    }
    return PackEntry{path.filename().string(), std::move(*data)};
}

} // namespace tovnik::rarpack
