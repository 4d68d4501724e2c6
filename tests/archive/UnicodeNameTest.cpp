// Names beyond ASCII: the packer writes the header's Unicode name field, the reader lists and finds
// entries by their real (UTF-8) names, and unar agrees both with what we write and with a field
// coded the way the format's own archiver codes it.
#include <gtest/gtest.h>

#include <string>

#include "ArchiveTestSupport.hpp"
#include "archive/ArchiveReader.hpp"
#include "archive/Crc32.hpp"
#include "archive/RarFormat.hpp"
#include "archive/UnicodeName.hpp"

namespace tovnik::test {
namespace {

using rarpack::PackEntry;

constexpr size_t kFirstHeader = 20; // after the marker and the main header

std::vector<std::string> namesIn(const Bytes& image)
{
    std::vector<std::string> names;
    ArchiveReader reader(image.data(), static_cast<uint32_t>(image.size()));
    EXPECT_TRUE(reader.readMainHeader());
    ArchiveEntry entry;
    while (reader.next(entry) == ArchiveReader::Step::Entry) {
        names.emplace_back(entry.name);
    }
    return names;
}

TEST(UnicodeNames, PackedNamesListExtractAndPassUnar)
{
    const std::vector<PackEntry> entries = {
        {"plain.txt", textBytes(100)},
        {"café.txt", {1}},
        {"жжж Ж.txt", {2}},
        {"Ĉu ĉi tio, 漢字 и ж: a long ascii run of text well past four codes.dat", {3}},
        {"emoji 😀.bin", {4}},
    };
    const Bytes image = pack(entries);
    std::vector<std::string> expected;
    for (const PackEntry& entry : entries) {
        expected.push_back(entry.name);
        EXPECT_TRUE(extract(image, entry.name.c_str()) == entry.data) << entry.name;
    }
    EXPECT_EQ(namesIn(image), expected);
    expectUnarExtracts(image, entries);
}

// A field as the format's own archiver writes it: the byte name in a DOS code page, then runs that
// rebuild the Unicode name from it with a correction added to each byte.
TEST(UnicodeNames, ArchiverCodedFieldDecodesAsUnarDecodesIt)
{
    // "жжж" is 0xA6 three times in code page 866; ж is U+0436.
    const Bytes field = {0xA6, 0xA6, 0xA6, '.', 't', 'x', 't', 0,
                         0x04,       // high byte
                         0xF0,       // codes: run, run
                         0x81, 0x90, // 3 units with correction 0x90: (0xA6 + 0x90) & 0xFF = 0x36
                         0x02};      // 4 units as they are: ".txt"
    const Bytes data = textBytes(50);
    Bytes image = pack({{std::string(field.size(), 'n'), data}});
    std::copy(field.begin(), field.end(), image.begin() + kFirstHeader + 32);
    image[kFirstHeader + 4] |= rar::kUnicodeName >> 8;
    const uint32_t headSize = image[kFirstHeader + 5] | image[kFirstHeader + 6] << 8;
    const uint32_t crc = Crc32::of(image.data() + kFirstHeader + 2, headSize - 2);
    image[kFirstHeader] = static_cast<uint8_t>(crc);
    image[kFirstHeader + 1] = static_cast<uint8_t>(crc >> 8);

    EXPECT_EQ(namesIn(image), std::vector<std::string>{"жжж.txt"});
    EXPECT_TRUE(extract(image, "жжж.txt") == data);
    expectUnarExtracts(image, {{"жжж.txt", data}});
}

TEST(UnicodeNames, BrokenFieldsEndTheNameWithoutReadingPastIt)
{
    struct Case {
        const char* label;
        Bytes byteName;
        Bytes encoded;
        std::string name;
    };
    const Case cases[] = {
        {"run past the byte name", {'a', 'b'}, {0, 0xC0, 0x05}, "ab"},
        {"two-byte code cut short", {'a'}, {0, 0x80, 0x41}, ""},
        {"correction byte missing", {'a', 'b'}, {0, 0xC0, 0x80}, ""},
        {"flags with no code", {'a'}, {0, 0x00}, ""},
        {"lone surrogate", {'a'}, {0xD8, 0x40, 0x01}, "\xEF\xBF\xBD"},
        {"nothing", {}, {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rar::decodeUnicodeName(c.byteName.data(), c.byteName.size(), c.encoded.data(), c.encoded.size(),
                                         rar::kMaxNameLength),
                  c.name)
            << c.label;
    }
    // Names that are ASCII, or not UTF-8 at all, keep their bytes and need no field.
    EXPECT_FALSE(rar::encodeUnicodeName("plain.txt").has_value());
    EXPECT_FALSE(rar::encodeUnicodeName("caf\xE9.txt").has_value());
}

} // namespace
} // namespace tovnik::test
