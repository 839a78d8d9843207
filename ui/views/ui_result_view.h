// uiResultView: the end of a run that was not revived. On every show it records a new best
// score, shows the run's score and the best under a title that tells whether the record was
// broken ("RecordBreak" or "GameOver" of the icon set), shows the current role through the
// preview texture, resets the score and drops its panel in. Its buttons start another run, go
// back to the main menu or open the role shop. Single instance, Dialog layer.
//
// The screen covers the run beneath with its own backdrop (faded in as it shows and out as the
// panel leaves), shows the coins this run earned, and celebrates a new best: when the panel has
// landed, a burst of confetti flies out from the title to the record fanfare ("record").
//
// Once the player picks another run or the menu, the screen takes no more taps while its panel
// slides up, so one tap starts one run; taps pass through to the run or the menu beneath. The
// next show takes taps again.
//
// uiResultViewBind is the bind component its template carries.
#pragma once

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_controls.h"
#include "engine/ui_rect.h"
#include "engine/ui_text.h"
#include "ui/ui_instance.h"
#include "ui/ui_view_registry.h"
#include "ui/views/confetti_burst.h"

class uiResultViewBind final : public engine::Cloneable<uiResultViewBind> {
public:
    engine::Ref<engine::RectTransform> Bg;  // the panel, sliding in and out vertically
    engine::Ref<engine::Button> HomeBtn;
    engine::Ref<engine::Button> AdBtn;  // no action
    engine::Ref<engine::Button> AgainBtn;
    engine::Ref<engine::Button> ChangBtn;  // opens the role shop; pulses
    engine::Ref<engine::UiImage> TileImage;
    engine::Ref<engine::Text> Grade;
    engine::Ref<engine::Text> HighestGrade;
    engine::Ref<engine::RawImage> Role;     // shows the role preview texture
    engine::Ref<engine::UiImage> AdImage;   // wobbles
    engine::Ref<engine::Button> RoleBtn;    // opens the role shop
    engine::Ref<engine::UiImage> Backdrop;  // covers the run beneath
    engine::Ref<engine::Text> RunCoin;      // the coins this run earned
    engine::Ref<engine::Node> Confetti;     // the layer of the record's confetti

    // The template fields (a copy of the template points them at its own controls).
    static void Describe(engine::ComponentType<uiResultViewBind>& type) {
        type.Member("Bg", &uiResultViewBind::Bg)
            .Member("HomeBtn", &uiResultViewBind::HomeBtn)
            .Member("AdBtn", &uiResultViewBind::AdBtn)
            .Member("AgainBtn", &uiResultViewBind::AgainBtn)
            .Member("ChangBtn", &uiResultViewBind::ChangBtn)
            .Member("TileImage", &uiResultViewBind::TileImage)
            .Member("Grade", &uiResultViewBind::Grade)
            .Member("HighestGrade", &uiResultViewBind::HighestGrade)
            .Member("Role", &uiResultViewBind::Role)
            .Member("AdImage", &uiResultViewBind::AdImage)
            .Member("RoleBtn", &uiResultViewBind::RoleBtn)
            .Member("Backdrop", &uiResultViewBind::Backdrop)
            .Member("RunCoin", &uiResultViewBind::RunCoin)
            .Member("Confetti", &uiResultViewBind::Confetti);
    }
};

class uiResultView final : public UIInstance {
public:
    static constexpr ViewEntry kEntry{"uiResultView", "UIResultView.prefab", UILayer::Dialog};

    static constexpr const char* kRecordSprite = "RecordBreak";
    static constexpr const char* kGameOverSprite = "GameOver";
    static constexpr const char* kBestPrefix = "最佳：";
    // The fanfare of a new best, a sound of the "MusicConfig" table played by its name.
    static constexpr const char* kRecordSound = "record";
    // As the confetti flies, the title swells to this scale and settles back.
    static constexpr float kRecordPopScale = 1.15f;
    static constexpr float kRecordPopTime = 0.12f;
    // The backdrop fades in over this as the screen shows (and out with the panel's leaving).
    static constexpr float kBackdropFadeIn = 0.25f;
    // The panel's drop: to kDropY over kDropTime, then to 0 over kSettleTime; back up over
    // kUpTime.
    static constexpr float kDropY = 500;
    static constexpr float kDropTime = 0.5f;
    static constexpr float kSettleTime = 0.2f;
    static constexpr float kUpTime = 0.5f;
    // The change button's pulse: to this scale over one half, back to 1 over the other.
    static constexpr float kChangPulseScale = 0.9f;
    static constexpr float kChangPulseHalf = 0.5f;

    // `value` has no effect on the screen.
    static void Show(bool value);
    static void Close() {}

    void OnLoadFinish() override;
    void OnShow() override;
    void OnClose() override;

    void OnAgainBtn();
    void OnHomeBtn();
    void OnChangeBtn();
    void OnRoleBtn();
    void OnAdBtn() {}
    // The role shop reports back: the in-run screen's coin count is refreshed.
    void ShopCall();

    void PayDropAni();
    void PayUpAni();
    void PayChangBtnAni();
    void AdAni();

    uiResultViewBind* Bind() const { return _bind.Get(); }
    float OriginalPosY() const { return _originalPosY; }
    engine::Sequence* AdWobble() const { return _adAni.Get(); }
    const views::ConfettiBurst& Confetti() const { return _confetti; }

private:
    // Fills the screen from the player's progress and resets the score.
    void Init();
    void OpenShop();
    // The confetti and the fanfare of a new best, once the panel has landed.
    void Celebrate();
    void FadeBackdrop(float alpha, float seconds);

    engine::Ref<uiResultViewBind> _bind;
    float _originalPosY = 0;
    engine::Ref<engine::Sequence> _panelMove;
    engine::Ref<engine::Sequence> _changAni;
    engine::Ref<engine::Sequence> _adAni;
    engine::Ref<engine::Sequence> _backdropFade;
    views::ConfettiBurst _confetti;
};
