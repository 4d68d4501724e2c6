// The start-up texture list the scene builder writes is what the show's loader loads: the scenes
// of the content list, loaded in its load order and kept loaded as in the show, print "Loading
// Texture..." for exactly those files, first loads in that order.
#include "archive/EmbeddedImages.hpp"
#include "content/ContentList.hpp"
#include "scene/Scene.hpp"
#include "support/GLTestContext.hpp"

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tovnik {
namespace {

class StartupTexturesTest : public test::GLTestContext {};

TEST_F(StartupTexturesTest, ListsWhatTheScenesLoadInTheOrderTheyLoadIt)
{
    std::vector<content::SceneEntry> scenes(std::begin(content::kScenes), std::end(content::kScenes));
    std::sort(scenes.begin(), scenes.end(), [](const auto& a, const auto& b) { return a.loadOrder < b.loadOrder; });

    const std::string loadingLine = "Loading Texture... ";
    std::vector<std::string> loaded;
    std::set<std::string> seen;
    // Every scene stays loaded, as in the show, so a later scene shares the textures of earlier ones.
    ContentSource content(dataImage());
    std::vector<std::unique_ptr<Scene>> kept;
    for (const content::SceneEntry& entry : scenes) {
        kept.push_back(std::make_unique<Scene>());
        testing::internal::CaptureStdout();
        ASSERT_EQ(kept.back()->load(content, entry.file), Scene::kLoadOk) << entry.file;
        std::istringstream trace(testing::internal::GetCapturedStdout());
        for (std::string line; std::getline(trace, line);) {
            if (line.rfind(loadingLine, 0) == 0 && seen.insert(line.substr(loadingLine.size())).second) {
                loaded.push_back(line.substr(loadingLine.size()));
            }
        }
    }
    const std::vector<std::string> listed(startupTextures().begin(), startupTextures().end());
    EXPECT_EQ(listed, loaded);
}

} // namespace
} // namespace tovnik
