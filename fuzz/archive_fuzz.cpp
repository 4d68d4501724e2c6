// Extraction from arbitrary images: every entry the walk finds, a name no entry has, and a listing
// must stay inside the image, the window and the buffers, and end.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/Archive.hpp"
#include "archive/ArchiveReader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tovnik;
    constexpr int kMaxNames = 6;
    const auto imageSize = static_cast<uint32_t>(size > UINT32_MAX ? UINT32_MAX : size);
    std::vector<std::string> names = {"g.it"};
    ArchiveReader reader(data, imageSize);
    if (reader.readMainHeader()) {
        ArchiveEntry entry;
        while (names.size() < kMaxNames && reader.next(entry) == ArchiveReader::Step::Entry) {
            names.emplace_back(entry.name);
        }
    }
    for (const std::string& name : names) {
        EmbeddedArchive archive{data, imageSize, 0};
        uint8_t* buffer = nullptr;
        uint32_t count = 0;
        if (extractArchiveFile(&buffer, &count, name.c_str(), &archive, nullptr) == 1) {
            volatile uint8_t sink = count > 0 ? buffer[count - 1] : 0;
            (void)sink;
        } else if (buffer != nullptr || count != 0) {
            std::abort();
        }
        std::free(buffer);
    }
    return 0;
}
