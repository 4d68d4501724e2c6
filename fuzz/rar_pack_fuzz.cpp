// Arbitrary files through the packer and back through the reader: whatever the bytes, names and
// options, every entry must extract as it went in. The first byte chooses the options (solid,
// stored, audio, enciphered); the rest is split at each 0xFF 0x00 pair into a name and entries.
#include "RarWriter.hpp"
#include "archive/Archive.hpp"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tovnik;
    // The encoder's hash chains make large inputs slow without finding more.
    constexpr size_t kMaxInput = 64 * 1024;
    if (size == 0 || size > kMaxInput) {
        return 0;
    }
    const uint8_t choice = data[0];
    rarpack::PackOptions options;
    options.encoder.solid = (choice & 1) != 0;
    options.store = (choice & 2) != 0;
    options.encoder.audio = (choice & 4) != 0;
    options.encoder.audioChannels = (choice >> 3) & 3; // 0 lets the packer choose
    const char* password = (choice & 0x20) != 0 ? "fuzz password" : nullptr;
    if (password != nullptr) {
        options.password = password;
    }

    std::vector<std::vector<uint8_t>> pieces(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFF && i + 1 < size && data[i + 1] == 0x00) {
            pieces.emplace_back();
            ++i;
        } else {
            pieces.back().push_back(data[i]);
        }
    }
    // The first piece names the entries: its text plus a number, so that no two names match.
    const std::string stem(pieces[0].begin(), pieces[0].end());
    if (stem.find('\0') != std::string::npos || stem.size() > 200) {
        return 0;
    }
    std::vector<rarpack::PackEntry> entries;
    for (size_t k = 1; k < pieces.size(); ++k) {
        entries.push_back({stem + "#" + std::to_string(k), pieces[k]});
    }
    const std::vector<uint8_t> image = rarpack::packArchive(entries, options);
    for (const rarpack::PackEntry& entry : entries) {
        EmbeddedArchive archive{image.data(), static_cast<uint32_t>(image.size())};
        uint8_t* buffer = nullptr;
        uint32_t count = 0;
        if (extractArchiveFile(&buffer, &count, entry.name.c_str(), &archive, password) != 1 ||
            count != entry.data.size() || (count > 0 && std::memcmp(buffer, entry.data.data(), count) != 0)) {
            std::abort();
        }
        std::free(buffer);
    }
    return 0;
}
