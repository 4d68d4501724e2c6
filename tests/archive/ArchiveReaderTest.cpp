// The reader: name matching, the failures it must report cleanly, and real archives' extra blocks
// and fields.
#include <gtest/gtest.h>

#include <string>

#include "ArchiveTestSupport.hpp"
#include "archive/ArchiveReader.hpp"
#include "archive/RarFormat.hpp"

namespace tovnik::test {
namespace {

using rarpack::PackEntry;

// The first file header follows the 7-byte marker and the 13-byte main header.
constexpr size_t kFirstHeader = 20;
// Byte offsets within a file header, counted from the start of its block; added to kFirstHeader
// they address fields of the image's first entry.
constexpr size_t kHeadFlags = 3, kHeadSize = 5, kPackSize = 7, kUnpSize = 11, kFileCrc = 16, kUnpVersion = 24,
                 kNameSize = 26;

// Little-endian, low byte first: 0x1234 is written as 34 12, and any bits above 16 are dropped by
// the casts.
void put16(Bytes& image, size_t at, uint32_t value)
{
    image[at] = static_cast<uint8_t>(value);
    image[at + 1] = static_cast<uint8_t>(value >> 8);
}
// The low half goes first, so 0x11223344 lands as 44 33 22 11.
void put32(Bytes& image, size_t at, uint32_t value)
{
    put16(image, at, value & 0xFFFF);
    put16(image, at + 2, value >> 16);
}
// Only the top byte is widened to uint32_t before shifting, so a byte of 0x80 or more does not
// shift into the sign bit of the int that the other bytes promote to.
uint32_t get32(const Bytes& image, size_t at)
{
    return image[at] | image[at + 1] << 8 | image[at + 2] << 16 | static_cast<uint32_t>(image[at + 3]) << 24;
}
// The first two bytes, the header CRC, stay zero. The size field counts the 7 header bytes plus
// the body, so a 4-byte body gives 11.
Bytes block(uint8_t type, uint16_t flags, const Bytes& body)
{
    Bytes out = {0, 0, type, 0, 0, 0, 0};
    put16(out, 3, flags);
    put16(out, 5, static_cast<uint32_t>(7 + body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
// Takes the image by value and returns the spliced copy, so each case builds on an untouched
// original.
Bytes insertAt(Bytes image, size_t at, const Bytes& bytes)
{
    image.insert(image.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
    return image;
}

// Built once and shared, so every case compares against the same 3000 bytes.
const Bytes& text()
{
    static const Bytes bytes = textBytes(3000);
    return bytes;
}
Bytes compressedImage() { return pack({{"a.txt", text()}, {"b.bin", randomBytes(300, 8)}}); }
// The same two entries as compressedImage, but stored, so entry bytes lie in the image as written.
Bytes storedImage()
{
    rarpack::PackOptions options;
    options.store = true;
    return pack({{"a.txt", text()}, {"b.bin", randomBytes(300, 8)}}, options);
}

TEST(ArchiveNames, MatchIgnoresCaseAndSlashKind)
{
    // 304 bytes long, so longer than the 259 bytes at which names are cut.
    const std::string longName = std::string(300, 'n') + ".bin";
    // Each entry holds one distinct byte, which tells which entry a request matched; twin.bin and
    // TWIN.BIN differ only in case.
    const Bytes image =
        pack({{"cube.qiv", {1}}, {"Dir\\Sub_File.tga", {2}}, {longName, {3}}, {"twin.bin", {4}}, {"TWIN.BIN", {5}}});
    struct Case {
        std::string request;
        std::optional<uint8_t> expected;
    };
    // By these expectations underscore, slash and backslash all match one another, and only the
    // first 259 bytes of the request and of the name are compared.
    const Case cases[] = {
        {"cube.qiv", 1},
        {"CUBE.QIV", 1},
        {"cube.qi", std::nullopt},
        {"cube.qivx", std::nullopt},
        {"dir/sub_file.tga", 2},
        {"DIR_SUB/FILE.TGA", 2},
        {"dir\\sub\\file.tga", 2},
        {"twin.bin", 4},                      // the first of two matches
        {longName.substr(0, 259) + "zzz", 3}, // both cut at 259 bytes
        {longName.substr(0, 258), std::nullopt},
        {"", std::nullopt},
    };
    // ASSERT stops at the first wrong presence, so the content check below never dereferences an
    // empty expectation.
    for (const Case& c : cases) {
        const std::optional<Bytes> got = extract(image, c.request.c_str());
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.request;
        if (got) {
            EXPECT_EQ(*got, Bytes{*c.expected}) << c.request;
        }
    }
}

TEST(ArchiveFailures, EveryFailureLeavesNullAndZero)
{
    struct Case {
        const char* label;
        Bytes image;
    };
    const Bytes good = compressedImage();
    // Read from the unchanged image so the short-size and corrupt-stream cases can be scaled to
    // the real packed data.
    const uint32_t packSize = get32(good, kFirstHeader + kPackSize);
    std::vector<Case> cases;
    cases.push_back({"neither marker", [&] {
                         Bytes b = good;
                         b[0] = 'X';
                         return b;
                     }()});
    cases.push_back({"crc mismatch", [&] {
                         Bytes b = good;
                         // Flipping one bit of the stored CRC leaves the data decodable, so only
                         // the check against the unpacked bytes can fail.
                         put32(b, kFirstHeader + kFileCrc, get32(b, kFirstHeader + kFileCrc) ^ 1);
                         return b;
                     }()});
    cases.push_back({"stored crc mismatch", [&] {
                         Bytes b = storedImage();
                         // 37 is the 32-byte fixed header plus the 5 name bytes of a.txt, so this
                         // flips a bit in the first stored data byte while the CRC stays as
                         // packed.
                         b[kFirstHeader + 37] ^= 0x40;
                         return b;
                     }()});
    cases.push_back({"sub-block before the entry", insertAt(good, kFirstHeader, block(rar::kSubBlockType, 0, {}))});
    cases.push_back({"head size below 7", [&] {
                         Bytes b = good;
                         put16(b, kFirstHeader + kHeadSize, 5);
                         return b;
                     }()});
    cases.push_back({"file header shorter than 32", [&] {
                         Bytes b = good;
                         put16(b, kFirstHeader + kHeadSize, 20);
                         return b;
                     }()});
    cases.push_back({"main header size below 13", [&] {
                         Bytes b = good;
                         // Offset 12 is the main header's size field: the 7-byte marker, then 5
                         // bytes into the block.
                         put16(b, 12, 7);
                         return b;
                     }()});
    cases.push_back({"unpacked size 4 GiB", [&] {
                         Bytes b = good;
                         put32(b, kFirstHeader + kUnpSize, 0xFFFFFFFF);
                         return b;
                     }()});
    cases.push_back({"stored size beyond its data", [&] {
                         Bytes b = storedImage();
                         // One byte more than the 3000 bytes actually stored for a.txt.
                         put32(b, kFirstHeader + kUnpSize, 3001);
                         return b;
                     }()});
    cases.push_back({"packed size beyond the image", [&] {
                         Bytes b = good;
                         put32(b, kFirstHeader + kPackSize, 0x7FFFFFFF);
                         return b;
                     }()});
    cases.push_back({"packed size short", [&] {
                         Bytes b = good;
                         put32(b, kFirstHeader + kPackSize, packSize / 2);
                         return b;
                     }()});
    cases.push_back({"version 12", [&] {
                         Bytes b = good;
                         b[kFirstHeader + kUnpVersion] = 12;
                         return b;
                     }()});
    cases.push_back({"version 21", [&] {
                         Bytes b = good;
                         b[kFirstHeader + kUnpVersion] = 21;
                         return b;
                     }()});
    cases.push_back({"corrupt bit stream", [&] {
                         Bytes b = good;
                         // Starts past the first entry's header, which ends at 20 + 32 + 5 = 57,
                         // and flips every seventh byte over half the packed length.
                         for (size_t i = 60; i < 60 + packSize / 2; i += 7)
                             b[i] ^= 0xA5;
                         return b;
                     }()});
    cases.push_back({"empty image", {}});
    for (const Case& c : cases) {
        EXPECT_FALSE(extract(c.image, "a.txt").has_value()) << c.label;
    }
    // A missing name fails too, and the helper still checks that it leaves null and zero.
    EXPECT_FALSE(extract(good, "missing.txt").has_value());
    EmbeddedArchive archive{good.data(), static_cast<uint32_t>(good.size())};
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    // The password is ignored for an entry without the enciphered flag, so extraction succeeds.
    // The buffer then belongs to the caller and is freed with std::free.
    EXPECT_EQ(extractArchiveFile(&buffer, &size, "a.txt", &archive, "secret"), 1)
        << "a password for a plain entry is unused";
    std::free(buffer);
}

TEST(ArchiveFailures, EncipheredEntryWithPasswordFailsCleanly)
{
    Bytes image = compressedImage();
    put16(image, kFirstHeader + kHeadFlags, rar::kLongBlock | rar::kDictionary1MiB | rar::kEnciphered);
    EmbeddedArchive archive{image.data(), static_cast<uint32_t>(image.size())};
    // The buffer and size start non-null and non-zero, so the checks below show that the failure
    // cleared both.
    uint8_t* buffer = reinterpret_cast<uint8_t*>(1);
    uint32_t size = 7;
    EXPECT_EQ(extractArchiveFile(&buffer, &size, "a.txt", &archive, "secret"), 0);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(ArchiveFailures, EveryTruncationFailsUntilOnlyTheEndBlockIsMissing)
{
    const Bytes image = pack({{"a.txt", textBytes(400)}});
    // Every prefix shorter than the image without its end block must fail, from the empty image
    // up.
    for (size_t n = 0; n + rar::kEndBlockSize < image.size(); ++n) {
        EXPECT_FALSE(extract(Bytes(image.begin(), image.begin() + n), "a.txt").has_value()) << n;
    }
    // Without an end block the archive ends at the end of the image.
    const Bytes withoutEnd(image.begin(), image.end() - rar::kEndBlockSize);
    EXPECT_EQ(extract(withoutEnd, "a.txt"), textBytes(400));
}

TEST(ArchiveLayout, RealArchivesExtraBlocksAndFieldsAreHonoured)
{
    struct Case {
        const char* label;
        Bytes image;
    };
    const Bytes good = compressedImage();
    const Bytes comment = block(0x75, 0, {'h', 'i', '!', 0});
    const Bytes recovery = [] {
        // The long-block flag makes the 4-byte body a data size of 5, and those 5 bytes follow
        // outside the header; the reader must skip both to reach the entry.
        Bytes b = block(0x78, rar::kLongBlock, {5, 0, 0, 0});
        b.insert(b.end(), {1, 2, 3, 4, 5});
        return b;
    }();
    std::vector<Case> cases;
    cases.push_back({"alternate marker", [&] {
                         Bytes b = good;
                         std::copy(std::begin(rar::kAlternateMarker), std::end(rar::kAlternateMarker), b.begin());
                         return b;
                     }()});
    cases.push_back({"comment block", insertAt(good, kFirstHeader, comment)});
    cases.push_back({"recovery record with data", insertAt(good, kFirstHeader, recovery)});
    cases.push_back({"archive comment in the main header", [&] {
                         // Three bytes spliced right after the 13-byte main header, and its size
                         // raised from 13 to 16 so they count as part of it.
                         Bytes b = insertAt(good, kFirstHeader, {9, 9, 9});
                         put16(b, 12, 16);
                         return b;
                     }()});
    cases.push_back({"extra fields after the name", [&] {
                         // Eight bytes after the name at 32 + 5, and the head size raised to 45 to
                         // cover them; the reader must seek past them to the data.
                         Bytes b = insertAt(good, kFirstHeader + 32 + 5, {1, 2, 3, 4, 5, 6, 7, 8});
                         put16(b, kFirstHeader + kHeadSize, 32 + 5 + 8);
                         return b;
                     }()});
    cases.push_back({"name longer than its block", [&] {
                         Bytes b = good;
                         // By this expectation, a name size reaching past the block does not stop
                         // the reader from finding a.txt.
                         put16(b, kFirstHeader + kNameSize, 900);
                         return b;
                     }()});
    cases.push_back({"directory entry first", [&] {
                         // A 35-byte header: 32 fixed bytes plus the 3-byte name a.t, with byte
                         // 24, the unpacked version, set to 20. Extraction must pass over this
                         // directory to reach a.txt.
                         Bytes dir = block(rar::kFileHeaderType, rar::kLongBlock | rar::kDirectory, Bytes(25 + 3, 0));
                         dir[24] = 20;
                         put16(dir, kNameSize, 3);
                         std::copy_n("a.t", 3, dir.begin() + 32);
                         return insertAt(good, kFirstHeader, dir);
                     }()});
    for (const Case& c : cases) {
        EXPECT_EQ(extract(c.image, "a.txt"), text()) << c.label;
    }
}

TEST(ArchiveLayout, WalkListsEntriesWithTheirFields)
{
    Bytes image = pack({{"a.txt", text()}, {"e.bin", {}}});
    // The inserted block must be skipped by next(), which reports only entries.
    image = insertAt(image, kFirstHeader, block(0x75, 0, {1, 2}));
    ArchiveReader reader(image.data(), static_cast<uint32_t>(image.size()));
    ASSERT_TRUE(reader.readMainHeader());
    ArchiveEntry entry;
    ASSERT_EQ(reader.next(entry), ArchiveReader::Step::Entry);
    EXPECT_STREQ(entry.name, "a.txt");
    EXPECT_EQ(entry.unpSize, text().size());
    EXPECT_EQ(entry.headFlags, rar::kLongBlock | rar::kDictionary1MiB);
    EXPECT_EQ(entry.method, rar::kMethodBest);
    EXPECT_EQ(entry.unpVersion, rar::kUnpVersion);
    ASSERT_EQ(reader.next(entry), ArchiveReader::Step::Entry);
    EXPECT_STREQ(entry.name, "e.bin");
    // The empty entry is reported as stored, and after it next() reports End.
    EXPECT_TRUE(entry.isStored());
    EXPECT_EQ(reader.next(entry), ArchiveReader::Step::End);
}

} // namespace
} // namespace tovnik::test
