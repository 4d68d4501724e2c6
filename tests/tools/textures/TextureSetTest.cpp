#include "tools/textures/TextureSet.hpp"
#include "tools/textures/TgaFile.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace tovnik::texturegen {
namespace {

// The size a name promises: "name_W_H.tga" is W x H; 0 x 0 when the name says nothing.
std::pair<int, int> sizeFromName(const std::string& name)
{
    int w = 0;
    int h = 0;
    const size_t dot = name.rfind('.');
    const size_t second = name.rfind('_', dot);
    const size_t first = second == std::string::npos || second == 0 ? std::string::npos : name.rfind('_', second - 1);
    if (first != std::string::npos && std::sscanf(name.c_str() + first, "_%d_%d.tga", &w, &h) == 2) {
        return {w, h};
    }
    return {0, 0};
}

bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

TEST(TextureSet, BuildsEveryEntryInOrderWithTheSizeItsNameGives)
{
    std::vector<NamedTexture> textures;
    std::string error;
    ASSERT_TRUE(buildTextures(TOVNIK_SOURCE_DIR "/data/textures", TOVNIK_FONT_DIR, textures, error)) << error;
    ASSERT_EQ(textures.size(), 24u);
    ASSERT_EQ(textures.size(), textureNames().size());
    for (size_t i = 0; i < textures.size(); ++i) {
        const NamedTexture& t = textures[i];
        EXPECT_EQ(t.name, textureNames()[i]);
        EXPECT_TRUE(powerOfTwo(t.image.width()) && powerOfTwo(t.image.height())) << t.name;
        const auto [w, h] = sizeFromName(t.name);
        if (w != 0) {
            EXPECT_EQ(t.image.width(), w) << t.name;
            EXPECT_EQ(t.image.height(), h) << t.name;
        }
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
