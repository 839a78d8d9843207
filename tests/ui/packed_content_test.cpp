// The UI shell's content as the build packs it: the picture sets name every sprite the game
// asks for, and the tip template has what TipsMgr fades and writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "pools/pool_mgr.h"
#include "resources/asset_bundle_mgr.h"
#include "resources/path_utility.h"
#include "resources/resources_database.h"
#include "support/temp_dir.h"
#include "ui/sprite_list.h"
#include "ui/tips_mgr.h"
#include "ui/ui_components.h"
#include "ui/ui_mgr.h"
#include "ui/ui_utility.h"

namespace {

// Points the path settings at the build's archive and streaming folder, starts the bundle and
// resource managers over them, and runs engine frames until no load is queued or in flight. On
// that base it looks sprites up by picture set and name, and follows one tip from its pool to the
// Tips layer and back. The managers are static state that outlives a test, so the fixture resets
// them both before and after its work.
constexpr float kDt = 1.0f / 60.0f;

// The build folder: the packer writes next to it, the test binary runs from its tests/ folder.
std::string BuildFolder() {
    // The first parent_path drops the binary's name and the second drops tests/, so
    // <build>/tests/x gives <build>. Asking /proc/self/exe keeps the result independent of the
    // working directory.
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().string();
}

class PackedContentTest : public ::testing::Test {
protected:
    PackedContentTest() {
        const std::string build = BuildFolder();
        PathUtility::Configure(build + "/brickhop.zip", build + "/streamingassets",
                               dir.File("data"));
        // Work left over from an earlier test is cleared before the managers start, so the load
        // counts below belong to this test alone.
        ResourcesDatabase::ResetQueues();
        AssetBundleMgr::Reset();
        RegisterUiComponents(engine::ComponentRegistry::Global());
        AssetBundleMgr::Initialize();
        ResourcesDatabase::InitInstance();
    }
    ~PackedContentTest() override {
        ResourcesDatabase::ResetQueues();
        AssetBundleMgr::Reset();
        PathUtility::Configure("", "", "");
    }

    void RunUntilLoadsDone() {
        // The cap of 200 frames, about 3.3 s of game time, ends the loop even when a load never
        // finishes; the checks after the call then fail instead of the test hanging.
        for (int i = 0; i < 200 && (ResourcesDatabase::ToLoadCount() > 0 ||
                                    ResourcesDatabase::LoadingCount() > 0);
             ++i) {
            engine.RunFrame(kDt);
        }
    }

    // Declared before the engine, so the folder is ready for the constructor body and is removed
    // only after the engine is gone.
    testing_support::TempDir dir{"brickhop-ui-content"};
    engine::Engine engine;
};

TEST_F(PackedContentTest, PictureSetsHoldEverySpriteTheGameNames) {
    engine::LogCapture log;
    UIUtility::PreloadExternalIcon();
    RunUntilLoadsDone();
    ASSERT_TRUE(UIUtility::IsLoaded(EImagePath::icon));
    ASSERT_TRUE(UIUtility::IsLoaded(EImagePath::Role));
    for (const char* name :
         {"coin1", "coin2", "video", "RecordBreak", "GameOver", "on", "off", "Owned", "NoOwned"}) {
        auto sprite = UIUtility::SetSpriteBall(EImagePath::icon, name, false);
        ASSERT_NE(sprite, nullptr) << name;
        EXPECT_GT(sprite->region.w, 0) << name;
    }
    for (int i = 1; i <= 8; ++i) {
        const std::string name = "role0" + std::to_string(i);
        EXPECT_NE(UIUtility::SetSpriteBall(EImagePath::Role, name, false), nullptr) << name;
    }
    // The capture opened before the preload, so errors from loading count here as well as errors
    // from the lookups.
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 0u);
}

TEST_F(PackedContentTest, TheTipTemplateShowsATipAndReturnsIt) {
    UIMgrBind* bind = UIMgrBind::CreateUiRoot();
    UIMgr::Init(bind);
    TipsMgr* tips = TipsMgr::Instance();
    tips->Init();
    RunUntilLoadsDone();
    ASSERT_EQ(PoolMgr::Instance()->QueuedCount(PoolType::Tips), TipsMgr::kPoolSize);

    tips->ShowTip("暂未开放", 2, 250);
    engine::Node* base = bind->Tips.Get();
    ASSERT_EQ(base->ChildCount(), 1);
    engine::Node* tip = base->GetChild(0);
    EXPECT_EQ(tip->Name(), "uiTipView");
    ASSERT_NE(tip->GetComponent<engine::CanvasGroup>(), nullptr);
    auto* image = tip->GetComponentInChildren<engine::UiImage>();
    auto* text = tip->GetComponentInChildren<engine::Text>();
    ASSERT_TRUE(image && text);
    EXPECT_NE(image->GetSprite(), nullptr);
    EXPECT_EQ(text->GetText(), "暂未开放");
    EXPECT_TRUE(text->GetFont()->MissingGlyphs("暂未开放元宝不足金币不足").empty());
    EXPECT_FALSE(image->RaycastTarget() || text->RaycastTarget()) << "tips never take taps";
    // 60 frames make 1 s, inside the 2 s stay. The 150 that follow bring the total to 3.5 s, past
    // the 3 s a lone tip lasts.
    engine.RunFrames(60, kDt);
    EXPECT_FLOAT_EQ(image->Alpha(), 1);
    engine.RunFrames(150, kDt);
    EXPECT_EQ(base->ChildCount(), 0);
    EXPECT_EQ(PoolMgr::Instance()->QueuedCount(PoolType::Tips), TipsMgr::kPoolSize);
}

}  // namespace
