// uiMainView: the main menu, shown after the start screen and when the player goes home from
// the result screen. Each show slides the side buttons and the menu panel in from where the
// template places them and refreshes the coin count; every fifth frame, shown or hidden, it
// refreshes the reward box countdown. Its buttons start a run (in place, or in endless mode,
// which slides the menu out and hides it), open the settings, the role shop and the reward box,
// or tell the player a mode is not open yet. Single instance, Main layer.
//
// uiMainViewBind is the bind component its template carries.
//
// While the menu slides out its buttons take no taps, so a second tap cannot start a second
// run; the next show takes taps again.
//
// Leaving for a run, the menu gets out of the way at once: the title art rises and fades and
// the side buttons and the panel fade within kLeaveTime (each element carries a CanvasGroup in
// the template), while the slides run their full course underneath and the menu hides when the
// panel's slide ends. The next show puts everything back.
//
// Limits: main thread only. The reward box button is hidden on every show and nothing shows it.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_canvas.h"
#include "engine/ui_controls.h"
#include "engine/ui_rect.h"
#include "engine/ui_text.h"
#include "ui/ui_instance.h"
#include "ui/ui_view_registry.h"

class uiMainViewBind final : public engine::Cloneable<uiMainViewBind> {
public:
    engine::Ref<engine::Text> GoldCount;        // not written by the menu
    engine::Ref<engine::Text> SilverCoinCount;  // the player's coins
    engine::Ref<engine::Text> BoxTime;          // the reward box countdown
    engine::Ref<engine::Button> SetBtn;
    engine::Ref<engine::Button> RankBtn;  // no action
    engine::Ref<engine::Button> BoxBtn;
    engine::Ref<engine::Button> StartBtn;
    engine::Ref<engine::Button> EndlessModelBtn;
    engine::Ref<engine::Button> FleeModelBtn;  // a mode that is not open
    engine::Ref<engine::Button> MyRoleBtn;
    engine::Ref<engine::Button> HelpBtn;      // no action
    engine::Ref<engine::RectTransform> Menu;  // the panel that slides vertically
    engine::Ref<engine::Button> TestAddCoin;  // no action

    // The template fields (a copy of the template points them at its own controls).
    static void Describe(engine::ComponentType<uiMainViewBind>& type) {
        type.Member("GoldCount", &uiMainViewBind::GoldCount)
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
    }
};

class uiMainView final : public UIInstance {
public:
    static constexpr ViewEntry kEntry{"uiMainView", "UIMainView.prefab", UILayer::Main};

    // Where the slide-ins end (anchored x of the side buttons, anchored y of the panel), and
    // how long the slides take.
    static constexpr float kSideButtonX = 110;
    static constexpr float kBoxButtonX = -181;
    static constexpr float kMenuY = 0;
    static constexpr float kSlideTime = 0.5f;
    static constexpr float kMenuSlideOutTime = 0.6f;
    // The quick leave when a run starts: the fades, and how far the title art rises.
    static constexpr float kLeaveTime = 0.1f;
    static constexpr float kTitleRise = 140;
    // The countdown is refreshed on frames whose number is a multiple of this.
    static constexpr int kBoxTimeFrames = 5;
    static constexpr const char* kFreeBoxText = "免费领取礼包";
    static constexpr const char* kNotOpenTip = "暂未开放";

    static void Show();
    static void Close() {}

    void OnLoadFinish() override;
    void OnShow() override;
    void OnClose() override;
    void OnUpdate() override;

    void UpdateCoin();
    void UpdateData() {}
    void UpdateBoxTime();
    // The countdown text for `secs` seconds left: "免费领取礼包" at 0 or less, else hh:mm:ss
    // with at least two digits each.
    static std::string BoxTimeText(int secs);

    void OnRankBtn() {}
    void OnSetBtn();
    void OnStartBtn();
    void OnEndlessBtn();
    void UnOpenModelBtn();
    void OnHelpBtn() {}
    void OnMyRoleBtn();
    void OnBoxBtn();
    void BoxBackCall();
    void OnTestAddCoincount() {}

    uiMainViewBind* Bind() const { return _uiMainsViewBind.Get(); }
    // The anchored positions the template gave the sliding elements.
    engine::Vec3 SavedSetPos() const { return _SetAnchorPos; }
    engine::Vec3 SavedRankPos() const { return _rankAnchorPos; }
    engine::Vec3 SavedBoxPos() const { return _boxAnchorPos; }
    engine::Vec3 SavedMenuPos() const { return _menuAnchorPos; }
    // The groups that fade when the menu leaves for a run (title art, side buttons, panel),
    // those the template has; and the title art.
    std::vector<engine::CanvasGroup*> LeavingGroups() const;
    engine::Node* Title() const;

private:
    void InitUI();
    void Init();
    // The run of endless mode, started at once by its button.
    void EndlessModel();
    // Ends the slides still running, so an old slide-out cannot hide a menu just shown.
    void StopSlides();
    // Plays `tween` as its own sequence and keeps it among the running slides.
    engine::Sequence& Slide(engine::Tween tween);
    // The quick leave for a run, and its undoing on the next show.
    void Leave();
    void ComeBack();

    engine::Ref<uiMainViewBind> _uiMainsViewBind;
    engine::Vec3 _boxAnchorPos;
    engine::Vec3 _rankAnchorPos;
    engine::Vec3 _SetAnchorPos;
    engine::Vec3 _menuAnchorPos;
    engine::Vec3 _titlePos;
    std::vector<engine::Ref<engine::Sequence>> _slides;
};
