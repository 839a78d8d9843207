/*
 * Drives the revive dialog from load to closing. Loading binds the buttons; each show makes the
 * panel tappable again, calls GameSate(false), refreshes the balance and scales the panel in. A
 * press on yes goes on to the revive only once the payment succeeds, while no hands over to the
 * result screen. The choices that end the dialog meet in PayCloseAni, and the zooms share the
 * _scale sequence.
 */
#include "ui/views/ui_resurgence_view.h"

#include <string>

#include "game/game_controller.h"
#include "game/handle.h"
#include "game/maps_mgr.h"
#include "game/reward_type.h"
#include "game/run_stats.h"
#include "game/user_mgr.h"
#include "ui/ui_mgr.h"
#include "ui/ui_utility.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/ui_result_view.h"
#include "ui/views/view_helpers.h"

void uiResurgenceView::Show() {
    UIMgr::Show<uiResurgenceView>();
}

void uiResurgenceView::OnLoadFinish() {
    UIInstance::OnLoadFinish();
    _bind = views::FetchBind<uiResurgenceViewBind>(GetNode(), kEntry.className);
    if (!_bind) {
        return;
    }
    views::OnClick(_bind->CloseBtn, this, &uiResurgenceView::OnCloseBtn, "CloseBtn");
    views::OnClick(_bind->YesBtn, this, &uiResurgenceView::OnYesBtn, "YesBtn");
    views::OnClick(_bind->NoBtn, this, &uiResurgenceView::OnNoBtn, "NoBtn");
    if (engine::Node* cost = _bind->Cost.Get()) {
        // The price's resting x is read once, before a shake can move it; ShakeCost measures its
        // offsets from this value.
        _costX = cost->LocalPosition().x;
    }
}

void uiResurgenceView::OnShow() {
    UIInstance::OnShow();
    // Taps were switched off by the last choice; this show offers the choice again.
    GetCanvasGroup()->SetInteractable(true);
    GetCanvasGroup()->SetBlocksRaycasts(true);
    if (_bind && _bind->Bg) {
        _bind->Bg->SetLocalScale({0, 0, 0});
    }
    if (GameController* game = views::Game(kEntry.className)) {
        game->GameSate(false);
    }
    ShowBalance();
    PayShowAni();
}

void uiResurgenceView::ShowBalance() {
    GameController* game = GameController::Instance();
    if (!_bind || !game || !game->UserMgr) {
        return;
    }
    const int coins = game->UserMgr->Coin();
    // The exact price is enough: with a cost of 30, 30 coins can pay and 29 cannot.
    const bool affordable = coins >= kReviveCost;
    if (engine::Text* balance = _bind->Balance.Get()) {
        balance->SetText(std::to_string(coins));
        balance->SetColor(engine::Color::FromHex(affordable ? kBalanceColor : kShortColor));
    }
    UIUtility::Setactive(_bind->YesLocked.Get(), !affordable);
}

bool uiResurgenceView::ShowsAffordable() const {
    // Reads the answer back from the lock node that ShowBalance sets, not from the coins. Without
    // a bind or a lock node it reports true.
    const engine::Node* locked = _bind ? _bind->YesLocked.Get() : nullptr;
    return !locked || !locked->ActiveSelf();
}

void uiResurgenceView::ShakeCost() {
    views::Stop(_shake);
    engine::Node* cost = _bind ? _bind->Cost.Get() : nullptr;
    if (!cost) {
        return;
    }
    // A press during a running shake stops it midway, so x is put back first; y and z stay as they
    // are.
    cost->SetLocalPosition({_costX, cost->LocalPosition().y, cost->LocalPosition().z});
    const float d = kShakeDistance, step = kShakeTime / 4;
    // Four equal steps of 0.32 / 4 = 0.08 s swing around the resting x. With _costX at 100 the
    // price goes to 112, 88, 106 and back to 100.
    _shake = &engine::tween::NewSequence()
                  .Append(engine::tween::LocalMoveX(*cost, _costX + d, step))
                  .Append(engine::tween::LocalMoveX(*cost, _costX - d, step))
                  .Append(engine::tween::LocalMoveX(*cost, _costX + d * 0.5f, step))
                  .Append(engine::tween::LocalMoveX(*cost, _costX, step));
}

void uiResurgenceView::OnClose() {
    UIInstance::OnClose();
}

void uiResurgenceView::OnYesBtn() {
    GameController* game = views::Game(kEntry.className);
    if (!game || !game->UserMgr || !game->MapsMgr) {
        return;
    }
    // Too few coins: the payment tells the player, and the dialog stays as it is.
    if (!game->UserMgr->OnTryCostCurrency(kReviveCost, RewardType::coin)) {
        ShowBalance();
        ShakeCost();
        return;
    }
    // Reached only after the coins were taken, so a refused payment changes neither the run's
    // statistics nor the map.
    RunStats::Current().Revived();
    game->MapsMgr->Resurgence();
    // The run goes on at once under the panel scaling out: taps pass to the step buttons.
    GetCanvasGroup()->SetBlocksRaycasts(false);
    uiGameView::Show();
    if (Handle* handle = Handle::instance()) {
        handle->Init();
    } else {
        engine::log::Error("uiResurgenceView: no step control; the revived run cannot step");
    }
    PayCloseAni();
}

void uiResurgenceView::OnNoBtn() {
    uiResultView::Show(false);
    PayCloseAni();
}

void uiResurgenceView::OnCloseBtn() {
    PayCloseAni();
}

void uiResurgenceView::PayShowAni() {
    views::ZoomIn(_scale, _bind ? _bind->Bg.Get() : nullptr, kScaleTime);
}

void uiResurgenceView::PayCloseAni() {
    // Switched off before the zoom starts, so a second press during its 0.5 s cannot pay or open
    // the result screen again.
    GetCanvasGroup()->SetInteractable(false);
    views::ZoomOutThenClose(*this, _scale, _bind ? _bind->Bg.Get() : nullptr, kScaleTime);
}
