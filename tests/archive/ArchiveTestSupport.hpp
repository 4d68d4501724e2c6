#pragma once
// Helpers of the archive tests: packing with the project's packer, extracting with the reader, and
// checking an image with unar, the independent RAR reader, where it is installed.
#include "support/Commands.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "RarWriter.hpp"
#include "archive/Archive.hpp"

namespace tovnik::test {

using Bytes = std::vector<uint8_t>;

// Deterministic bytes: random, text-like, runs, and 8-bit interleaved waves for audio blocks.
inline Bytes randomBytes(size_t n, uint32_t seed)
{
    Bytes out(n);
    for (uint8_t& b : out) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return out;
}
inline Bytes textBytes(size_t n)
{
    static const char* kWords[] = {"scene ", "cube ", "noise ", "layer ", "time ", "frame ", "light\n", "blood "};
    Bytes out;
    uint32_t seed = 7;
    while (out.size() < n) {
        seed = seed * 1664525u + 1013904223u;
        for (const char* c = kWords[(seed >> 28) & 7]; *c != '\0' && out.size() < n; ++c) {
            out.push_back(static_cast<uint8_t>(*c));
        }
    }
    return out;
}
inline Bytes waveBytes(size_t n, uint32_t channels)
{
    // Each channel wanders in small random steps, as sampled sound does.
    Bytes out(n);
    int32_t level[4] = {128, 100, 160, 60};
    uint32_t seed = 11;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        int32_t& v = level[i % channels];
        v = (v + static_cast<int32_t>(seed >> 29) - 3) & 0xFF;
        out[i] = static_cast<uint8_t>(v);
    }
    return out;
}

inline Bytes pack(const std::vector<rarpack::PackEntry>& entries, const rarpack::PackOptions& options = {})
{
    return rarpack::packArchive(entries, options);
}

// The extracted bytes, or nothing when extraction fails; a failure must leave null and 0.
inline std::optional<Bytes> extract(const Bytes& image, const char* name, const char* password = nullptr)
{
    EmbeddedArchive archive{image.data(), static_cast<uint32_t>(image.size())};
    uint8_t* buffer = reinterpret_cast<uint8_t*>(1);
    uint32_t size = 12345;
    if (!extractArchiveFile(&buffer, &size, name, &archive, password)) {
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(size, 0u);
        return std::nullopt;
    }
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

inline Bytes readFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline void writeFileBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// unar, the independent RAR reader, is one of the build's dependencies: a check that needs it fails
// where it is missing.
inline constexpr const char* kUnar = "/usr/bin/unar";
inline bool unarPresent()
{
    const bool present = std::filesystem::exists(kUnar);
    EXPECT_TRUE(present) << kUnar << " is missing (scripts/install-deps.sh installs it)";
    return present;
}

// Extracts the image with unar (with the password, when one is given) into a fresh folder and
// compares every entry byte for byte.
inline void expectUnarExtracts(const Bytes& image, const std::vector<rarpack::PackEntry>& entries,
                               const std::string& password = {})
{
    if (!unarPresent()) {
        return;
    }
    const tovnik::test::TempFolder dir;
    std::filesystem::create_directories(dir / "out");
    writeFileBytes(dir / "a.rar", image);
    const std::string passwordOption = password.empty() ? "" : " -p '" + password + "'";
    const std::string command = std::string(kUnar) + " -q -D -f" + passwordOption + " -o '" + (dir / "out").string() +
                                "' '" + (dir / "a.rar").string() + "'";
    EXPECT_EQ(runQuietly(command), 0) << "unar failed";
    for (const auto& entry : entries) {
        const std::filesystem::path path = dir / "out" / entry.name;
        EXPECT_TRUE(std::filesystem::exists(path)) << entry.name << " missing from unar's output";
        EXPECT_TRUE(readFileBytes(path) == entry.data) << entry.name << " differs in unar's output";
    }
}

} // namespace tovnik::test
