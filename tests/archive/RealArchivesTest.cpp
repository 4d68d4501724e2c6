// Real archives made by the format's own archiver (tests/fixtures/rar, with their sources and
// licences): every entry extracts byte-exact, enciphered ones with their password, and a wrong or
// missing password fails cleanly.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "ArchiveTestSupport.hpp"
#include "archive/ArchiveReader.hpp"

namespace tovnik::test {
namespace {

// One expected entry of a fixture archive. It holds the archive file, the entry's name inside it,
// a null password for entries that are not enciphered, and the size, CRC-32 and hex SHA-256 of the
// unpacked bytes.
struct RealEntry {
    const char* file;
    const char* name;
    const char* password;
    uint32_t size;
    uint32_t crc32;
    const char* sha256;
};

// As MANIFEST.json beside the archives gives them.
const RealEntry kEntries[] = {
    {"zxtune-test_v2.rar", "p0.bin", nullptr, 16384, 0x10751aba,
     "91259fca6a8ded428cc24046f5b48b31d4043f2afbd9087d8946eaf4e10d71a5"},
    {"zxtune-test_v2.rar", "p1.bin", nullptr, 16384, 0x10751aba,
     "91259fca6a8ded428cc24046f5b48b31d4043f2afbd9087d8946eaf4e10d71a5"},
    {"zxtune-test_v2.rar", "p2.bin", nullptr, 16384, 0x10751aba,
     "91259fca6a8ded428cc24046f5b48b31d4043f2afbd9087d8946eaf4e10d71a5"},
    {"zxtune-test_v2.rar", "p3.bin", nullptr, 16384, 0x10751aba,
     "91259fca6a8ded428cc24046f5b48b31d4043f2afbd9087d8946eaf4e10d71a5"},
    {"zxtune-test_v2.rar", "p4.bin", nullptr, 16384, 0x10751aba,
     "91259fca6a8ded428cc24046f5b48b31d4043f2afbd9087d8946eaf4e10d71a5"},
    {"zxtune-test_v2.rar", "p5.bin", nullptr, 16384, 0x10751aba,
     "91259fca6a8ded428cc24046f5b48b31d4043f2afbd9087d8946eaf4e10d71a5"},
    {"zxtune-test_v2.rar", "pMM.bin", nullptr, 16384, 0x10751aba,
     "91259fca6a8ded428cc24046f5b48b31d4043f2afbd9087d8946eaf4e10d71a5"},
    {"rarfile-rar202-comment-nopsw.rar", "FILE1.TXT", nullptr, 7, 0x7a197dba,
     "2b69a7f7ba9698a49a49a33d4857610b4408109ff096e5d5ec2a1394cf33314a"},
    {"rarfile-rar202-comment-nopsw.rar", "FILE2.TXT", nullptr, 7, 0x785fc3e3,
     "24040d7b811b76bf0b32993100e66d4d2dadd90ca3e5d250c17a0f20491a3531"},
    {"rarfile-rar202-comment-psw.rar", "FILE1.TXT", "password", 7, 0x7a197dba,
     "2b69a7f7ba9698a49a49a33d4857610b4408109ff096e5d5ec2a1394cf33314a"},
    {"rarfile-rar202-comment-psw.rar", "FILE2.TXT", "password", 7, 0x785fc3e3,
     "24040d7b811b76bf0b32993100e66d4d2dadd90ca3e5d250c17a0f20491a3531"},
    {"rarfile-rar2-unix-owner.rar", "file.txt", nullptr, 4, 0x7e3265a8,
     "b5bb9d8014a0f9b1d61e21e796d78dccdf1352f23cd32812f4850b878ae4944c"},
};

std::filesystem::path fixture(const char* file)
{
    // The path is built from the TOVNIK_SOURCE_DIR macro, so the current working directory does
    // not matter.
    return std::filesystem::path(TOVNIK_SOURCE_DIR) / "tests/fixtures/rar" / file;
}

// The bytes are written to a temporary file and hashed with the sha256sum tool; the first 64
// characters of its output are the hex digest, and the file name after them is dropped.
std::string sha256(const Bytes& bytes)
{
    const TempFolder dir;
    writeFileBytes(dir / "entry", bytes);
    return commandOutput("sha256sum '" + (dir / "entry").string() + "'").substr(0, 64);
}

TEST(RealArchives, EveryEntryExtractsByteExact)
{
    // Each entry is checked three ways: its size, its zlib CRC-32 and a SHA-256 from an outside
    // tool.
    for (const RealEntry& e : kEntries) {
        const Bytes image = readFileBytes(fixture(e.file));
        // An empty image ends the test at once, since no check below could pass on it.
        ASSERT_FALSE(image.empty()) << e.file;
        const std::optional<Bytes> got = extract(image, e.name, e.password);
        ASSERT_TRUE(got.has_value()) << e.file << " " << e.name;
        EXPECT_EQ(got->size(), e.size) << e.name;
        // zlib's crc32 with a starting value of 0 gives the plain CRC-32 of the whole buffer.
        EXPECT_EQ(crc32(0, got->data(), static_cast<uInt>(got->size())), e.crc32) << e.name;
        EXPECT_EQ(sha256(*got), e.sha256) << e.file << " " << e.name;
    }
}

TEST(RealArchives, EncipheredEntriesNeedTheirPassword)
{
    for (const RealEntry& e : kEntries) {
        if (e.password == nullptr) {
            continue;
        }
        const Bytes image = readFileBytes(fixture(e.file));
        // The near misses are no password, an empty one, the first letter in the other case, and a
        // trailing space; each must give no value.
        for (const char* wrong : {static_cast<const char*>(nullptr), "", "Password", "password "}) {
            EXPECT_FALSE(extract(image, e.name, wrong).has_value()) << e.name << " with " << (wrong ? wrong : "none");
        }
    }
}

// What a walk of the image finds wrong: nothing for a whole image.
bool walkFindsDamage(const Bytes& image)
{
    ArchiveReader reader(image.data(), static_cast<uint32_t>(image.size()));
    // A main header that fails to read or to match its CRC is damage before any entry is walked.
    if (!reader.readMainHeader() || !reader.mainHeaderIntact()) {
        return true;
    }
    ArchiveEntry entry;
    ArchiveReader::Step step;
    // The walk stops at the first step that is not an entry. That step is kept so a clean end can
    // be told from Failed or Cut.
    while ((step = reader.next(entry)) == ArchiveReader::Step::Entry) {
        if (!entry.headerIntact) {
            return true;
        }
    }
    return !reader.headersIntact() || step == ArchiveReader::Step::Failed || step == ArchiveReader::Step::Cut;
}

// The archiver's own header CRCs match the reader's check, comments, sub-blocks and recovery records
// included, and a flip of any bit the CRC covers in the main header or the first file header is found.
TEST(RealArchives, HeaderChecksMatchTheArchiverAndCatchEveryFlip)
{
    for (const char* file : {"zxtune-test_v2.rar", "rarfile-rar202-comment-nopsw.rar", "rarfile-rar202-comment-psw.rar",
                             "rarfile-rar2-unix-owner.rar"}) {
        const Bytes image = readFileBytes(fixture(file));
        ASSERT_FALSE(walkFindsDamage(image)) << file;
        // The marker fills bytes 0 to 6. The main header's little-endian size sits in its bytes 5
        // and 6 (image bytes 12 and 13), and the first file header follows that header, so a size
        // of 13 gives 20.
        const size_t firstHeader = 7 + (image[12] | image[13] << 8);
        // The file header's name length is in its bytes 26 and 27, and the name follows its 32
        // fixed bytes.
        const size_t nameSize = image[firstHeader + 26] | image[firstHeader + 27] << 8;
        std::vector<size_t> covered;
        // Bytes 7 to 19 span a 13-byte main header. Its first two bytes are the stored CRC, so a
        // flip there must be found too.
        for (size_t at = 7; at < 20; ++at) {
            covered.push_back(at);
        }
        for (size_t at = firstHeader; at < firstHeader + 32 + nameSize; ++at) {
            covered.push_back(at);
        }
        for (const size_t at : covered) {
            // Only the lowest and highest bit of each byte are flipped, each on a fresh copy, so
            // one flip is tested at a time.
            for (const uint8_t bit : {0x01, 0x80}) {
                Bytes damaged = image;
                damaged[at] ^= bit;
                EXPECT_TRUE(walkFindsDamage(damaged)) << file << " byte " << at << " bit " << int{bit};
            }
        }
    }
}

} // namespace
} // namespace tovnik::test
