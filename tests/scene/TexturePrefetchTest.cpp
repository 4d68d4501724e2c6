// Decoding ahead of need: whatever the order of loads, listed or not, each texture load gives what a
// load on its own thread gives (result, size, depth, pixels, trace lines), including repeated,
// differently spelt, missing and refused images.
#include "scene/nodes/TexturePrefetch.hpp"
#include "archive/ArchiveTestSupport.hpp"
#include "scene/nodes/Texture.hpp"
#include "support/TgaBytes.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tovnik {
namespace {

// Everything a load leaves behind, down to its printed trace; the defaulted == compares every
// field, so any difference in result, size, depth, pixels or output fails the check.
struct LoadResult {
    uint32_t result = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0;
    std::vector<uint8_t> pixels;
    std::string trace;

    bool operator==(const LoadResult&) const = default;
};

// Loads through a fresh Texture each time, so no earlier load's state carries over, and captures
// only what load() prints.
LoadResult loadTexture(const EmbeddedArchive& image, const std::string& fileName)
{
    Texture texture;
    texture.image = image;
    texture.setFileName(fileName);
    testing::internal::CaptureStdout();
    LoadResult loaded;
    loaded.result = texture.load();
    loaded.trace = testing::internal::GetCapturedStdout();
    loaded.width = texture.width;
    loaded.height = texture.height;
    loaded.bytesPerPixel = texture.bytesPerPixel;
    loaded.pixels = texture.pixels;
    return loaded;
}

TEST(TexturePrefetch, EveryLoadGetsWhatALoadOnItsOwnThreadGets)
{
    const test::Bytes bytes =
        test::pack({{"wall_16_8.tga", test::TgaBytes(16, 8, 24).pixels(test::patternPixels(16, 8, 3)).build()},
                    {"tex\\glass_4_4.tga", test::TgaBytes(4, 4, 32).pixels(test::patternPixels(4, 4, 4)).build()},
                    {"rle.tga", test::TgaBytes(4, 4, 24).imageType(10).build()}});
    // A byte-for-byte copy at another address: loads from it must not be served from what the
    // worker decoded for the first image.
    const test::Bytes otherBytes = bytes;
    const EmbeddedArchive image{bytes.data(), static_cast<uint32_t>(bytes.size()), 0};
    const EmbeddedArchive other{otherBytes.data(), static_cast<uint32_t>(otherBytes.size()), 0};

    using Load = std::pair<const EmbeddedArchive*, std::string>;
    // Each order departs from the listed one: reversed, repeated beyond the list, or asking for
    // names and images the worker never saw.
    const std::vector<std::pair<std::string, std::vector<Load>>> orders = {
        {"listed order",
         {{&image, "wall_16_8.tga"}, {&image, "rle.tga"}, {&image, "wall_16_8.tga"}, {&image, "none.tga"}}},
        {"last first",
         {{&image, "none.tga"}, {&image, "tex/glass_4_4.tga"}, {&image, "rle.tga"}, {&image, "wall_16_8.tga"}}},
        {"more often than listed",
         {{&image, "wall_16_8.tga"}, {&image, "wall_16_8.tga"}, {&image, "wall_16_8.tga"}, {&image, "rle.tga"}}},
        {"off the list and from another image",
         {{&image, "missing.tga"}, {&other, "wall_16_8.tga"}, {&image, "wall_16_8.tga"}}},
    };
    // What the worker decodes ahead: a name twice, one spelt otherwise, one refused, one the image lacks.
    const std::vector<std::string> listed = {"wall_16_8.tga", "TEX\\GLASS_4_4.TGA", "rle.tga", "wall_16_8.tga",
                                             "none.tga"};

    // The baseline is taken before any TexturePrefetch exists, one entry per distinct (image,
    // name) pair.
    std::map<Load, LoadResult> direct;
    for (const auto& [what, loads] : orders) {
        for (const Load& load : loads) {
            direct[load] = loadTexture(*load.first, load.second);
        }
    }
    ASSERT_EQ(direct[Load(&image, "wall_16_8.tga")].result, Texture::kLoadOk);
    // The forward-slash spelling finds the backslash entry even on a direct load, with 4 bytes per
    // pixel.
    ASSERT_EQ(direct[Load(&image, "tex/glass_4_4.tga")].bytesPerPixel, 4);
    ASSERT_EQ(direct[Load(&image, "rle.tga")].result, Texture::kLoadRefused);
    ASSERT_EQ(direct[Load(&image, "none.tga")].result, Texture::kLoadNotExtracted);

    for (const auto& [what, loads] : orders) {
        SCOPED_TRACE(what);
        // A new prefetch per order, living only for that iteration; while alive it is the one
        // active() reports.
        const TexturePrefetch prefetch(image, listed);
        EXPECT_EQ(TexturePrefetch::active(), &prefetch);
        for (const Load& load : loads) {
            EXPECT_EQ(loadTexture(*load.first, load.second), direct[load]) << load.second;
        }
    }
    // Once the last prefetch is destroyed, none is active.
    EXPECT_EQ(TexturePrefetch::active(), nullptr);
}

} // namespace
} // namespace tovnik
