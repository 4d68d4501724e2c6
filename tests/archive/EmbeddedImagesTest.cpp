// The images built into the program: both are archives the reader walks, their entries come in
// the fixed order, none missing, and every entry extracts with its CRC-32 matching.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "archive/Archive.hpp"
#include "archive/ArchiveReader.hpp"
#include "archive/EmbeddedImages.hpp"

namespace tovnik {
namespace {

const std::vector<std::string> kMusicEntries = {"g.it"};
const std::vector<std::string> kDataEntries = {"scrolly.qiv",
                                               "cube.qiv",
                                               "blanker.qiv",
                                               "credits.qiv",
                                               "man.qiv",
                                               "fall.qiv",
                                               "poems.qiv",
                                               "blood.qiv",
                                               "noise_close.qiv",
                                               "noise_far.qiv",
                                               "greets.tga",
                                               "black.tga",
                                               "blood0.tga",
                                               "blood1.tga",
                                               "blood2.tga",
                                               "credits.tga",
                                               "glogo_256_256.tga",
                                               "glogobare_256_256.tga",
                                               "tovnikman_256_512.tga",
                                               "greet1.tga",
                                               "background_1024_512.tga",
                                               "noise_hi.tga",
                                               "poem1_512_256.tga",
                                               "poem2_256_512.tga",
                                               "poem3_256_512.tga",
                                               "tiledwords_256_256.tga",
                                               "_ca.tga",
                                               "_lo.tga",
                                               "_x.tga",
                                               "_do.tga",
                                               "_mo.tga",
                                               "_oj.tga",
                                               "_ui.tga",
                                               "_ce.tga"};

void expectImageHolds(EmbeddedArchive image, const std::vector<std::string>& order)
{
    ArchiveReader reader(image.data, image.size);
    ASSERT_TRUE(reader.readMainHeader());
    EXPECT_FALSE(reader.isSolid());
    ArchiveEntry entry;
    std::vector<std::string> names;
    while (reader.next(entry) == ArchiveReader::Step::Entry) {
        names.emplace_back(entry.name);
        EXPECT_EQ(entry.headFlags, 0x8080);
        EXPECT_EQ(entry.unpVersion, 20);
        EXPECT_EQ(entry.fileAttributes, 0x20u);
        uint8_t* buffer = nullptr;
        uint32_t size = 0;
        EXPECT_EQ(extractArchiveFile(&buffer, &size, entry.name, &image, nullptr), 1) << entry.name;
        EXPECT_EQ(size, entry.unpSize);
        std::free(buffer);
    }
    // Every entry is there, in the fixed order.
    EXPECT_EQ(names, order);
}

TEST(EmbeddedImages, MusicImageHoldsTheModule) { expectImageHolds(musicImage(), kMusicEntries); }
TEST(EmbeddedImages, DataImageHoldsScenesAndTexturesInOrder) { expectImageHolds(dataImage(), kDataEntries); }

} // namespace
} // namespace tovnik
