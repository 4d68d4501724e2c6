// Extraction from arbitrary images: the first entry, the last entry (in a solid archive every entry
// before it is decoded on the way) and a name no entry has, each enciphered one with a password, must
// stay inside the image, the window and the buffers, and end; a failure leaves null and 0.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/Archive.hpp"
#include "archive/ArchiveReader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tovnik;
    const auto imageSize = static_cast<uint32_t>(size > UINT32_MAX ? UINT32_MAX : size);
    struct Request {
        std::string name;
        const char* password;
    };
    std::vector<Request> requests;
    ArchiveReader reader(data, imageSize);
    const bool readable = reader.readMainHeader();
    if (readable) {
        ArchiveEntry entry;
        Request last;
        while (reader.next(entry) == ArchiveReader::Step::Entry) {
            last = {entry.name, entry.isEnciphered() ? "fuzz" : nullptr};
            if (requests.empty()) {
                requests.push_back(last);
            }
        }
        if (requests.size() == 1 && last.name != requests[0].name) {
            requests.push_back(last);
        }
    }
    // A missing name in a solid archive decodes every entry again; the last entry's request did that.
    if (!readable || !reader.isSolid()) {
        requests.push_back({"no such entry", nullptr});
    }
    for (const Request& request : requests) {
        EmbeddedArchive archive{data, imageSize};
        uint8_t* buffer = nullptr;
        uint32_t count = 0;
        if (extractArchiveFile(&buffer, &count, request.name.c_str(), &archive, request.password) == 1) {
            volatile uint8_t sink = count > 0 ? buffer[count - 1] : 0;
            (void)sink;
        } else if (buffer != nullptr || count != 0) {
            std::abort();
        }
        std::free(buffer);
    }
    return 0;
}
