/*
 * Raises and fades in the pause panel on each show, then lets the hint breathe until the run goes
 * on. The button leads to OnContinueBtn, which resumes the run and closes the view; OnUpdate
 * closes it when it finds the pause already over.
 */
#include "ui/views/ui_pause_view.h"

#include <cmath>
#include <numbers>

#include "engine/time.h"
#include "engine/ui_canvas.h"
#include "engine/ui_rect.h"
#include "engine/ui_tween.h"
#include "game/run_pause.h"
#include "ui/ui_mgr.h"
#include "ui/views/view_helpers.h"

void uiPauseView::Show() {
    UIMgr::Show<uiPauseView>();
}

void uiPauseView::OnLoadFinish() {
    UIInstance::OnLoadFinish();
    _bind = views::FetchBind<uiPauseViewBind>(GetNode(), kEntry.className);
    if (_bind) {
        views::OnClick(_bind->ContinueBtn, this, &uiPauseView::OnContinueBtn, "ContinueBtn");
    }
}

void uiPauseView::OnShow() {
    UIInstance::OnShow();
    _shownAt = engine::time::UnscaledNow();
    engine::Node* panel = _bind ? _bind->Panel.Get() : nullptr;
    auto* rect = panel ? panel->GetComponent<engine::RectTransform>() : nullptr;
    auto* group = panel ? panel->GetComponent<engine::CanvasGroup>() : nullptr;
    if (!rect || !group) {
        return;
    }
    if (engine::Sequence* running = _enter.Get()) {
        running->Kill();
    }
    // The resting height is read on the first show only. A later show may cut an entrance short
    // with the panel still low, and reading it again then would let the panel sink further each
    // time.
    if (!_panelYKnown) {
        _panelY = rect->AnchoredPosition().y;
        _panelYKnown = true;
    }
    const engine::Vec2 place = rect->AnchoredPosition();
    rect->SetAnchoredPosition({place.x, _panelY - kRise});
    group->SetAlpha(0);
    _enter = &engine::tween::NewSequence()
                  .Append(engine::tween::AnchorPosY(*rect, _panelY, kEnterTime)
                              .SetEase(engine::Ease::OutCubic))
                  .Join(engine::tween::Fade(*group, 1, kEnterTime))
                  .SetUnscaled()
                  .SetLink(*this);
}

void uiPauseView::OnUpdate() {
    UIInstance::OnUpdate();
    if (!IsActive()) {
        return;
    }
    if (!RunPause::IsPaused()) {
        OnClose();  // the run went on some other way
        return;
    }
    if (engine::Text* hint = _bind ? _bind->Hint.Get() : nullptr) {
        const double phase = (engine::time::UnscaledNow() - _shownAt) / kHintPeriod;
        // The cosine starts at 1, so the hint is fully opaque when shown; half a period later, at
        // 0.8 s, the swing is 0 and the opacity 0.35.
        const float swing =
            0.5f + 0.5f * static_cast<float>(std::cos(2 * std::numbers::pi * phase));
        engine::Color color = hint->GetColor();
        color.a = kHintLow + (1 - kHintLow) * swing;
        hint->SetColor(color);
    }
}

void uiPauseView::OnContinueBtn() {
    RunPause::Resume();
    OnClose();
}
