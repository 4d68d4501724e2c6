/*
 * Checks buildTextures against the content list kTextures. The build must give one image per
 * listed entry, in list order and at the listed size. A size written in a file name must agree
 * with the list. A missing words directory must fail with an error that names the path it tried.
 */
#include "tools/textures/TextureSet.hpp"
#include "content/ContentList.hpp"
#include "tools/textures/TgaFile.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

namespace tovnik::texturegen {
namespace {

TEST(TextureSet, BuildsEveryListedEntryInOrderAtItsListedSize)
{
    std::vector<NamedTexture> textures;
    std::string error;
    ASSERT_TRUE(buildTextures(TOVNIK_SOURCE_DIR "/data/textures", TOVNIK_FONT_DIR, textures, error)) << error;
    ASSERT_EQ(textures.size(), std::size(content::kTextures));
    for (size_t i = 0; i < textures.size(); ++i) {
        const NamedTexture& t = textures[i];
        const content::TextureEntry& listed = content::kTextures[i];
        EXPECT_EQ(t.name, listed.file);
        EXPECT_EQ(t.image.width(), listed.width) << t.name;
        EXPECT_EQ(t.image.height(), listed.height) << t.name;
    }
}

// A name "NAME_W_H.tga" promises its size: the list agrees with every name that says one.
TEST(TextureSet, SizesInNamesAgreeWithTheList)
{
    for (const content::TextureEntry& listed : content::kTextures) {
        const std::string name = listed.file;
        int w = 0;
        int h = 0;
        // For "wall_256_128.tga", dot is the last '.', second is the '_' before "128" and first is
        // the '_' before "256". sscanf then reads "_256_128.tga" into w = 256 and h = 128.
        const size_t dot = name.rfind('.');
        const size_t second = name.rfind('_', dot);
        const size_t first =
            second == std::string::npos || second == 0 ? std::string::npos : name.rfind('_', second - 1);
        // Names without two underscores, or whose tail does not parse as two numbers, make no size
        // claim and are not checked.
        if (first != std::string::npos && std::sscanf(name.c_str() + first, "_%d_%d.tga", &w, &h) == 2) {
            EXPECT_EQ(listed.width, w) << name;
            EXPECT_EQ(listed.height, h) << name;
        }
        // x & (x - 1) clears the lowest set bit, so it is 0 only for powers of two (256 & 255 = 0,
        // 96 & 95 = 64), and also for 0, hence the > 0 test.
        const bool powersOfTwo = (listed.width & (listed.width - 1)) == 0 && (listed.height & (listed.height - 1)) == 0;
        EXPECT_TRUE(listed.width > 0 && listed.height > 0 && powersOfTwo) << name;
    }
}

TEST(TextureSet, MissingWordsAreRefusedWithThePath)
{
    std::vector<NamedTexture> textures;
    std::string error;
    EXPECT_FALSE(buildTextures("/nonexistent/words", TOVNIK_FONT_DIR, textures, error));
    EXPECT_NE(error.find("/nonexistent/words/poem1.txt"), std::string::npos) << error;
}

} // namespace
} // namespace tovnik::texturegen
