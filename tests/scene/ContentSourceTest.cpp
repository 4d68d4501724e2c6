// A content source gives what making each request on the caller's own thread gives, whether it
// works ahead or not, in any order of requests, listed or not: files (repeated, differently spelt,
// missing) and texture loads (result, size, depth, pixels, trace lines; refused and missing
// pictures among them), before and after its workers stop.
#include "scene/ContentSource.hpp"
#include "archive/ArchiveTestSupport.hpp"
#include "scene/nodes/Texture.hpp"
#include "support/TgaBytes.hpp"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovnik {
namespace {

struct LoadResult {
    uint32_t result = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0;
    std::vector<uint8_t> pixels;
    std::string trace;

    bool operator==(const LoadResult&) const = default;
};

LoadResult loadTexture(ContentSource& content, const std::string& fileName)
{
    Texture texture;
    texture.content = &content;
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

std::optional<test::Bytes> bytesOf(const ExtractedEntry& entry)
{
    if (!entry) {
        return std::nullopt;
    }
    return test::Bytes(entry.bytes.get(), entry.bytes.get() + entry.size);
}

TEST(ContentSource, EveryRequestGetsWhatTheCallersOwnThreadMakes)
{
    const test::Bytes bytes =
        test::pack({{"scene.qiv", test::textBytes(50000)},
                    {"wall_16_8.tga", test::TgaBytes(16, 8, 24).pixels(test::patternPixels(16, 8, 3)).build()},
                    {"tex\\glass_4_4.tga", test::TgaBytes(4, 4, 32).pixels(test::patternPixels(4, 4, 4)).build()},
                    {"rle.tga", test::TgaBytes(4, 4, 24).imageType(10).build()}});
    const EmbeddedArchive image{bytes.data(), static_cast<uint32_t>(bytes.size())};

    // A request: a file when `picture` is false, a texture load otherwise.
    struct Request {
        bool picture;
        std::string name;
    };
    const std::vector<std::pair<std::string, std::vector<Request>>> orders = {
        {"listed order",
         {{false, "scene.qiv"},
          {true, "wall_16_8.tga"},
          {true, "rle.tga"},
          {true, "wall_16_8.tga"},
          {true, "none.tga"}}},
        {"last first",
         {{true, "none.tga"},
          {true, "tex/glass_4_4.tga"},
          {false, "SCENE.QIV"},
          {true, "rle.tga"},
          {true, "wall_16_8.tga"}}},
        {"more often than listed",
         {{false, "scene.qiv"},
          {false, "scene.qiv"},
          {true, "wall_16_8.tga"},
          {true, "wall_16_8.tga"},
          {true, "wall_16_8.tga"}}},
        {"off the list", {{true, "missing.tga"}, {false, "wall_16_8.tga"}, {false, "nothing.qiv"}}},
    };
    // What the workers make ahead: a name twice, one spelt otherwise, one refused, one the image lacks.
    const std::vector<std::string> files = {"scene.qiv", "nothing.qiv", "scene.qiv"};
    const std::vector<std::string> pictures = {"wall_16_8.tga", "TEX\\GLASS_4_4.TGA", "rle.tga", "wall_16_8.tga",
                                               "none.tga"};

    ContentSource direct(image);
    ASSERT_EQ(loadTexture(direct, "wall_16_8.tga").result, Texture::kLoadOk);
    ASSERT_EQ(loadTexture(direct, "tex/glass_4_4.tga").bytesPerPixel, 4);
    ASSERT_EQ(loadTexture(direct, "rle.tga").result, Texture::kLoadRefused);
    ASSERT_EQ(loadTexture(direct, "none.tga").result, Texture::kLoadNotExtracted);
    ASSERT_TRUE(direct.file("scene.qiv"));

    for (const bool stopHalfway : {false, true}) {
        for (const auto& [what, requests] : orders) {
            SCOPED_TRACE(what + (stopHalfway ? ", the workers stopped halfway" : ""));
            ContentSource ahead(image, files, pictures);
            for (size_t i = 0; i < requests.size(); ++i) {
                if (stopHalfway && i == requests.size() / 2) {
                    ahead.stopWorkingAhead();
                }
                const Request& request = requests[i];
                if (request.picture) {
                    EXPECT_EQ(loadTexture(ahead, request.name), loadTexture(direct, request.name)) << request.name;
                } else {
                    EXPECT_EQ(bytesOf(ahead.file(request.name.c_str())), bytesOf(direct.file(request.name.c_str())))
                        << request.name;
                }
            }
        }
    }
}

// A texture without a source prints its line and loads nothing.
TEST(ContentSource, ATextureWithoutASourceLoadsNothing)
{
    Texture texture;
    texture.setFileName("wall_16_8.tga");
    testing::internal::CaptureStdout();
    EXPECT_EQ(texture.load(), Texture::kLoadNotExtracted);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading Texture... wall_16_8.tga\n");
    EXPECT_TRUE(texture.pixels.empty());
}

} // namespace
} // namespace tovnik
