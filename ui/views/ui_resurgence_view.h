// uiResurgenceView: the revive dialog that follows a fall. While it is open the path and the
// character are hidden. Yes pays 30 coins and continues the run from the brick after the last
// one landed on; no opens the result screen; close only closes the dialog. The panel scales in
// on every show and out before the dialog hides. Single instance, Dialog layer.
//
// Once a choice is made the dialog takes no more taps while its panel scales out, so one
// revive is paid once and the result screen is opened once; after a revive the taps pass
// through to the run that goes on beneath. The next show takes taps again.
//
// uiResurgenceViewBind is the bind component its template carries.
#pragma once

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_controls.h"
#include "ui/ui_instance.h"
#include "ui/ui_view_registry.h"

class uiResurgenceViewBind final : public engine::Cloneable<uiResurgenceViewBind> {
public:
    engine::Ref<engine::Button> CloseBtn;
    engine::Ref<engine::Button> YesBtn;
    engine::Ref<engine::Button> NoBtn;
    engine::Ref<engine::Node> Bg;  // the panel, scaled in and out

    // The template fields (a copy of the template points them at its own controls).
    static void Describe(engine::ComponentType<uiResurgenceViewBind>& type) {
        type.Member("CloseBtn", &uiResurgenceViewBind::CloseBtn)
            .Member("YesBtn", &uiResurgenceViewBind::YesBtn)
            .Member("NoBtn", &uiResurgenceViewBind::NoBtn)
            .Member("Bg", &uiResurgenceViewBind::Bg);
    }
};

class uiResurgenceView final : public UIInstance {
public:
    static constexpr ViewEntry kEntry{"uiResurgenceView", "UIResurgenceView.prefab",
                                      UILayer::Dialog};

    // What a revive costs, in coins.
    static constexpr int kReviveCost = 30;
    static constexpr float kScaleTime = 0.5f;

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

private:
    engine::Ref<uiResurgenceViewBind> _bind;
    engine::Ref<engine::Sequence> _scale;
};
