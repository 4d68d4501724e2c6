// The textures the prefetch decodes at start-up are the ones the scenes' first draws load, in the
// order they load them, each once.
#include "show/StartupTextures.hpp"
#include "archive/EmbeddedImages.hpp"
#include "scene/Scene.hpp"
#include "show/ShowParts.hpp"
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
    std::vector<const PartRow*> rows;
    for (const PartRow& row : showParts()) {
        if (row.sceneFile != nullptr) {
            rows.push_back(&row);
        }
    }
    std::sort(rows.begin(), rows.end(), [](const PartRow* a, const PartRow* b) { return a->loadOrder < b->loadOrder; });

    const std::string loadingLine = "Loading Texture... ";
    std::vector<std::string> loaded;
    std::set<std::string> seen;
    // Every scene stays loaded, as in the show, so a later scene shares the textures of earlier ones.
    std::vector<std::unique_ptr<Scene>> scenes;
    for (const PartRow* row : rows) {
        scenes.push_back(std::make_unique<Scene>());
        testing::internal::CaptureStdout();
        ASSERT_EQ(scenes.back()->load(dataImage(), row->sceneFile), Scene::kLoadOk) << row->sceneFile;
        std::istringstream trace(testing::internal::GetCapturedStdout());
        for (std::string line; std::getline(trace, line);) {
            if (line.rfind(loadingLine, 0) == 0 && seen.insert(line.substr(loadingLine.size())).second) {
                loaded.push_back(line.substr(loadingLine.size()));
            }
        }
    }
    EXPECT_EQ(startupTextures(), loaded);
}

} // namespace
} // namespace tovnik
