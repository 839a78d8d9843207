// The resource database's queues: loads one at a time in request order, copies one per frame,
// and the exact messages of every failure.
#include "resources/resources_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "pools/pool.h"
#include "resources/bundle_fixture.h"

namespace {
using engine::LogCapture;
using engine::LogLevel;
using testing_support::FixtureAsset;

// The two templates differ on purpose: this one has a component and the next has a child node, so
// copies can be told apart by name and checked for depth.
constexpr const char* kCoin = R"({"name": "Coin", "components": [{"type": "Button"}]})";
constexpr const char* kBrick = R"({"name": "Brick", "children": [{"name": "Top"}]})";

// Starts each test with one bundle of two templates and a text, which gives the tests both a
// source that can be copied and one that cannot.
class ResourcesDatabaseTest : public testing_support::ResourcesFixture {
protected:
    void SetUp() override {
        WriteBundles({{"art/Coin.prefab", "template", kCoin},
                      {"art/Brick.prefab", "template", kBrick},
                      {"art/notes.txt", "text", "hello"}});
        // The list has to exist before StartUp. The three paths share the folder art/, so one
        // bundle name covers them.
        WriteBundleList("art_.assetbundle\n");
        StartUp();
    }
};

TEST_F(ResourcesDatabaseTest, ThreeLoadsCompleteInRequestOrderEachStartingTwoFramesApart) {
    std::vector<std::string> done;
    std::vector<int> doneFrames;
    for (const char* path : {"art/Coin.prefab", "art/Brick.prefab", "art/notes.txt"}) {
        // The path is copied into the callback as a string, so the comparison is by content and
        // does not lean on the loop variable, which is gone by the time the callback runs.
        ResourcesDatabase::Load(path, [&, path = std::string(path)](const Asset& asset) {
            EXPECT_EQ(asset.Path(), path);
            done.push_back(path);
            doneFrames.push_back(FrameNumber());
        });
    }
    // Load only queues: without a frame, all three requests are still waiting.
    EXPECT_EQ(ResourcesDatabase::ToLoadCount(), 3u);

    // A load starts in the frame the waiting count drops.
    std::vector<int> startFrames;
    std::size_t waiting = ResourcesDatabase::ToLoadCount();
    // A fixed number of frames, so a stuck queue ends in failed checks and not in an endless loop.
    for (int i = 0; i < 30; ++i) {
        Frame();
        EXPECT_LE(ResourcesDatabase::LoadingCount(), 1u);
        // Records one start per frame in which the count drops. Two loads starting in the same
        // frame would leave fewer than three entries and fail the size check below.
        if (ResourcesDatabase::ToLoadCount() < waiting) {
            startFrames.push_back(FrameNumber());
            waiting = ResourcesDatabase::ToLoadCount();
        }
    }
    EXPECT_EQ(done,
              (std::vector<std::string>{"art/Coin.prefab", "art/Brick.prefab", "art/notes.txt"}));
    // Both sizes are checked first because the loop below indexes the two lists.
    ASSERT_EQ(startFrames.size(), 3u);
    ASSERT_EQ(doneFrames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // An asset of a bundle arrives on a later frame than its load started in.
        EXPECT_GT(doneFrames[i], startFrames[i]);
        if (i > 0) {
            // A load that started in frame 5 allows the next one in frame 7 at the earliest.
            EXPECT_GE(startFrames[i] - startFrames[i - 1], 2);
            // The previous callback must have run in an earlier frame, so loads neither overlap
            // nor follow one another within a frame.
            EXPECT_GT(startFrames[i], doneFrames[i - 1]);
        }
    }
    EXPECT_EQ(ResourcesDatabase::LoadingCount(), 0u);
}

// While a request waits in a queue, each frame asks for the next one to come at once (a window
// would otherwise sleep after frames whose picture stood still, and loading would crawl); with
// the queues empty, frames ask nothing.
TEST_F(ResourcesDatabaseTest, FramesAskForTheNextFrameWhileAnyRequestWaits) {
    // Lets an idle frame pass first, to show that the request comes from the queue and is not
    // simply always there.
    Frame();
    EXPECT_FALSE(engine::Engine::Current().NextFrameWanted());
    Asset coin;
    ResourcesDatabase::Load("art/Coin.prefab", [&](const Asset& a) { coin = a; });
    int framesAsking = 0;
    // Ends at 30 frames at the latest, in case the load never completes.
    while (!coin && framesAsking < 30) {
        Frame();
        // In the frame that delivers the asset the queue may already be done, so asking is not
        // required there.
        EXPECT_TRUE(engine::Engine::Current().NextFrameWanted() || coin);
        ++framesAsking;
    }
    ASSERT_TRUE(coin);
    ResourcesDatabase::InstantiateX(coin, [](engine::Node*) {});
    Frame();  // the copy is made, the load's record leaves the queue
    // Drains whatever is still queued, and the frame after it is the idle one being checked.
    RunUntilLoadsDone();
    Frame();
    EXPECT_FALSE(engine::Engine::Current().NextFrameWanted());
}

TEST_F(ResourcesDatabaseTest, ShaderPathsFailInsideTheFrameTheyStartAndHoldTheQueueOneFrame) {
    // Both kinds of shader path take the same way: no bundle is asked, and the failure comes at
    // once.
    for (const char* path : {"shaders/Sky.shader", "shaders/All.shadervariants"}) {
        LogCapture log;
        bool called = false;
        ResourcesDatabase::Load(path, [&](const Asset&) { called = true; });
        // A null callback is allowed. This load stands behind the shader to show when the queue
        // moves on.
        ResourcesDatabase::Load("art/Coin.prefab", nullptr);
        Frame();
        // One frame has taken the shader out of the waiting queue and logged its failure, which
        // leaves the coin as the one still waiting.
        EXPECT_EQ(ResourcesDatabase::ToLoadCount(), 1u) << path;
        ASSERT_EQ(log.Entries().size(), 1u) << path;
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("加载的资源失败 resource:") + path));
        EXPECT_FALSE(called);
        // Still in the queue for the next frame; the next load starts the frame after.
        EXPECT_EQ(ResourcesDatabase::LoadingCount(), 1u);
        // The second frame only removes the failed record: loading falls to 0 while the coin still
        // waits. The third frame then starts the coin.
        Frame();
        EXPECT_EQ(ResourcesDatabase::LoadingCount(), 0u);
        EXPECT_EQ(ResourcesDatabase::ToLoadCount(), 1u);
        Frame();
        EXPECT_EQ(ResourcesDatabase::ToLoadCount(), 0u);
        // Finishes the coin's load, so that the next round starts with empty queues.
        RunUntilLoadsDone();
    }
}

TEST_F(ResourcesDatabaseTest, FailedLoadsLogTheirCauseCallNothingAndTheQueueGoesOn) {
    // Pairs a path with the errors it must log, in order, from the deepest cause to the final
    // message of the database.
    struct Case {
        std::string path;
        std::vector<std::string> errors;
    };
    // The three cases fail at different depths: an empty path before any bundle is named, a bundle
    // whose file is absent, and an asset absent from a bundle that does exist.
    const Case cases[] = {
        {"", {"resource path is null"}},
        {"sounds/ui/Click.ogg",
         {"Bundle sounds_ui_.assetbundle: cannot open " + BundleFile("sounds_ui_.assetbundle") +
              ": No such file",
          "LoadAsset request is null, assetBundleName:sounds_ui_.assetbundle assetName:Click",
          "加载的资源失败 resource:sounds/ui/Click.ogg"}},
        {"art/Missing.prefab",
         {"LoadAsset request.asset Object == null, assetBundleName:art_.assetbundle "
          "assetName:Missing",
          "加载的资源失败 resource:art/Missing.prefab"}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        bool failedCalled = false;
        ResourcesDatabase::Load(c.path, [&](const Asset&) { failedCalled = true; });
        Asset after;
        // Queued right behind the failing request; its arrival shows that a failure does not block
        // the queue.
        ResourcesDatabase::Load("art/Coin.prefab", [&](const Asset& asset) { after = asset; });
        RunUntilLoadsDone();
        EXPECT_FALSE(failedCalled) << c.path;
        // The exact count comes first, so the loop can index the entries and an additional error
        // does not go unnoticed.
        ASSERT_EQ(log.CountOf(LogLevel::Error), c.errors.size()) << c.path;
        for (std::size_t i = 0; i < c.errors.size(); ++i) {
            // Exact texts, except the libzip cause of an unopenable file, which is its prefix.
            EXPECT_EQ(log.Entries()[i].message.substr(0, c.errors[i].size()), c.errors[i])
                << c.path;
        }
        ASSERT_TRUE(after) << c.path;
        EXPECT_EQ(after.AsNode()->Name(), "Coin");
    }
    LogCapture log;
    engine::Routine routine = ResourcesDatabase::LoadCoroutine("", [](const Asset&) {});
    // No frame is run after this, so the error for the empty path must already be logged when
    // StartRoutine returns.
    ResourcesDatabase::Instance()->StartRoutine(std::move(routine));
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "resource path is null"));
    EXPECT_EQ(ResourcesDatabase::ToLoadCount(), 0u);
}

TEST_F(ResourcesDatabaseTest, RequestRecordsComeBackToTheirPool) {
    ResourcesDatabase::Load("art/Coin.prefab", nullptr);
    RunUntilLoadsDone();
    // One more frame lets the finished record leave the queue and return to the pool before the
    // base count is taken.
    Frame();
    const int pooled = Pool::GetCount<ResourcesDatabase::LoadInfo>();
    ASSERT_GE(pooled, 1);
    for (int i = 0; i < 3; ++i) {
        ResourcesDatabase::Load("art/Brick.prefab", nullptr);
        // A waiting load holds exactly one record, taken from the pool at the call. If a new one
        // were created instead, the count would not drop.
        EXPECT_EQ(Pool::GetCount<ResourcesDatabase::LoadInfo>(), pooled - 1);
        RunUntilLoadsDone();
        // Back at the base count after each round; a record that was lost or returned twice would
        // shift it.
        EXPECT_EQ(Pool::GetCount<ResourcesDatabase::LoadInfo>(), pooled);
    }
    // The records are registered by name, so the pool can make them from a class value too.
    EXPECT_TRUE(Pool::CreateInstance("ResourcesDatabase.LoadInfo"));
    EXPECT_TRUE(Pool::CreateInstance("ResourcesDatabase.InstantiateInfo"));
}

TEST_F(ResourcesDatabaseTest, LoadCoroutineRunsOutsideTheQueue) {
    std::vector<std::string> got;
    auto notify = [&](const Asset& asset) { got.push_back(asset.AsNode()->Name()); };
    LogCapture log;
    // The two routines are started together, one after a good path and one after a missing one, so
    // the failure of one must not stop the other.
    ResourcesDatabase::Instance()->StartRoutine(
        ResourcesDatabase::LoadCoroutine("art/Brick.prefab", notify));
    ResourcesDatabase::Instance()->StartRoutine(
        ResourcesDatabase::LoadCoroutine("art/None.prefab", notify));
    // Neither call enters the waiting queue, so the rule of one load at a time does not apply to
    // them.
    EXPECT_EQ(ResourcesDatabase::ToLoadCount(), 0u);
    Frames(2);
    // The single name also shows that the failed load did not run its callback.
    EXPECT_EQ(got, std::vector<std::string>{"Brick"});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "加载的资源失败 resource:art/None.prefab"));
}

TEST_F(ResourcesDatabaseTest, CopiesOnePerFrameInOrderAtTheSceneRoot) {
    Asset coin, brick;
    ResourcesDatabase::Load("art/Coin.prefab", [&](const Asset& a) { coin = a; });
    ResourcesDatabase::Load("art/Brick.prefab", [&](const Asset& a) { brick = a; });
    RunUntilLoadsDone();
    ASSERT_TRUE(coin && brick);

    std::vector<std::string> copies;
    // Checks the place of each copy as it is delivered: already in the scene, and without a
    // parent.
    auto record = [&](engine::Node* copy) {
        EXPECT_TRUE(copy->InScene());
        EXPECT_EQ(copy->Parent(), nullptr);
        copies.push_back(copy->Name());
    };
    for (int i = 0; i < 3; ++i) {
        // The sources alternate as coin, brick, coin, so copies made out of order would show in
        // the list of names.
        ResourcesDatabase::InstantiateX(i == 1 ? brick : coin, record);
    }
    EXPECT_EQ(ResourcesDatabase::InstantiateCount(), 3u);
    for (std::size_t frame = 1; frame <= 3; ++frame) {
        Frame();
        // The number of copies equals the number of frames run, so a frame makes one copy, neither
        // none nor two.
        EXPECT_EQ(copies.size(), frame);
    }
    EXPECT_EQ(copies, (std::vector<std::string>{"Coin", "Brick", "Coin"}));
    // The template itself stays outside the scene; its copies do not share its components.
    EXPECT_FALSE(coin.AsNode()->InScene());
    // The child came along, so the whole tree was copied and not just its root.
    EXPECT_EQ(engine::Scene::Current().FindNode("Brick")->GetChild(0)->Name(), "Top");

    // Instantiate copies at once, under a parent when given.
    engine::Node* parent = engine::Node::Create("Parent");
    // No frame is run here: the node is returned directly, without passing through the copy queue.
    engine::Node* now = ResourcesDatabase::Instantiate(brick, parent);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->Parent(), parent);
}

TEST_F(ResourcesDatabaseTest, CopiesOfGoneOrNonNodeSourcesMakeNothing) {
    LogCapture log;
    // FAIL in the callback turns any call into a test failure. A null source is refused at the
    // call and takes no place in the queue.
    ResourcesDatabase::InstantiateX(Asset(), [](engine::Node*) { FAIL(); });
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Want InstantiateX SourceObject Is Null!"));
    EXPECT_EQ(ResourcesDatabase::InstantiateCount(), 0u);

    // A scene node destroyed before its turn: no copy, no callback, no message.
    engine::Node* source = engine::Node::Create("Doomed");
    ResourcesDatabase::InstantiateX(Asset::FromNode("", source), [](engine::Node*) { FAIL(); });
    // Destroys the source while its request is waiting, so the database must notice that it is
    // gone when its turn comes.
    source->Destroy();
    Frame();
    Frame();
    EXPECT_EQ(ResourcesDatabase::InstantiateCount(), 0u);
    EXPECT_EQ(engine::Scene::Current().FindNode("Doomed"), nullptr);

    // A text is no node tree: an error naming it, no callback.
    Asset text;
    ResourcesDatabase::Load("art/notes.txt", [&](const Asset& a) { text = a; });
    RunUntilLoadsDone();
    ASSERT_TRUE(text);
    // Drops the message about the null source above, so that the count of one below belongs to the
    // text alone.
    log.Clear();
    ResourcesDatabase::InstantiateX(text, [](engine::Node*) { FAIL(); });
    // A text is accepted into the queue, and its error appears when this frame tries to make the
    // copy.
    Frame();
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message,
              "InstantiateX: the copy of text art/notes.txt is not a scene node; nothing was made");
    // The direct form has no callback to leave out, so it reports the same failure by returning
    // null.
    EXPECT_EQ(ResourcesDatabase::Instantiate(text), nullptr);
}

TEST_F(ResourcesDatabaseTest, TheDatabaseNodeIsMadeOnceAndOutlivesSceneChanges) {
    ResourcesDatabase* first = ResourcesDatabase::Instance();
    ASSERT_NE(first, nullptr);
    // A second call must keep the existing node; a new one would show as a different pointer on
    // the next line.
    ResourcesDatabase::InitInstance();
    EXPECT_EQ(ResourcesDatabase::Instance(), first);
    EXPECT_EQ(first->GetNode().Name(), "ResourcesDatabase");
    // An ordinary node to compare with: it must disappear when the scene is replaced.
    engine::Node::Create("Level");
    engine::Scene::Current().ReplaceScene();
    Frame();
    // Proves that the scene change really took place, without which the surviving database node
    // would mean nothing.
    EXPECT_EQ(engine::Scene::Current().FindNode("Level"), nullptr);
    EXPECT_EQ(ResourcesDatabase::Instance(), first);

    // And it still drives the queue.
    bool loaded = false;
    ResourcesDatabase::Load("art/Coin.prefab", [&](const Asset&) { loaded = true; });
    RunUntilLoadsDone();
    EXPECT_TRUE(loaded);
}

}  // namespace
