/*
 * Runs the main menu: it slides the buttons in, shows the coins and the box countdown, opens the
 * other dialogs and starts a run. InitUI records the template's layout once, and later shows and
 * exits measure from those saved places. The menu's tweens are all started through Slide, which
 * collects them in _slides so that StopSlides can end them together. OnShow depends on its order:
 * stop the old tweens, restore what Leave faded or moved, then let Init start the new slides.
 */
#include "ui/views/ui_main_view.h"

#include "engine/time.h"
#include "engine/ui_tween.h"
#include "game/collection/audios_mgr.h"
#include "game/collection/box_reward_mgr.h"
#include "game/collection/role_mgr.h"
#include "game/game_controller.h"
#include "game/handle.h"
#include "game/maps_mgr.h"
#include "game/run_stats.h"
#include "game/user_mgr.h"
#include "ui/tips_mgr.h"
#include "ui/ui_mgr.h"
#include "ui/ui_utility.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/view_helpers.h"
#include "ui/views/view_links.h"

namespace {

// Every tip of the game stays 2 s and rises 250 units.
constexpr float kTipStayTime = 2;
constexpr float kTipRise = 250;

engine::RectTransform* RectOf(const engine::Ref<engine::Button>& button) {
    engine::Button* b = button.Get();
    return b ? b->GetNode().GetComponent<engine::RectTransform>() : nullptr;
}

// A missing control yields a zero position. That value is never applied, because PutBack skips a
// null rect.
engine::Vec3 AnchoredOf(engine::RectTransform* rect) {
    return rect ? rect->AnchoredPosition3D() : engine::Vec3{};
}

void PutBack(engine::RectTransform* rect, engine::Vec3 position) {
    if (rect) {
        rect->SetAnchoredPosition3D(position);
    }
}

void Deactivate(const engine::Ref<engine::Button>& button) {
    if (engine::Button* b = button.Get()) {
        UIUtility::Setactive(&b->GetNode(), false);
    }
}

}  // namespace

void uiMainView::Show() {
    if (GameController* game = views::Game("uiMainView.Show")) {
        game->SetGameBg(true);
    }
    UIMgr::Show<uiMainView>();
}

void uiMainView::OnLoadFinish() {
    UIInstance::OnLoadFinish();
    _uiMainsViewBind = views::FetchBind<uiMainViewBind>(GetNode(), kEntry.className);
    if (_uiMainsViewBind) {
        InitUI();
    }
}

// Runs once after loading, before any slide has moved a control, so the positions read here are
// the template's own. They are where each slide-in begins and where the endless exit returns the
// controls to.
void uiMainView::InitUI() {
    uiMainViewBind& bind = *_uiMainsViewBind;
    views::OnClick(bind.RankBtn, this, &uiMainView::OnRankBtn, "RankBtn");
    views::OnClick(bind.SetBtn, this, &uiMainView::OnSetBtn, "SetBtn");
    views::OnClick(bind.StartBtn, this, &uiMainView::OnStartBtn, "StartBtn");
    views::OnClick(bind.EndlessModelBtn, this, &uiMainView::OnEndlessBtn, "EndlessModelBtn");
    views::OnClick(bind.FleeModelBtn, this, &uiMainView::UnOpenModelBtn, "FleeModelBtn");
    views::OnClick(bind.HelpBtn, this, &uiMainView::OnHelpBtn, "HelpBtn");
    views::OnClick(bind.MyRoleBtn, this, &uiMainView::OnMyRoleBtn, "MyRoleBtn");
    views::OnClick(bind.BoxBtn, this, &uiMainView::OnBoxBtn, "BoxBtn");
    views::OnClick(bind.TestAddCoin, this, &uiMainView::OnTestAddCoincount, "TestAddCoin");

    _SetAnchorPos = AnchoredOf(RectOf(bind.SetBtn));
    _rankAnchorPos = AnchoredOf(RectOf(bind.RankBtn));
    _boxAnchorPos = AnchoredOf(RectOf(bind.BoxBtn));
    _menuAnchorPos = AnchoredOf(bind.Menu.Get());
    // The title is saved by local position, not anchored position, to match the LocalMoveY that
    // Leave plays on it.
    if (engine::Node* title = Title()) {
        _titlePos = title->LocalPosition();
    }
}

void uiMainView::OnShow() {
    UIInstance::OnShow();
    // This comes before the restore. A fade left over from Leave would pull the alpha down again,
    // and the menu's slide-out would close the view that has just been shown.
    StopSlides();
    // A show during a slide-out finds the buttons switched off; they take taps again.
    GetCanvasGroup()->SetInteractable(true);
    ComeBack();
    Init();
}

// Prepares step control for the character and starts the slide-in. The first part does not need
// the bind, so it runs even when the template's controls are missing.
void uiMainView::Init() {
    GameController* game = views::Game(kEntry.className);
    if (game && game->Player) {
        if (Handle* handle = game->Player->GetComponent<Handle>()) {
            handle->Init();
        } else {
            engine::log::Warning("uiMainView: the character has no step control yet");
        }
    }
    if (!_uiMainsViewBind) {
        return;
    }
    uiMainViewBind& bind = *_uiMainsViewBind;
    engine::RectTransform* set = RectOf(bind.SetBtn);
    engine::RectTransform* rank = RectOf(bind.RankBtn);
    engine::RectTransform* box = RectOf(bind.BoxBtn);
    engine::RectTransform* menu = bind.Menu.Get();
    // The tweens read where they start when they first advance, next frame: from the saved
    // places set just below, so every show slides in from the template's layout.
    if (rank) {
        Slide(engine::tween::AnchorPosX(*rank, kSideButtonX, kSlideTime));
    }
    if (set) {
        Slide(engine::tween::AnchorPosX(*set, kSideButtonX, kSlideTime));
    }
    if (box) {
        Slide(engine::tween::AnchorPosX(*box, kBoxButtonX, kSlideTime));
    }
    if (menu) {
        Slide(engine::tween::AnchorPosY(*menu, kMenuY, kSlideTime));
    }
    PutBack(set, _SetAnchorPos);
    PutBack(rank, _rankAnchorPos);
    PutBack(box, _boxAnchorPos);
    PutBack(menu, _menuAnchorPos);
    Deactivate(bind.BoxBtn);
    UpdateCoin();
}

void uiMainView::OnClose() {
    UIInstance::OnClose();
}

// The frame test limits how often the text is rebuilt; a countdown in whole seconds does not need
// it on every frame.
void uiMainView::OnUpdate() {
    UIInstance::OnUpdate();
    if (engine::time::Frame() % kBoxTimeFrames == 0) {
        UpdateBoxTime();
    }
}

void uiMainView::UpdateCoin() {
    GameController* game = views::Game(kEntry.className);
    if (!_uiMainsViewBind || !game || !game->UserMgr) {
        return;
    }
    views::SetText(_uiMainsViewBind->SilverCoinCount, std::to_string(game->UserMgr->Coin()));
}

// Zero and negative values give the same text, so a countdown that ran out long ago still reads as
// free.
std::string uiMainView::BoxTimeText(int secs) {
    if (secs <= 0) {
        return kFreeBoxText;
    }
    return views::ClockText(secs);
}

void uiMainView::UpdateBoxTime() {
    GameController* game = GameController::Instance();
    if (!_uiMainsViewBind || !game || !game->BoxRewardMgr) {
        return;
    }
    views::SetText(_uiMainsViewBind->BoxTime, BoxTimeText(game->BoxRewardMgr->ResidueTime()));
}

void uiMainView::OnSetBtn() {
    AudiosMgr::Instance()->PlayBtnSound("click");
    views::OpenSettings();
}

// Hides the buttons, fades the menu and starts a run on a newly created initial map. Unlike
// EndlessModel, it does not call InitClearMap or InitCellNums first.
void uiMainView::OnStartBtn() {
    if (_uiMainsViewBind) {
        Deactivate(_uiMainsViewBind->SetBtn);
        Deactivate(_uiMainsViewBind->RankBtn);
        Deactivate(_uiMainsViewBind->BoxBtn);
        Deactivate(_uiMainsViewBind->StartBtn);
    }
    Leave();
    GameController* game = views::Game(kEntry.className);
    if (!game || !game->MapsMgr) {
        return;
    }
    game->MapsMgr->CreatInitMap();
    game->GameSate(true);
    RunStats::Current().StartRun();
    uiGameView::Show();
    if (Handle* handle = Handle::instance()) {
        handle->Init();
    }
}

// Sends the menu back to its template places and starts the run at once, without waiting for the
// animation. The view hides itself when the menu panel has finished sliding.
void uiMainView::OnEndlessBtn() {
    // Slides still coming in would fight the ones going out over the same coordinates. This must
    // also precede the new slides and Leave, since it would stop those as well.
    StopSlides();
    // The menu takes no more taps until it is shown again: one tap, one run.
    GetCanvasGroup()->SetInteractable(false);
    if (_uiMainsViewBind) {
        uiMainViewBind& bind = *_uiMainsViewBind;
        if (engine::RectTransform* rank = RectOf(bind.RankBtn)) {
            Slide(engine::tween::AnchorPosX(*rank, _rankAnchorPos.x, kSlideTime));
        }
        if (engine::RectTransform* box = RectOf(bind.BoxBtn)) {
            Slide(engine::tween::AnchorPosX(*box, _boxAnchorPos.x, kSlideTime));
        }
        if (engine::RectTransform* set = RectOf(bind.SetBtn)) {
            Slide(engine::tween::AnchorPosX(*set, _SetAnchorPos.x, kSlideTime));
        }
        // The slide may end after the view is gone, so the completion checks a Ref before calling
        // OnClose.
        engine::Ref<uiMainView> self(this);
        auto close = [self] {
            if (uiMainView* view = self.Get()) {
                view->OnClose();
            }
        };
        if (engine::RectTransform* menu = bind.Menu.Get()) {
            Slide(engine::tween::AnchorPosY(*menu, _menuAnchorPos.y, kMenuSlideOutTime))
                .OnComplete(close);
        } else {
            // Without a menu panel there is no slide to wait for, so the view closes immediately.
            close();
        }
    }
    Leave();
    EndlessModel();
}

// The map is cleared and the cell numbers are reset before the initial map is created, so the new
// run does not build on the cells of the last one.
void uiMainView::EndlessModel() {
    GameController* game = views::Game(kEntry.className);
    if (!game || !game->MapsMgr) {
        return;
    }
    game->GameSate(true);
    game->MapsMgr->InitClearMap();
    game->MapsMgr->InitCellNums();
    game->MapsMgr->CreatInitMap();
    RunStats::Current().StartRun();
    uiGameView::Show();
    if (Handle* handle = Handle::instance()) {
        handle->Init();
    } else {
        engine::log::Error("uiMainView: no step control; the run cannot step");
    }
    // The map node goes back to the origin, whatever offset it carried before, so the run begins
    // from the same place each time.
    if (engine::Node* maps = game->Maps.Get()) {
        maps->SetPosition({0, 0, 0});
    }
    if (game->RoleMgr) {
        AudiosMgr::Instance()->PlayRoleSound(game->RoleMgr->CurRoleConfig(), RoleSound::StartSound);
    }
}

void uiMainView::UnOpenModelBtn() {
    TipsMgr::Instance()->ShowTip(kNotOpenTip, kTipStayTime, kTipRise);
}

void uiMainView::OnMyRoleBtn() {
    AudiosMgr::Instance()->PlayBtnSound("click");
    engine::Ref<uiMainView> self(this);
    // Coins may be spent in the shop, so the callback refreshes the count shown here. It holds a
    // Ref in case the menu is gone by then.
    views::OpenShop([self] {
        if (uiMainView* view = self.Get()) {
            view->UpdateCoin();
        }
    });
}

void uiMainView::OnBoxBtn() {
    engine::Ref<uiMainView> self(this);
    views::OpenBoxReward([self] {
        if (uiMainView* view = self.Get()) {
            view->BoxBackCall();
        }
    });
}

// Handed to the box dialog as its callback: the menu's box button disappears once a box has been
// opened.
void uiMainView::BoxBackCall() {
    if (_uiMainsViewBind) {
        Deactivate(_uiMainsViewBind->BoxBtn);
    }
}

// Clearing matters as much as stopping: Slide only appends, so finished tweens stay in the list
// until this runs.
void uiMainView::StopSlides() {
    for (engine::Ref<engine::Sequence>& slide : _slides) {
        views::Stop(slide);
    }
    _slides.clear();
}

// Start any new menu animation through this method; one played directly would escape StopSlides
// and could disturb the next show. The sequence is returned so that a caller can attach a
// completion, as OnEndlessBtn does.
engine::Sequence& uiMainView::Slide(engine::Tween tween) {
    engine::Sequence& slide = engine::tween::Play(std::move(tween));
    _slides.emplace_back(&slide);
    return slide;
}

engine::Node* uiMainView::Title() const {
    return GetNode().Find("Title");
}

// Leave and ComeBack share this list, so whatever is faded out is also what gets its alpha back. A
// node without a CanvasGroup is left out and does not fade.
std::vector<engine::CanvasGroup*> uiMainView::LeavingGroups() const {
    std::vector<engine::CanvasGroup*> groups;
    auto add = [&groups](engine::Node* node) {
        if (auto* group = node ? node->GetComponent<engine::CanvasGroup>() : nullptr) {
            groups.push_back(group);
        }
    };
    add(Title());
    if (_uiMainsViewBind) {
        const uiMainViewBind& bind = *_uiMainsViewBind;
        for (const engine::Ref<engine::Button>* button :
             {&bind.SetBtn, &bind.RankBtn, &bind.BoxBtn}) {
            add(button->Get() ? &(*button)->GetNode() : nullptr);
        }
        add(bind.Menu.Get() ? &bind.Menu->GetNode() : nullptr);
    }
    return groups;
}

// The title's target is computed from its saved place, not its current one, so calling this twice
// does not lift it twice as far. The tweens join _slides, which lets the next show stop them.
void uiMainView::Leave() {
    for (engine::CanvasGroup* group : LeavingGroups()) {
        Slide(engine::tween::Fade(*group, 0, kLeaveTime));
    }
    if (engine::Node* title = Title()) {
        Slide(engine::tween::LocalMoveY(*title, _titlePos.y + kTitleRise, kLeaveTime));
    }
}

// Undoes Leave at once, without animation. It needs the leaving tweens stopped first, or they
// would overwrite the restored alpha and position on their next step.
void uiMainView::ComeBack() {
    for (engine::CanvasGroup* group : LeavingGroups()) {
        group->SetAlpha(1);
    }
    if (engine::Node* title = Title()) {
        title->SetLocalPosition(_titlePos);
    }
}
