// Extraction ahead of need: whatever the order of requests, listed or not, each gives what an
// extraction on the caller's thread gives, including repeated, differently spelt, missing and broken
// entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchiveTestSupport.hpp"
#include "archive/EntryPrefetch.hpp"

namespace tovnik::test {
namespace {

std::optional<Bytes> bytesOf(const ExtractedEntry& entry)
{
    if (!entry) {
        return std::nullopt;
    }
    return Bytes(entry.bytes.get(), entry.bytes.get() + entry.size);
}

TEST(EntryPrefetch, EveryRequestGetsWhatADirectExtractionGets)
{
    const Bytes first = pack({{"scene.qiv", textBytes(300000)},
                              {"tex\\wall.tga", randomBytes(200000, 3)},
                              {"empty.bin", {}},
                              {"twice.bin", textBytes(5000)},
                              {"twice.bin", randomBytes(5000, 9)}});
    Bytes broken = pack({{"broken.bin", textBytes(100000)}, {"g.it", randomBytes(70000, 5)}});
    broken[200] ^= 0x55; // inside broken.bin's packed data, which then fails
    const EmbeddedArchive a{first.data(), static_cast<uint32_t>(first.size())};
    const EmbeddedArchive b{broken.data(), static_cast<uint32_t>(broken.size())};

    struct Request {
        const EmbeddedArchive* image;
        const char* name;
    };
    const std::vector<std::pair<std::string, std::vector<Request>>> orders = {
        {"archive order", {{&a, "scene.qiv"}, {&a, "tex\\wall.tga"}, {&a, "empty.bin"}, {&b, "g.it"}}},
        {"last first", {{&b, "g.it"}, {&b, "broken.bin"}, {&a, "twice.bin"}, {&a, "TEX/WALL.TGA"}, {&a, "scene.qiv"}}},
        {"the same name again", {{&a, "twice.bin"}, {&a, "twice.bin"}, {&a, "scene.qiv"}, {&a, "scene.qiv"}}},
        {"names the image lacks", {{&a, "g.it"}, {&b, "scene.qiv"}, {&a, "nothing"}}},
        {"asked more often than listed",
         {{&a, "twice.bin"}, {&a, "twice.bin"}, {&a, "twice.bin"}, {&b, "g.it"}, {&b, "g.it"}}},
    };
    // What the worker extracts ahead: a name twice (once spelt otherwise) and one the image lacks;
    // tex\wall.tga and empty.bin are asked for off the list.
    const std::vector<EntryRequest> listed = {{a, "scene.qiv"}, {a, "twice.bin"},  {a, "TWICE.BIN"},
                                              {b, "g.it"},      {b, "broken.bin"}, {a, "nothing"}};
    for (const auto& [what, requests] : orders) {
        SCOPED_TRACE(what);
        EntryPrefetch prefetch(listed);
        for (const Request& request : requests) {
            const ExtractedEntry direct = extractEntry(*request.image, request.name);
            const ExtractedEntry prefetched = prefetch.take(*request.image, request.name);
            EXPECT_EQ(bytesOf(prefetched), bytesOf(direct)) << request.name;
            EXPECT_EQ(prefetched.size, direct.size) << request.name;
        }
    }
    EXPECT_FALSE(extractEntry(b, "broken.bin")) << "the flipped byte was not in broken.bin";
}

} // namespace
} // namespace tovnik::test
