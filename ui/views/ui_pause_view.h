// uiPauseView: the overlay of a paused run: the screen shaded, a small panel saying the run is
// paused (暂停) and that a tap goes on (点击继续). A tap anywhere, or Escape, lets the run go on
// and hides the overlay. Single instance, Dialog layer, shown through ScreenLinks::RunPaused.
//
// The run stands still under it (game/run_pause.h: game time does not pass), so everything the
// overlay animates runs on unscaled time: the panel fades in as it rises into place, and the
// hint breathes. Should the
// run go on by another way, the overlay hides itself on its next update.
//
// uiPauseViewBind is the bind component its template carries.
#pragma once

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_controls.h"
#include "engine/ui_text.h"
#include "ui/ui_instance.h"
#include "ui/ui_view_registry.h"

class uiPauseViewBind final : public engine::Cloneable<uiPauseViewBind> {
public:
    engine::Ref<engine::Button> ContinueBtn;  // the whole screen: a tap anywhere goes on
    engine::Ref<engine::Node> Panel;          // fades in on every show (its own group)
    engine::Ref<engine::Text> Hint;           // "点击继续", breathing

    static void Describe(engine::ComponentType<uiPauseViewBind>& type) {
        type.Member("ContinueBtn", &uiPauseViewBind::ContinueBtn)
            .Member("Panel", &uiPauseViewBind::Panel)
            .Member("Hint", &uiPauseViewBind::Hint);
    }
};

class uiPauseView final : public UIInstance {
public:
    static constexpr ViewEntry kEntry{"uiPauseView", "UIPauseView.prefab", UILayer::Dialog};
    // The panel's entrance: from transparent and kRise units low to its place, over kEnterTime
    // seconds of unscaled time.
    static constexpr float kRise = 40.0f;
    static constexpr float kEnterTime = 0.2f;
    // The hint's breathing: its opacity swings between kHintLow and 1, one breath a period.
    static constexpr float kHintLow = 0.35f;
    static constexpr float kHintPeriod = 1.6f;

    static void Show();

    void OnLoadFinish() override;
    void OnShow() override;
    void OnUpdate() override;
    void OnContinueBtn();

    uiPauseViewBind* Bind() const { return _bind.Get(); }

private:
    engine::Ref<uiPauseViewBind> _bind;
    engine::Ref<engine::Sequence> _enter;
    float _panelY = 0;  // the panel's anchored y in the template
    bool _panelYKnown = false;
    double _shownAt = 0;  // unscaled time of the last show
};
