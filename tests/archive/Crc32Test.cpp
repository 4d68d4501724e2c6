// The archive's CRC-32 against zlib's crc32, the independent reference: every length around the
// eight-byte steps and the 16- and 64-byte folding steps, unaligned starts, and running updates, by
// the tables alone and by folding where the processor has it.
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

TEST(Crc32, TablesAndFoldingAgreeWithZlibOnLongRuns)
{
    const Bytes data = randomBytes(70000, 23);
    for (size_t start : {0u, 5u}) {
        for (size_t n : {63u, 64u, 65u, 79u, 80u, 127u, 128u, 129u, 143u, 191u, 192u, 1000u, 4096u, 65537u}) {
            const uint8_t* p = data.data() + start;
            const uint32_t expected = crc32(0, p, static_cast<uInt>(n));
            EXPECT_EQ(~Crc32::updateTable(Crc32::kStart, p, n), expected) << start << "+" << n;
            EXPECT_EQ(Crc32::of(p, n), expected) << start << "+" << n;
#ifdef TOVNIK_CRC32_FOLDING
            if (Crc32::foldingAvailable() && n >= Crc32::kFoldingMinimum) {
                const size_t folded = n & ~size_t{15};
                const uint32_t running = Crc32::updateFolded(0x12345678u, p, folded);
                EXPECT_EQ(running, Crc32::updateTable(0x12345678u, p, folded)) << start << "+" << n;
            }
#endif
        }
    }
}

} // namespace
} // namespace tovnik::test
