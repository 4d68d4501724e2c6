#pragma once
// Whole files for the tools: a file read at once, or the reason it cannot be (missing, a directory,
// too large, unreadable); and an output written whole or not at all. A regular file is written under
// a temporary name beside it ("NAME.partial") that takes its name only once every byte is written, so
// a full disk or a failed write never leaves a file that looks complete. Anything else (a device, a
// pipe) is written in place.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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

inline bool writeWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& reason)
{
    return writeWholeFile(path, bytes.data(), bytes.size(), reason);
}

} // namespace tovnik
