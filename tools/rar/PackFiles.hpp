#pragma once
// The packer tools' input files: each file becomes an entry named by its file name.
#include <filesystem>
#include <optional>
#include <string>

#include "RarWriter.hpp"
#include "base/WholeFile.hpp"

namespace tovnik::rarpack {

// Entries hold their sizes in 32 bits. Nothing, with the reason, when the file cannot be an entry.
inline std::optional<PackEntry> readPackEntry(const std::filesystem::path& path, std::string& reason)
{
    std::optional<std::vector<uint8_t>> data = readWholeFile(path, reason, UINT32_MAX);
    if (!data) {
        return std::nullopt;
    }
    return PackEntry{path.filename().string(), std::move(*data)};
}

} // namespace tovnik::rarpack
