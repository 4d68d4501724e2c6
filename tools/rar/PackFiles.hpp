#pragma once
// Reading the packer's input files: each file becomes an entry named by its file name.
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "RarWriter.hpp"

namespace tovnik::rarpack {

inline std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        return std::nullopt;
    }
    return bytes;
}

inline bool writeWholeFile(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

inline std::optional<PackEntry> readPackEntry(const std::filesystem::path& path)
{
    std::optional<std::vector<uint8_t>> data = readWholeFile(path);
    if (!data || std::filesystem::is_directory(path)) {
        return std::nullopt;
    }
    return PackEntry{path.filename().string(), std::move(*data)};
}

} // namespace tovnik::rarpack
