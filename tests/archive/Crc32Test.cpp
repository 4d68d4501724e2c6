// The archive's CRC-32 against zlib's crc32, the independent reference: every length around the
// eight-byte steps, unaligned starts, and running updates.
#include <gtest/gtest.h>
#include <zlib.h>

#include "ArchiveTestSupport.hpp"
#include "archive/Crc32.hpp"

namespace tovnik::test {
namespace {

TEST(Crc32, MatchesZlib)
{
    const Bytes data = randomBytes(5000, 17);
    for (size_t start : {0u, 1u, 3u, 7u}) {
        for (size_t n = 0; n < 40; ++n) {
            EXPECT_EQ(Crc32::of(data.data() + start, n), crc32(0, data.data() + start, static_cast<uInt>(n)))
                << start << "+" << n;
        }
    }
    EXPECT_EQ(Crc32::of(data.data(), data.size()), crc32(0, data.data(), static_cast<uInt>(data.size())));
    const uint32_t running = Crc32::update(Crc32::update(Crc32::kStart, data.data(), 1234), data.data() + 1234, 3766);
    EXPECT_EQ(~running, crc32(0, data.data(), static_cast<uInt>(data.size())));
    const char* check = "123456789";
    EXPECT_EQ(Crc32::of(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
}

} // namespace
} // namespace tovnik::test
