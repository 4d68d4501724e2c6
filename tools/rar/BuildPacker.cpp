// The build's packer: tovnik-rar-build OUT [--skip-missing] FILES...
// Packs the files that exist (with --skip-missing) in the given order into a compressed RAR 2.0
// image. It links only the packer library, never the engine that embeds its output.
#include <cstdio>
#include <cstring>
#include <string>

#include "PackFiles.hpp"

int main(int argc, char** argv)
{
    using namespace tovnik::rarpack;
    if (argc < 2) {
        std::fprintf(stderr, "usage: tovnik-rar-build OUT [--skip-missing] FILES...\n");
        return 2;
    }
    bool skipMissing = false;
    std::vector<PackEntry> entries;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--skip-missing") == 0) {
            skipMissing = true;
            continue;
        }
        std::string reason;
        std::optional<PackEntry> entry = readPackEntry(argv[i], reason);
        if (!entry) {
            if (skipMissing && !std::filesystem::exists(argv[i])) {
                continue;
            }
            std::fprintf(stderr, "tovnik-rar-build: cannot read %s: %s\n", argv[i], reason.c_str());
            return 1;
        }
        entries.push_back(std::move(*entry));
    }
    const std::vector<uint8_t> image = packArchive(entries, PackOptions{});
    std::string reason;
    if (!tovnik::writeWholeFile(argv[1], image.data(), image.size(), reason)) {
        std::fprintf(stderr, "tovnik-rar-build: cannot write %s: %s\n", argv[1], reason.c_str());
        return 1;
    }
    return 0;
}
