/*
 * Shows the score and coin count of a run, forwards the two step buttons to step control and the
 * tutorial, and plays the feedback animations. Loading binds the controls, publishes the view for
 * instance(), collects the flying coins and hands step control the two pulse callbacks. From then
 * on a press goes to Handle, and the pulse comes back through those callbacks. Each animation
 * keeps its sequence in a member so that a repeat can stop the earlier one, and a coin's active
 * flag doubles as its in-flight mark.
 */
#include "ui/views/ui_game_view.h"

#include <string>

#include "engine/camera.h"
#include "engine/services.h"
#include "engine/ui_canvas.h"
#include "engine/ui_rect.h"
#include "game/collection/audios_mgr.h"
#include "game/collection/novice_guide_mgr.h"
#include "game/game_controller.h"
#include "game/handle.h"
#include "game/user_mgr.h"
#include "ui/ui_mgr.h"
#include "ui/views/view_helpers.h"

namespace {

// Returns a reference to the slot kept by the current Services, so OnLoadFinish can assign through
// it and instance() reads the same slot. Until the view has loaded, instance() gives null.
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

// The game background goes off here; uiMainView::Show turns it on again for the menu.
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
    // _flyCoins and _flights grow together: the sequence at index i belongs to the coin at index
    // i. FlyCoin relies on the two having equal length.
    if (engine::Node* flyCoins = GetNode().Find("FlyCoins")) {
        for (int i = 0; i < flyCoins->ChildCount(); ++i) {
            _flyCoins.emplace_back(flyCoins->GetChild(i));
            _flights.emplace_back();
        }
    }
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
        // Step control can outlive the view, so the callbacks hold a Ref and check it instead of
        // capturing a raw this.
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

// Both numbers are read again on each show, which picks up changes made while the view was hidden.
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

// The tutorial is told even when step control is missing. This button advances it with Next, while
// the one-step button calls Start.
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
    // The times given to Insert count from the start of the sequence. The picture grows to 1.1
    // during the first 0.2 s, holds until 0.3 s, and is back at 1 at 0.4 s.
    pulse =
        &engine::tween::NewSequence()
             .Append(engine::tween::Scale(node, {s, s, s}, kPulseUpTime))
             .Insert(kPulseBackAt, engine::tween::Scale(node, engine::Vec3::One(), kPulseBackTime));
}

void uiGameView::PopScore() {
    engine::Text* score = _bind ? _bind->NumText.Get() : nullptr;
    if (!score) {
        return;
    }
    views::Stop(_scorePop);
    _scorePop = &views::Pop(score->GetNode(), kPopScale, kPopUpTime, kPopBackTime);
}

// The counter is the parent of the coin text, so a bump scales the whole bar, with the number and
// the icon under it, and not the text alone.
engine::Node* uiGameView::CoinCounter() const {
    engine::Text* coins = _bind ? _bind->SilverNum.Get() : nullptr;
    return coins ? coins->GetNode().Parent() : nullptr;
}

engine::Node* uiGameView::CoinTarget() const {
    engine::Node* counter = CoinCounter();
    engine::Node* icon = counter ? counter->Find("Icon") : nullptr;
    return icon ? icon : counter;
}

void uiGameView::BumpCoins() {
    engine::Node* counter = CoinCounter();
    if (!counter) {
        return;
    }
    views::Stop(_coinBump);
    _coinBump = &views::Pop(*counter, kBumpScale, kBumpUpTime, kBumpBackTime);
}

bool uiGameView::CoinInFlight() const {
    for (const engine::Ref<engine::Node>& coin : _flyCoins) {
        if (coin && coin->ActiveSelf()) {
            return true;
        }
    }
    return false;
}

// Launches one coin from the character to the counter. When a part needed for the flight is
// missing, or a position cannot be converted, only the bump is played. The flight does not alter
// the displayed count; that is UpdateCoin's work.
void uiGameView::FlyCoin() {
    GameController* game = GameController::Instance();
    engine::Camera* camera = game ? game->UICamera.Get() : nullptr;
    engine::Node* player = game ? game->Player.Get() : nullptr;
    engine::Node* target = CoinTarget();
    if (_flyCoins.empty() || !camera || !player || !target) {
        BumpCoins();  // no flight to show: the counter still answers
        return;
    }
    // An idle coin, or else the one that has flown longest.
    std::size_t pick = _nextFlight % _flyCoins.size();
    for (std::size_t i = 0; i < _flyCoins.size(); ++i) {
        if (_flyCoins[i] && !_flyCoins[i]->ActiveSelf()) {
            pick = i;
            break;
        }
    }
    _nextFlight = pick + 1;
    engine::Node* coin = _flyCoins[pick].Get();
    auto* area = coin ? coin->Parent()->GetComponent<engine::RectTransform>() : nullptr;
    auto* goal = target->GetComponent<engine::RectTransform>();
    // Both ends must be in the same space before the coin can move between them. The character's
    // position goes from world to design coordinates and the counter's centre is read in design
    // coordinates; then both are converted into the local space of the coin's parent.
    engine::Vec2 from;
    engine::Vec2 to;
    engine::Vec2 goalOnScreen;
    const engine::Vec3 body = player->Position() + engine::Vec3{0, kFlyFromHeight, 0};
    if (!area || !goal || !engine::ui::DesignCentreOf(*goal, goalOnScreen) ||
        !engine::ui::DesignPointToLocal(*area, engine::ui::WorldToDesignPoint(*camera, body),
                                        from) ||
        !engine::ui::DesignPointToLocal(*area, goalOnScreen, to)) {
        BumpCoins();
        return;
    }
    // A coin taken over in mid-air still has its old sequence. Left running, that would keep
    // pulling at the position and would switch the coin off in the middle of the new flight.
    views::Stop(_flights[pick]);
    coin->SetActive(true);
    coin->SetLocalPosition({from.x, from.y, 0});
    coin->SetLocalScale({0.6f, 0.6f, 1});
    engine::Ref<uiGameView> self(this);
    engine::Ref<engine::Node> flying(coin);
    // Out sideways first and then up into the counter: the two axes ease differently, so the
    // coin arcs instead of sliding along a line.
    _flights[pick] =
        &engine::tween::NewSequence()
             .Insert(
                 0, engine::tween::LocalMoveX(*coin, to.x, kFlyTime).SetEase(engine::Ease::OutSine))
             .Insert(0,
                     engine::tween::LocalMoveY(*coin, to.y, kFlyTime).SetEase(engine::Ease::InQuad))
             .Insert(0, engine::tween::Scale(*coin, {1.25f, 1.25f, 1}, 0.15f))
             .Insert(0.15f, engine::tween::Scale(*coin, {0.8f, 0.8f, 1}, kFlyTime - 0.15f)
                                .SetEase(engine::Ease::InQuad))
             .OnComplete([self, flying] {
                 // Switching the coin off is what returns it to the idle ones FlyCoin searches.
                 // Coin and view are checked separately, as either may be gone by the time the
                 // flight ends.
                 if (engine::Node* c = flying.Get()) {
                     c->SetActive(false);
                 }
                 if (uiGameView* view = self.Get()) {
                     view->BumpCoins();
                 }
             });
}
