#include "ui/views/ui_game_view.h"

#include <string>

#include "engine/services.h"
#include "game/collection/audios_mgr.h"
#include "game/collection/novice_guide_mgr.h"
#include "game/game_controller.h"
#include "game/handle.h"
#include "game/user_mgr.h"
#include "ui/ui_mgr.h"
#include "ui/views/view_helpers.h"

namespace {

engine::Ref<uiGameView>& TheView() {
    return engine::Services::Current().HandleOf<uiGameView>();
}

Handle* StepControl() {
    Handle* handle = Handle::instance();
    if (!handle) {
        engine::log::Error("uiGameView: no step control; the press is lost");
    }
    return handle;
}

}  // namespace

uiGameView* uiGameView::instance() {
    return TheView().Get();
}

void uiGameView::Show() {
    if (GameController* game = views::Game("uiGameView.Show")) {
        game->SetGameBg(false);
    }
    UIMgr::Show<uiGameView>();
}

void uiGameView::OnLoadFinish() {
    UIInstance::OnLoadFinish();
    _bind = views::FetchBind<uiGameViewBind>(GetNode(), kEntry.className);
    TheView() = this;
    if (_bind) {
        views::OnClick(_bind->OneBtn, this, &uiGameView::OnOneStepBtn, "OneBtn");
        views::OnClick(_bind->TwoBtn, this, &uiGameView::TwoStepBtn, "TwoBtn");
        // A step is heard by the role's step sound when it is taken, not by a click.
        for (const engine::Ref<engine::Button>& step : {_bind->OneBtn, _bind->TwoBtn}) {
            if (const engine::Button* button = step.Get()) {
                AudiosMgr::SoundsOnItsOwn(*button);
            }
        }
    }
    if (NoviceGuideMgr* guide = views::Guide()) {
        guide->StartShow();
    }
    if (Handle* handle = Handle::instance()) {
        engine::Ref<uiGameView> self(this);
        handle->SetStepCall(
            [self] {
                if (uiGameView* view = self.Get()) {
                    view->OneAni();
                }
            },
            [self] {
                if (uiGameView* view = self.Get()) {
                    view->TwoAni();
                }
            });
    } else {
        engine::log::Error("uiGameView: no step control yet; the step buttons will not pulse");
    }
}

void uiGameView::OnShow() {
    UIInstance::OnShow();
    if (UserMgr* progress = userMgr()) {
        UpdateCoin();
        UpdateNum(progress->Grade());
    }
}

void uiGameView::OnClose() {
    UIInstance::OnClose();
}

UserMgr* uiGameView::userMgr() const {
    GameController* game = GameController::Instance();
    return game ? game->UserMgr.get() : nullptr;
}

void uiGameView::UpdateNum(int num) {
    if (_bind) {
        views::SetText(_bind->NumText, std::to_string(num));
    }
}

void uiGameView::UpdateCoin() {
    UserMgr* progress = userMgr();
    if (_bind && progress) {
        views::SetText(_bind->SilverNum, std::to_string(progress->Coin()));
    }
}

void uiGameView::OnOneStepBtn() {
    if (Handle* handle = StepControl()) {
        handle->OneStep();
    }
    if (NoviceGuideMgr* guide = views::Guide()) {
        guide->Start();
    }
}

void uiGameView::TwoStepBtn() {
    if (Handle* handle = StepControl()) {
        handle->TwoStep();
    }
    if (NoviceGuideMgr* guide = views::Guide()) {
        guide->Next();
    }
}

void uiGameView::OneAni() {
    if (_bind) {
        Pulse(_bind->OneImage, _onePulse);
    }
}

void uiGameView::TwoAni() {
    if (_bind) {
        Pulse(_bind->TwoIamge, _twoPulse);
    }
}

void uiGameView::Pulse(const engine::Ref<engine::UiImage>& image,
                       engine::Ref<engine::Sequence>& pulse) {
    engine::UiImage* picture = image.Get();
    if (!picture) {
        return;
    }
    // Steps can follow each other closer than a pulse lasts: the new pulse takes over from
    // wherever the old one stands instead of fighting it for the scale.
    views::Stop(pulse);
    engine::Node& node = picture->GetNode();
    const float s = kPulseScale;
    pulse =
        &engine::tween::NewSequence()
             .Append(engine::tween::Scale(node, {s, s, s}, kPulseUpTime))
             .Insert(kPulseBackAt, engine::tween::Scale(node, engine::Vec3::One(), kPulseBackTime));
}
