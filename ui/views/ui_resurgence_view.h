// uiResurgenceView: the revive dialog that follows a fall. While it is open the path and the
// character are hidden. Yes pays 30 coins and continues the run from the brick after the last
// one landed on; no opens the result screen; close only closes the dialog. The panel scales in
// on every show and out before the dialog hides. Single instance, Dialog layer.
//
// The dialog shows the player's balance beside the price. While the balance cannot pay, the
// yes button wears a grey face with a lock and the balance reads red; a press still tries to
// pay, so the payment's tip tells the player, and the price and balance give a short shake.
//
// Once a choice is made the dialog takes no more taps while its panel scales out, so one
// revive is paid once and the result screen is opened once; after a revive the taps pass
// through to the run that goes on beneath. The next show takes taps again.
//
// uiResurgenceViewBind is the bind component its template carries.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_controls.h"
#include "engine/ui_text.h"
#include "ui/ui_instance.h"
#include "ui/ui_view_registry.h"

class uiResurgenceViewBind final : public engine::Cloneable<uiResurgenceViewBind> {
public:
    engine::Ref<engine::Button> CloseBtn;
    engine::Ref<engine::Button> YesBtn;
    engine::Ref<engine::Button> NoBtn;
    engine::Ref<engine::Node> Bg;         // the panel, scaled in and out
    engine::Ref<engine::Text> Balance;    // the player's coins
    engine::Ref<engine::Node> YesLocked;  // the yes button's grey face and lock, while short
    engine::Ref<engine::Node> Cost;       // the price, shaken by a press that cannot pay

    // The template fields (a copy of the template points them at its own controls).
    static void Describe(engine::ComponentType<uiResurgenceViewBind>& type) {
        type.Member("CloseBtn", &uiResurgenceViewBind::CloseBtn)
            .Member("YesBtn", &uiResurgenceViewBind::YesBtn)
            .Member("NoBtn", &uiResurgenceViewBind::NoBtn)
            .Member("Bg", &uiResurgenceViewBind::Bg)
            .Member("Balance", &uiResurgenceViewBind::Balance)
            .Member("YesLocked", &uiResurgenceViewBind::YesLocked)
            .Member("Cost", &uiResurgenceViewBind::Cost);
    }
};

class uiResurgenceView final : public UIInstance {
public:
    static constexpr ViewEntry kEntry{"uiResurgenceView", "UIResurgenceView.prefab",
                                      UILayer::Dialog};

    // What a revive costs, in coins.
    static constexpr int kReviveCost = 30;
    static constexpr float kScaleTime = 0.5f;
    // The balance's colours: the panel's brown, and red while it cannot pay.
    static constexpr std::uint32_t kBalanceColor = 0x5B3A29;
    static constexpr std::uint32_t kShortColor = 0xE0463A;
    // The shake of a press that cannot pay: this far each way, over this long.
    static constexpr float kShakeDistance = 12;
    static constexpr float kShakeTime = 0.32f;

    static void Show();
    static void Close() {}

    void OnLoadFinish() override;
    void OnShow() override;
    void OnClose() override;

    void OnYesBtn();
    void OnNoBtn();
    void OnCloseBtn();
    void PayShowAni();
    void PayCloseAni();

    uiResurgenceViewBind* Bind() const { return _bind.Get(); }
    // Whether the balance covers a revive, as the dialog shows it.
    bool ShowsAffordable() const;

private:
    // Shows the balance and, from it, whether the yes button can pay.
    void ShowBalance();
    void ShakeCost();

    engine::Ref<uiResurgenceViewBind> _bind;
    engine::Ref<engine::Sequence> _scale;
    engine::Ref<engine::Sequence> _shake;
    float _costX = 0;  // the price's x as laid out, where every shake ends
};
