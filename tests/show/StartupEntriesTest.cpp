// The entries the prefetch extracts at start-up are the ones the scenes ask for, in the order they
// ask: each scene file in load order, then the textures its first draw loads that no earlier scene
// loaded.
#include "show/StartupEntries.hpp"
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

class StartupEntriesTest : public test::GLTestContext {};

TEST_F(StartupEntriesTest, ListsWhatTheScenesAskForInTheOrderTheyAsk)
{
    const EmbeddedArchive content = dataImage();
    std::vector<const PartRow*> rows;
    for (const PartRow& row : showParts()) {
        if (row.sceneFile != nullptr) {
            rows.push_back(&row);
        }
    }
    std::sort(rows.begin(), rows.end(), [](const PartRow* a, const PartRow* b) { return a->loadOrder < b->loadOrder; });

    const std::string loadingLine = "Loading Texture... ";
    std::vector<std::string> asked;
    std::set<std::string> texturesLoaded;
    // Every scene stays loaded, as in the show, so a later scene shares the textures of earlier ones.
    std::vector<std::unique_ptr<Scene>> scenes;
    for (const PartRow* row : rows) {
        asked.emplace_back(row->sceneFile);
        scenes.push_back(std::make_unique<Scene>());
        testing::internal::CaptureStdout();
        ASSERT_EQ(scenes.back()->load(content, row->sceneFile), Scene::kLoadOk) << row->sceneFile;
        std::istringstream trace(testing::internal::GetCapturedStdout());
        for (std::string line; std::getline(trace, line);) {
            if (line.rfind(loadingLine, 0) == 0 && texturesLoaded.insert(line.substr(loadingLine.size())).second) {
                asked.push_back(line.substr(loadingLine.size()));
            }
        }
    }

    std::vector<std::string> listed;
    for (const EntryRequest& request : startupEntries(content)) {
        EXPECT_EQ(request.image.data, content.data) << request.name;
        listed.push_back(request.name);
    }
    EXPECT_EQ(listed, asked);
}

} // namespace
} // namespace tovnik
