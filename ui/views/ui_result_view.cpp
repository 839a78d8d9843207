/*
 * Shows how a run ended and offers the ways on from it. Each show turns taps back on, returns the
 * panel to its starting height, fades the backdrop in, has Init fill in the figures and then drops
 * the panel. Playing again and going home prepare what comes next and then share PayUpAni, which
 * blocks taps, lifts the panel and ends in OnClose. The shop buttons leave the view open. The two
 * looping animations renew themselves from their own completion callbacks.
 */
#include "ui/views/ui_result_view.h"

#include <string>

#include "engine/ui_tween.h"
#include "game/collection/audios_mgr.h"
#include "game/collection/role_mgr.h"
#include "game/game_controller.h"
#include "game/handle.h"
#include "game/maps_mgr.h"
#include "game/run_stats.h"
#include "game/user_mgr.h"
#include "ui/ui_mgr.h"
#include "ui/ui_utility.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/view_helpers.h"
#include "ui/views/view_links.h"

namespace {

// The wobble of the advertisement picture: a tilt each way and a slight shrink between.
constexpr float kWobbleAngle = 10;
constexpr float kWobbleScale = 0.98f;

}  // namespace

void uiResultView::Show(bool /*value*/) {
    UIMgr::Show<uiResultView>();
}

void uiResultView::OnLoadFinish() {
    UIInstance::OnLoadFinish();
    _bind = views::FetchBind<uiResultViewBind>(GetNode(), kEntry.className);
    if (!_bind) {
        return;
    }
    // Read at load, before any animation has moved the panel. This height is both where each drop
    // starts and where each rise ends.
    if (engine::RectTransform* bg = _bind->Bg.Get()) {
        _originalPosY = bg->AnchoredPosition().y;
    }
    views::OnClick(_bind->AdBtn, this, &uiResultView::OnAdBtn, "AdBtn");
    views::OnClick(_bind->AgainBtn, this, &uiResultView::OnAgainBtn, "AgainBtn");
    views::OnClick(_bind->HomeBtn, this, &uiResultView::OnHomeBtn, "HomeBtn");
    views::OnClick(_bind->ChangBtn, this, &uiResultView::OnChangeBtn, "ChangBtn");
    views::OnClick(_bind->RoleBtn, this, &uiResultView::OnRoleBtn, "RoleBtn");
    if (engine::Node* layer = _bind->Confetti.Get()) {
        _confetti.Build(*layer);
    }
    PayChangBtnAni();
}

void uiResultView::OnShow() {
    UIInstance::OnShow();
    // Taps were switched off by the last choice; this show offers the choice again.
    GetCanvasGroup()->SetInteractable(true);
    GetCanvasGroup()->SetBlocksRaycasts(true);
    AdAni();
    if (engine::RectTransform* bg = _bind ? _bind->Bg.Get() : nullptr) {
        // A rise still running would keep moving the panel, and its completion would close the
        // view that is just being shown.
        views::Stop(_panelMove);
        bg->SetAnchoredPosition3D({bg->AnchoredPosition().x, _originalPosY, 0});
    }
    // The call with 0 seconds clears the backdrop at once, so the fade after it starts from
    // transparent wherever the last one stopped.
    FadeBackdrop(0, 0);
    FadeBackdrop(1, kBackdropFadeIn);
    Init();
    PayDropAni();
    GameController* game = GameController::Instance();
    if (_bind && _bind->Role && game) {
        _bind->Role->SetTexture(game->renderTexture);
    }
}

void uiResultView::Init() {
    GameController* game = views::Game(kEntry.className);
    if (!game || !game->UserMgr) {
        return;
    }
    UserMgr& progress = *game->UserMgr;
    // Comes before the labels are written, so the best grade below is read after the update.
    const bool record = progress.TryUpdateHistoryGrade();
    if (_bind) {
        UIUtility::SetSprite(_bind->TileImage.Get(), EImagePath::icon,
                             record ? kRecordSprite : kGameOverSprite, false);
        views::SetText(_bind->Grade, std::to_string(progress.Grade()));
        views::SetText(_bind->HighestGrade,
                       std::string(kBestPrefix) + std::to_string(progress.HistoryMaxgrade()));
        views::SetText(_bind->RunCoin, "+" + std::to_string(progress.RunCoin()));
    }
    // Both calls wait until the labels and the record check have used this run's grade and coins.
    progress.ReshGrade();
    progress.ReshRunCoin();
    if (record) {
        Celebrate();
    } else {
        // Ends confetti that an earlier record may have left running.
        _confetti.Stop();
    }
}

void uiResultView::Celebrate() {
    engine::Node* layer = _bind ? _bind->Confetti.Get() : nullptr;
    engine::RectTransform* bg = _bind ? _bind->Bg.Get() : nullptr;
    engine::UiImage* title = _bind ? _bind->TileImage.Get() : nullptr;
    if (!layer || !bg || !title) {
        return;
    }
    // The title where it will be once the panel has dropped to its place (anchored y 0).
    const engine::Vec3 now = layer->InverseTransformPoint(title->GetNode().Position());
    // The panel still stands at its starting height here, so its present offset is taken off the
    // title's. With the title at y 900 in the layer and the panel at 1000, the origin's y is -100.
    // This holds as long as the layer does not move with the panel and both have the same scale.
    const engine::Vec2 origin{now.x, now.y - bg->AnchoredPosition().y};
    engine::Ref<engine::Node> banner(&title->GetNode());
    // The time passed is drop plus settle, the full length of the motion PayDropAni starts later
    // in the same show, so changing one means keeping the other in step.
    _confetti.Play(origin, kDropTime + kSettleTime, [banner] {
        AudiosMgr::Instance()->PlayBtnSound(kRecordSound);
        // The title takes the pop with a quick swell.
        if (engine::Node* node = banner.Get()) {
            const float s = kRecordPopScale;
            engine::tween::NewSequence()
                .Append(engine::tween::Scale(*node, {s, s, 1}, kRecordPopTime))
                .Append(engine::tween::Scale(*node, engine::Vec3::One(), kRecordPopTime * 2));
        }
    });
}

void uiResultView::FadeBackdrop(float alpha, float seconds) {
    // The old fade goes first, even when the new alpha is set at once; otherwise it would
    // overwrite that value on its next step.
    views::Stop(_backdropFade);
    engine::UiImage* backdrop = _bind ? _bind->Backdrop.Get() : nullptr;
    if (!backdrop) {
        return;
    }
    if (seconds <= 0) {
        backdrop->SetAlpha(alpha);
        return;
    }
    _backdropFade = &engine::tween::Play(engine::tween::Fade(*backdrop, alpha, seconds));
}

// Usually reached at the end of the panel's rise, when a new run may already be under way. The
// grade is therefore read here, at closing time, and not carried over from the result.
void uiResultView::OnClose() {
    UIInstance::OnClose();
    _confetti.Stop();
    uiGameView* run = uiGameView::instance();
    GameController* game = GameController::Instance();
    if (run && game && game->UserMgr) {
        run->UpdateNum(game->UserMgr->Grade());
    }
}

// Sets up the next run under the panel before the panel leaves: the map comes first, then the game
// state, the run statistics and the step control. Without a game or map manager it returns before
// PayUpAni, so the panel stays and its buttons still take taps.
void uiResultView::OnAgainBtn() {
    GameController* game = views::Game(kEntry.className);
    if (!game || !game->MapsMgr) {
        return;
    }
    MapsMgr& maps = *game->MapsMgr;
    maps.InitClearMap();
    maps.InitCellNums();
    maps.CreatInitMap();
    maps.IsResurgence = false;
    game->GameSate(true);
    RunStats::Current().StartRun();
    if (Handle* handle = Handle::instance()) {
        handle->Init();
    } else {
        engine::log::Error("uiResultView: no step control; the new run cannot step");
    }
    PayUpAni();
    if (game->RoleMgr) {
        AudiosMgr::Instance()->PlayRoleSound(game->RoleMgr->CurRoleConfig(), RoleSound::StartSound);
    }
}

// The menu is shown before the in-run screen closes. Unlike OnAgainBtn, this leaves even when
// there is no game, so the player can get back to the menu.
void uiResultView::OnHomeBtn() {
    uiMainView::Show();
    if (uiGameView* run = uiGameView::instance()) {
        run->OnClose();
    }
    if (GameController* game = views::Game(kEntry.className); game && game->MapsMgr) {
        game->MapsMgr->IsResurgence = false;
    }
    PayUpAni();
}

void uiResultView::OnChangeBtn() {
    OpenShop();
}

void uiResultView::OnRoleBtn() {
    OpenShop();
}

// Does not go through PayUpAni, so taps stay on and the choice between another run and home
// remains open. The callback refreshes the coin count on the in-run screen.
void uiResultView::OpenShop() {
    AudiosMgr::Instance()->PlayBtnSound("click");
    engine::Ref<uiResultView> self(this);
    views::OpenShop([self] {
        if (uiResultView* view = self.Get()) {
            view->ShopCall();
        }
    });
}

void uiResultView::ShopCall() {
    if (uiGameView* run = uiGameView::instance()) {
        run->UpdateCoin();
    }
}

// Moves the panel to kDropY first and from there to its resting place at 0; the second move is
// inserted exactly where the first ends. Celebrate relies on that final 0.
void uiResultView::PayDropAni() {
    engine::RectTransform* bg = _bind ? _bind->Bg.Get() : nullptr;
    if (!bg) {
        return;
    }
    views::Stop(_panelMove);
    _panelMove = &engine::tween::NewSequence()
                      .Append(engine::tween::AnchorPosY(*bg, kDropY, kDropTime))
                      .Insert(kDropTime, engine::tween::AnchorPosY(*bg, 0, kSettleTime));
}

void uiResultView::PayUpAni() {
    // One choice per show: no second run or second trip home while the panel leaves; taps
    // pass to the run or the menu that comes next.
    GetCanvasGroup()->SetInteractable(false);
    GetCanvasGroup()->SetBlocksRaycasts(false);
    // Stops a drop still in progress, so the rise starts from wherever the panel is and nothing
    // pulls it back down.
    views::Stop(_panelMove);
    engine::Ref<uiResultView> self(this);
    auto close = [self] {
        if (uiResultView* view = self.Get()) {
            view->OnClose();
        }
    };
    FadeBackdrop(0, kUpTime);
    engine::RectTransform* bg = _bind ? _bind->Bg.Get() : nullptr;
    // With no panel there is no motion whose end could close the view, so it closes right away.
    if (!bg) {
        close();
        return;
    }
    _panelMove = &engine::tween::Play(engine::tween::AnchorPosY(*bg, _originalPosY, kUpTime))
                      .OnComplete(close);
}

// Started once, at load, and kept going by its own completion, while AdAni is started afresh on
// each show.
void uiResultView::PayChangBtnAni() {
    views::Stop(_changAni);
    engine::Button* button = _bind ? _bind->ChangBtn.Get() : nullptr;
    if (!button) {
        return;
    }
    engine::Node& node = button->GetNode();
    engine::Ref<uiResultView> self(this);
    const float s = kChangPulseScale;
    _changAni = &engine::tween::NewSequence()
                     .Append(engine::tween::Scale(node, {s, s, s}, kChangPulseHalf))
                     .Insert(kChangPulseHalf,
                             engine::tween::Scale(node, engine::Vec3::One(), kChangPulseHalf))
                     .OnComplete([self] {
                         if (uiResultView* view = self.Get()) {
                             view->PayChangBtnAni();
                         }
                     });
}

void uiResultView::AdAni() {
    views::Stop(_adAni);
    engine::UiImage* image = _bind ? _bind->AdImage.Get() : nullptr;
    if (!image) {
        return;
    }
    engine::Node& node = image->GetNode();
    engine::Ref<uiResultView> self(this);
    const engine::Vec3 small{kWobbleScale, kWobbleScale, kWobbleScale};
    // One round lasts 1.75 s. The picture tilts one way by 0.5 s, shrinks to 0.98 and is back to
    // full size at 1 s, tilts the other way by 1.5 s and shrinks again at the end. The next round
    // therefore begins tilted and small, and reaches full size only at its own 1 s mark.
    _adAni = &engine::tween::NewSequence()
                  .Insert(0, engine::tween::LocalRotateZ(node, kWobbleAngle, 0.5f))
                  .Insert(0.5f, engine::tween::Scale(node, small, 0.25f))
                  .Insert(0.75f, engine::tween::Scale(node, engine::Vec3::One(), 0.25f))
                  .Insert(1.0f, engine::tween::LocalRotateZ(node, -kWobbleAngle, 0.5f))
                  .Insert(1.25f, engine::tween::Scale(node, engine::Vec3::One(), 0.25f))
                  .Insert(1.5f, engine::tween::Scale(node, small, 0.25f))
                  .OnComplete([self] {
                      if (uiResultView* view = self.Get()) {
                          view->AdAni();
                      }
                  });
}
