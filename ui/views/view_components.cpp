#include "ui/views/view_components.h"

#include "ui/ui_view_registry.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/ui_novice_guide_view.h"
#include "ui/views/ui_result_view.h"
#include "ui/views/ui_resurgence_view.h"

void RegisterViewComponents(engine::ComponentRegistry& registry) {
    registry.Add<uiLoadViewBind>("uiLoadViewBind").Member("StartBtn", &uiLoadViewBind::StartBtn);

    registry.Add<uiMainViewBind>("uiMainViewBind")
        .Member("GoldCount", &uiMainViewBind::GoldCount)
        .Member("SilverCoinCount", &uiMainViewBind::SilverCoinCount)
        .Member("BoxTime", &uiMainViewBind::BoxTime)
        .Member("SetBtn", &uiMainViewBind::SetBtn)
        .Member("RankBtn", &uiMainViewBind::RankBtn)
        .Member("BoxBtn", &uiMainViewBind::BoxBtn)
        .Member("StartBtn", &uiMainViewBind::StartBtn)
        .Member("EndlessModelBtn", &uiMainViewBind::EndlessModelBtn)
        .Member("FleeModelBtn", &uiMainViewBind::FleeModelBtn)
        .Member("MyRoleBtn", &uiMainViewBind::MyRoleBtn)
        .Member("HelpBtn", &uiMainViewBind::HelpBtn)
        .Member("Menu", &uiMainViewBind::Menu)
        .Member("TestAddCoin", &uiMainViewBind::TestAddCoin);

    registry.Add<uiGameViewBind>("uiGameViewBind")
        .Member("NumText", &uiGameViewBind::NumText)
        .Member("OneBtn", &uiGameViewBind::OneBtn)
        .Member("TwoBtn", &uiGameViewBind::TwoBtn)
        .Member("GoldNum", &uiGameViewBind::GoldNum)
        .Member("SilverNum", &uiGameViewBind::SilverNum)
        .Member("OneImage", &uiGameViewBind::OneImage)
        .Member("TwoIamge", &uiGameViewBind::TwoIamge);

    registry.Add<uiNoviceGuideViewBind>("uiNoviceGuideViewBind")
        .Member("Shadelfet", &uiNoviceGuideViewBind::Shadelfet)
        .Member("ShadeRigt", &uiNoviceGuideViewBind::ShadeRigt)
        .Member("Posleft", &uiNoviceGuideViewBind::Posleft)
        .Member("PosRight", &uiNoviceGuideViewBind::PosRight)
        .Member("Hand", &uiNoviceGuideViewBind::Hand);

    registry.Add<uiResurgenceViewBind>("uiResurgenceViewBind")
        .Member("CloseBtn", &uiResurgenceViewBind::CloseBtn)
        .Member("YesBtn", &uiResurgenceViewBind::YesBtn)
        .Member("NoBtn", &uiResurgenceViewBind::NoBtn)
        .Member("Bg", &uiResurgenceViewBind::Bg);

    registry.Add<uiResultViewBind>("uiResultViewBind")
        .Member("Bg", &uiResultViewBind::Bg)
        .Member("HomeBtn", &uiResultViewBind::HomeBtn)
        .Member("AdBtn", &uiResultViewBind::AdBtn)
        .Member("AgainBtn", &uiResultViewBind::AgainBtn)
        .Member("ChangBtn", &uiResultViewBind::ChangBtn)
        .Member("TileImage", &uiResultViewBind::TileImage)
        .Member("Grade", &uiResultViewBind::Grade)
        .Member("HighestGrade", &uiResultViewBind::HighestGrade)
        .Member("Role", &uiResultViewBind::Role)
        .Member("AdImage", &uiResultViewBind::AdImage)
        .Member("RoleBtn", &uiResultViewBind::RoleBtn);

    UIViewRegistry::Add<uiLoadView>();
    UIViewRegistry::Add<uiMainView>();
    UIViewRegistry::Add<uiGameView>();
    UIViewRegistry::Add<uiNoviceGuideView>();
    UIViewRegistry::Add<uiResurgenceView>();
    UIViewRegistry::Add<uiResultView>();
}
