// Scene loading: a scene resource is a template whose copy replaces the open scene's roots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "resources/bundle_fixture.h"

namespace {
using engine::LogCapture;
using engine::LogLevel;

// Loads scenes through ResourcesDatabase::LoadScene and checks the open scene afterwards. The
// fixture puts a scene template and a text into one bundle, so a load can succeed, fail on the
// bundle or fail on the asset's kind. LoadScene returns a routine that does its work once
// StartRoutine has it and frames run.
class SceneLoadTest : public testing_support::ResourcesFixture {
protected:
    void SetUp() override {
        WriteBundles({{"scenes/Main.scene", "template",
                       R"({"name": "Main", "children": [{"name": "Maps"}, {"name": "Player"}]})"},
                      {"scenes/notes.txt", "text", "not a scene"}});
        WriteBundleList("scenes_.assetbundle\n");
        StartUp();
    }
};

TEST_F(SceneLoadTest, TheSceneReplacesEveryRootNotKeptAndProgressIsToldAtTheEndOfEachFrame) {
    engine::Node::Create("OldLevel");
    std::vector<std::pair<int, float>> progress;
    // Started inside frame 1, as a button's handler would.
    engine::scheduler::Delay(0, [&] {
        ResourcesDatabase::Instance()->StartRoutine(ResourcesDatabase::LoadScene(
            "scenes/Main.scene", [&](float p) { progress.emplace_back(FrameNumber(), p); }));
        // Told at the end of the frame, not while the routine stepped.
        EXPECT_TRUE(progress.empty());
    });
    Frames(3);
    engine::Scene& scene = engine::Scene::Current();
    // Exactly two reports: 0 at the end of the starting frame and 1 one frame later.
    EXPECT_EQ(progress, (std::vector<std::pair<int, float>>{{1, 0.0f}, {2, 1.0f}}));
    EXPECT_EQ(scene.FindNode("OldLevel"), nullptr);
    engine::Node* main = scene.FindNode("Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Parent(), nullptr);
    EXPECT_NE(main->Find("Player"), nullptr);
    // The database node is a root that survives the replacement.
    EXPECT_NE(scene.FindNode("ResourcesDatabase"), nullptr);
}

TEST_F(SceneLoadTest, AMissingOrWrongSceneLeavesTheOpenSceneAlone) {
    engine::Node::Create("OldLevel");
    struct Case {
        std::string scene;
        std::string error;
    };
    // The first bundle does not exist. The second opens, but its notes entry is a text and no
    // template.
    const Case cases[] = {
        {"levels/None.scene",
         "LoadLevelAsync levels/None.scene: the bundle levels_.assetbundle "
         "cannot be opened"},
        {"scenes/notes.txt",
         "LoadLevelAsync scenes/notes.txt: scenes_.assetbundle holds no scene template notes"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        int told = 0;
        ResourcesDatabase::Instance()->StartRoutine(
            ResourcesDatabase::LoadScene(c.scene, [&](float) { ++told; }));
        Frames(3);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << c.scene;
        EXPECT_NE(engine::Scene::Current().FindNode("OldLevel"), nullptr);
        // A successful load reports twice, so at most one report means the closing 1 was not sent.
        EXPECT_LE(told, 1) << c.scene;
    }
}

}  // namespace
