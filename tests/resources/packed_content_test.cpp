// The database over what the real content packer writes: a view template with its atlas, sound
// and font in other bundles, and a table read from the application package by the table
// database's default text source.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "data/table_database.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "resources/asset_bundle.h"
#include "resources/bundle_fixture.h"
#include "resources/package_reader.h"
#include "ui/views/all_components.h"

namespace {
namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;

// One row of the sample table that the packer puts into the package, with a number, a text and a
// list column.
struct SampleConfig : Conditionable {
    std::int32_t Id = 0;
    std::string Name;
    std::vector<std::int32_t> Costs;
    // Ties the column names to the members, so a renamed column in the table has to be renamed
    // here as well.
    static constexpr auto Describe() {
        return Record("SampleConfig", Field("Id", &SampleConfig::Id),
                      Field("Name", &SampleConfig::Name), Field("Costs", &SampleConfig::Costs));
    }
};

// The build folder: this binary sits in its tests/ folder.
fs::path BuildFolder() {
    // The link leads to the running binary, so the result does not depend on the working
    // directory. For /b/tests/run the first parent is /b/tests and the second is /b.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// The packer the build made.
fs::path PackerPath() {
    return BuildFolder() / "tools" / "brickhop_packer";
}

// Runs the real packer over the fixture content before each test, so these tests read what it
// writes and not bundles made by hand.
class PackedContentTest : public testing_support::ResourcesFixture {
protected:
    void SetUp() override {
        const fs::path packer = PackerPath();
        // A failed ASSERT in SetUp also keeps the test body from running, so a missing packer is
        // reported once, by its path.
        ASSERT_TRUE(fs::exists(packer)) << packer;
        // The quotes keep paths with spaces in one piece for the shell. Both output streams go to
        // pack.log, which the next check prints if the packer fails.
        const std::string command = "'" + packer.string() + "' --content '" +
                                    std::string(BRICKHOP_FIXTURES_DIR) + "/content' --out '" +
                                    dir_.Str() + "' > '" + dir_.File("pack.log") + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0)
            << testing_support::ReadFile(dir_.File("pack.log"));
        // Comes after the packer, since the resources have to be in the folder when the system
        // starts.
        StartUp();
    }
};

TEST_F(PackedContentTest, AViewTemplateLoadsWithItsAssetsFromTheirBundlesAndIsCopied) {
    LogCapture log;
    Asset view;
    // The callback runs in a later frame, so the result is kept in a local variable that outlives
    // the wait below.
    ResourcesDatabase::Load("ui/prefabs/uiSampleView.prefab", [&](const Asset& a) { view = a; });
    RunUntilLoadsDone();
    // The first logged message explains a failed load. The emptiness check is needed because a
    // load that never finished may have logged nothing.
    ASSERT_TRUE(view) << (log.Entries().empty() ? "" : log.Entries()[0].message);
    EXPECT_EQ(log.CountOf(LogLevel::Error), 0u);
    for (const char* bundle : {"ui_prefabs_.assetbundle", "ui_atlas_.assetbundle",
                               "sounds_ui_.assetbundle", "ui_fonts_.assetbundle"}) {
        // Loading one view leaves one reference on its own bundle and one on each bundle it takes
        // an asset from.
        EXPECT_EQ(AssetBundleMgr::ReferencedCount(bundle), 1) << bundle;
    }

    engine::Node* copy = nullptr;
    ResourcesDatabase::InstantiateX(view, [&](engine::Node* node) { copy = node; });
    // InstantiateX only queues the copy; this frame makes it and runs the callback.
    Frame();
    ASSERT_NE(copy, nullptr);
    engine::Node* ok = copy->Find("OkBtn");
    ASSERT_NE(ok, nullptr);
    auto* image = ok->GetComponent<engine::UiImage>();
    // Checked link by link, so a missing component, sprite or texture fails here instead of
    // crashing the lines below.
    ASSERT_TRUE(image && image->GetSprite() && image->GetSprite()->texture);
    // The sidecar's render size and borders.
    EXPECT_EQ(image->GetSprite()->region, (engine::RectI{0, 0, 240, 120}));
    EXPECT_FLOAT_EQ(image->GetSprite()->borderLeft, 48);
    // The button must point at the image of this copy. A reference still leading into the template
    // would be a different pointer.
    EXPECT_EQ(ok->GetComponent<engine::Button>()->TargetGraphic(), image);
    ASSERT_TRUE(ok->GetComponent<engine::AudioSource>()->Clip());
    auto* label = copy->Find("OkBtn/Label")->GetComponent<engine::Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "开始");
    EXPECT_EQ(label->GetFont()->Name(), "ui/fonts/wqy-microhei.ttf");

    // The coin template's picture lives in its own bundle.
    Asset coin;
    ResourcesDatabase::Load("art/Coin.prefab", [&](const Asset& a) { coin = a; });
    RunUntilLoadsDone();
    ASSERT_TRUE(coin);
    EXPECT_TRUE(coin.AsNode()->GetComponent<engine::SpriteRenderer>()->GetSprite());
}

TEST_F(PackedContentTest, TablesComeFromThePackageThroughTheTextSourceTheGameInstalls) {
    // Sets up the text source that the table database reads through, so it has to run before the
    // first table is loaded.
    app::PrepareGame();
    // Searching backwards from position 0 can match nowhere but at the start, so a result of 0
    // means that the text begins with this heading.
    EXPECT_EQ(ResourcesDatabase::GetResourceText("tables/SampleConfig.tab").rfind("# 示例表", 0),
              0u);
    LogCapture log;
    const auto table = TableDatabase::Load<SampleConfig>("SampleConfig");
    ASSERT_TRUE(table);
    // Looks up the row with Id 1 and stops if it is absent, because the next line dereferences it.
    ASSERT_TRUE(table->GetSection(1));
    EXPECT_EQ(table->GetSection(1)->Name, "第一");
    EXPECT_EQ(table->GetSection(2)->Costs, (std::vector<std::int32_t>{5}));
    // A table missing from the package: no table and nothing logged.
    EXPECT_FALSE(TableDatabase::Load<SampleConfig>("NoSuchConfig"));
    // Also covers the successful load above, which must be just as quiet.
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(ResourcesDatabase::GetResourceText("tables/NoSuchConfig.tab"), "");
    EXPECT_FALSE(ResourcesDatabase::GetResourceData("tables/NoSuchConfig.tab"));
    // The table database is used through static calls and not through this fixture, so its tables
    // are dropped here by hand.
    TableDatabase::UnLoadAll();
}

TEST_F(PackedContentTest, ADamagedPackageFailsEachReadWithAMessageAndARepairedOneReadsAgain) {
    const std::string package = dir_.File("brickhop.zip");
    const std::string good = testing_support::ReadFile(package);
    // A zip keeps its directory at the end, so the first half has none. The second case was never
    // an archive.
    const std::string cases[] = {good.substr(0, good.size() / 2), "not a zip at all"};
    for (const std::string& damaged : cases) {
        testing_support::WriteFile(package, damaged);
        LogCapture log;
        EXPECT_EQ(ResourcesDatabase::GetResourceText("tables/SampleConfig.tab"), "");
        EXPECT_TRUE(log.Contains(LogLevel::Info,
                                 "error!!!!!!!!!GetResourceData the resource is "
                                 "tables_SampleConfig.tab"));
        EXPECT_EQ(log.CountOf(LogLevel::Error), 1u);
        // Puts the good bytes back at the same path without a restart, so the next read succeeds
        // only if the failure was not remembered.
        testing_support::WriteFile(package, good);
        EXPECT_TRUE(ResourcesDatabase::GetResourceData("tables/SampleConfig.tab"));
    }
}

// The game's own content as the build packed it: every template the packer accepted loads at
// run time, with every asset it names, and copies whole without a message. (The copies stay
// detached: waking the game's own components needs the rest of the game.)
class GameContentTest : public testing_support::ResourcesFixture {};

TEST_F(GameContentTest, EveryTemplateTheBuildPackedLoadsAndCopies) {
    const fs::path bundles = BuildFolder() / PathUtility::BundleFolderName;
    ASSERT_TRUE(fs::is_directory(bundles)) << bundles;
    // Replaces the paths used by the fixture with those of the build output, and must come before
    // StartUp. The data folder stays in the temporary directory, so the test does not write saved
    // data into the build.
    PathUtility::Configure((BuildFolder() / PathUtility::PackageFileName).string(),
                           bundles.string(), dir_.File("data"));
    // Templates name components by type, so the game's own types must be registered before the
    // first template is loaded.
    RegisterAllComponents(engine::ComponentRegistry::Global());
    StartUp();
    std::vector<std::string> templates;
    for (const auto& entry : fs::directory_iterator(bundles)) {
        const std::string name = entry.path().filename().string();
        // The list of bundles lies in the same folder but is not a bundle, and opening it as one
        // would fail the test.
        if (name == AssetBundleMgr::BundleListFileName) {
            continue;
        }
        const auto bundle = AssetBundle::Open(entry.path().string(), name);
        ASSERT_TRUE(bundle) << name;
        for (const auto& [asset, info] : bundle->Assets()) {
            if (info.kind == BundleAssetKind::Template) {
                // Keeps the path stored with the asset, as that is what Load takes below.
                templates.push_back(info.path);
            }
        }
    }
    for (const std::string& path : templates) {
        // A new capture for each template, so that an error is reported with the path that caused
        // it.
        LogCapture log;
        Asset loaded;
        ResourcesDatabase::Load(path, [&](const Asset& a) { loaded = a; });
        RunUntilLoadsDone();
        ASSERT_TRUE(loaded) << path << ": "
                            << (log.Entries().empty() ? "" : log.Entries()[0].message);
        // The caller owns the detached copy, so it is destroyed at the end of each round and never
        // enters the scene.
        const std::unique_ptr<engine::Node> copy = loaded.AsNode()->CloneDetached();
        ASSERT_NE(copy, nullptr) << path;
        EXPECT_EQ(copy->Name(), loaded.AsNode()->Name());
        EXPECT_EQ(log.CountOf(LogLevel::Error), 0u)
            << path << ": " << (log.Entries().empty() ? "" : log.Entries()[0].message);
    }
    // With no templates the loop above would check nothing and the test would pass, so an empty
    // result counts as a failure.
    EXPECT_FALSE(templates.empty());
}

}  // namespace
