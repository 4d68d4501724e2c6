// The images built into the program: both are archives the reader walks, their entries come in
// the fixed order, none missing, and every entry extracts with its CRC-32 matching.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "archive/Archive.hpp"
#include "archive/ArchiveReader.hpp"
#include "archive/EmbeddedImages.hpp"
#include "content/ContentList.hpp"

namespace tovnik {
namespace {

const std::vector<std::string> kMusicEntries = {"g.it"};
// The data image holds the content list's entries in its order.
std::vector<std::string> dataEntries()
{
    std::vector<std::string> names;
    for (const content::SceneEntry& scene : content::kScenes) {
        names.emplace_back(scene.file);
    }
    for (const content::TextureEntry& texture : content::kTextures) {
        names.emplace_back(texture.file);
    }
    return names;
}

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
TEST(EmbeddedImages, DataImageHoldsScenesAndTexturesInOrder) { expectImageHolds(dataImage(), dataEntries()); }

} // namespace
} // namespace tovnik
