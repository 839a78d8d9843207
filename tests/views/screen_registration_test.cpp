// What the booted game registers with the UI manager: every screen by class name, template and
// layer, single-instance and without the optional flags; the screens still to come by name and
// template only, so that opening one leaves it marked as loading and shows nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/component_registry.h"
#include "ui/ui_view_registry.h"
#include "views_fixture.h"

namespace {

class ScreenRegistrationTest : public views_testing::ViewsFixture {};

TEST_F(ScreenRegistrationTest, EveryScreenIsRegisteredByNameTemplateAndLayer) {
    ASSERT_NE(Boot(), nullptr);
    struct Expected {
        const char* view;
        const char* path;
        UILayer layer;
    };
    const Expected table[] = {
        {"uiLoadView", "ui/prefabs/UILoadView.prefab", UILayer::Main},
        {"uiMainView", "ui/prefabs/UIMainView.prefab", UILayer::Main},
        {"uiGameView", "ui/prefabs/UiGameView.prefab", UILayer::Main},
        {"uiSetview", "ui/prefabs/UISetView.prefab", UILayer::Dialog},
        {"uiResurgenceView", "ui/prefabs/UIResurgenceView.prefab", UILayer::Dialog},
        {"uiResultView", "ui/prefabs/UIResultView.prefab", UILayer::Dialog},
        {"uiBoxRewarView", "ui/prefabs/UIBoxRewarView.prefab", UILayer::Dialog},
        {"uiShopView", "ui/prefabs/UIshopView.prefab", UILayer::Dialog},
        {"uiBuyView", "ui/prefabs/UIBuyView.prefab", UILayer::Dialog},
        {"uiGetNewRoleView", "ui/prefabs/UIGetNewRoleView.prefab", UILayer::Dialog},
        {"uiNoviceGuideView", "ui/prefabs/UINoviceGuideView.prefab", UILayer::Dialog},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.view);
        auto info = UIMgr::GetUiInfo(e.view);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Type, e.view);
        EXPECT_EQ(info->ViewPath, e.path);
        EXPECT_EQ(info->Layer, e.layer);
        EXPECT_EQ(info->LoadType, UILoadType::Single);
        EXPECT_FALSE(info->Exclusion || info->ShowZoom || info->NeedNoTouch);
        EXPECT_TRUE(UIViewRegistry::Contains(e.view)) << "every screen has its class";
    }
    EXPECT_EQ(UIViewRegistry::BindName("uiSetview"), "uiSetViewBind");
    // And whatever screen comes next is registered as its entry says.
    for (const ViewEntry& entry : UIViewRegistry::Entries()) {
        SCOPED_TRACE(entry.className);
        auto info = UIMgr::GetUiInfo(entry.className);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->ViewPath, UIMgr::FormatUiPath(entry.prefab));
        EXPECT_EQ(info->Layer, entry.layer);
        EXPECT_EQ(info->LoadType, entry.loadType);
        // A screen with a class has its bind registered by the name the input script looks
        // for when it taps VIEW.FIELD.
        if (UIViewRegistry::Contains(entry.className)) {
            EXPECT_NE(
                engine::ComponentRegistry::Global().Find(UIViewRegistry::BindName(entry.className)),
                nullptr);
        }
    }
}

TEST_F(ScreenRegistrationTest, AScreenStillToComeStaysLoadingAndShowsNothing) {
    ASSERT_NE(Boot(), nullptr);
    for (const ViewEntry& entry : UIViewRegistry::Entries()) {
        if (UIViewRegistry::Contains(entry.className)) {
            continue;
        }
        SCOPED_TRACE(entry.className);
        const std::string path = UIMgr::FormatUiPath(entry.prefab);
        UIMgr::Show(entry.className, nullptr);
        EXPECT_TRUE(UIMgr::IsLoading(path));
        SettleLoads();
        Frames(3);
        EXPECT_TRUE(UIMgr::IsLoading(path));
        EXPECT_EQ(UIMgr::TryGetInstance(entry.className), nullptr);

        engine::LogCapture log;
        UIMgr::Show(entry.className, nullptr);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                                 std::string("单例") + entry.className + "正在加载中."));
    }
}

}  // namespace
