#include "ui/views/ui_box_rewar_view.h"

#include <memory>
#include <utility>

#include "engine/log.h"
#include "engine/store.h"
#include "engine/time.h"
#include "game/collection/box_reward_mgr.h"
#include "game/collection/role_mgr.h"
#include "game/game_controller.h"
#include "ui/ui_mgr.h"
#include "ui/views/ui_get_new_role_view.h"
#include "ui/views/view_helpers.h"

void uiBoxRewarView::Show(std::function<void()> boxShowCall) {
    UIMgr::Show<uiBoxRewarView>([boxShowCall = std::move(boxShowCall)](uiBoxRewarView* view) {
        if (view) {
            view->_boxShowCall = boxShowCall;
        }
    });
}

void uiBoxRewarView::OnLoadFinish() {
    UIInstance::OnLoadFinish();
    _bind = views::FetchBind<uiBoxRewarViewBind>(GetNode(), kEntry.className);
    if (!_bind) {
        return;
    }
    views::OnClick(_bind->CloseBtn, this, &uiBoxRewarView::OnCloseBtn, "CloseBtn");
    views::OnClick(_bind->RewardBtn, this, &uiBoxRewarView::OnRewardBox, "RewardBtn");
}

void uiBoxRewarView::OnShow() {
    UIInstance::OnShow();
    // The text may be up to four frames old (or the template's, at the first show).
    UpdateBoxTime();
    if (engine::Node* bg = _bind ? _bind->Bg.Get() : nullptr) {
        bg->SetLocalScale({0, 0, 0});
    }
    ShowAni();
    SupimageAni();
}

void uiBoxRewarView::OnUpdate() {
    UIInstance::OnUpdate();
    if (engine::time::Frame() % kBoxTimeFrames == 0) {
        UpdateBoxTime();
    }
}

void uiBoxRewarView::OnClose() {
    UIInstance::OnClose();
}

std::string uiBoxRewarView::BoxTimeText(int secs) {
    if (secs <= 0) {
        return kFreeText;
    }
    return views::ClockText(secs) + kCountdownSuffix;
}

void uiBoxRewarView::UpdateBoxTime() {
    GameController* game = GameController::Instance();
    if (!_bind || !game || !game->BoxRewardMgr) {
        return;
    }
    views::SetText(_bind->Time, BoxTimeText(game->BoxRewardMgr->ResidueTime()));
}

void uiBoxRewarView::ShowAni() {
    views::ZoomIn(_scale, _bind ? _bind->Bg.Get() : nullptr, kScaleTime);
}

void uiBoxRewarView::SupimageAni() {
    // One pulse at a time: a show while one runs starts it over instead of adding another.
    views::Stop(_pulse);
    engine::UiImage* image = _bind ? _bind->SupImage.Get() : nullptr;
    if (!image) {
        return;
    }
    engine::Node& node = image->GetNode();
    engine::Ref<uiBoxRewarView> self(this);
    engine::Sequence& pulse = engine::tween::NewSequence();
    pulse.Append(engine::tween::Scale(node, engine::Vec3::One() * kPulseScale, kPulseHalf))
        .Insert(kPulseHalf, engine::tween::Scale(node, engine::Vec3::One(), kPulseHalf))
        .OnComplete([self] {
            if (uiBoxRewarView* view = self.Get()) {
                view->SupimageAni();
            }
        });
    _pulse = &pulse;
}

void uiBoxRewarView::CloseAni() {
    views::ZoomOutThenClose(*this, _scale, _bind ? _bind->Bg.Get() : nullptr, kScaleTime);
}

void uiBoxRewarView::OnCloseBtn() {
    CloseAni();
}

int uiBoxRewarView::DrawRole() {
    GameController& game = *GameController::Instance();
    const int boxId = game.BoxRewardMgr->RandomBoxId();
    engine::log::Info(std::to_string(boxId));
    std::shared_ptr<BoxRewardConfig> box = game.BoxRewardMgr->GetBoxCofigById(boxId);
    if (!box) {
        // RandomBoxId has said so when the offer is empty.
        if (boxId != 0) {
            engine::log::Warning(engine::Format(
                "uiBoxRewarView: box {0} is not in the box table; nothing is granted", boxId));
        }
        return 0;
    }
    if (!game.RoleMgr->GetRole(box->RoleId)) {
        engine::log::Error(engine::Format(
            "uiBoxRewarView: box {0} grants role {1}, which the role table lacks; nothing is "
            "granted",
            boxId, box->RoleId));
        return 0;
    }
    return box->RoleId;
}

void uiBoxRewarView::OnRewardBox() {
    GameController* game = views::Game(kEntry.className);
    if (!game || !game->BoxRewardMgr || !game->RoleMgr) {
        return;
    }
    if (game->BoxRewardMgr->ResidueTime() > 0) {
        return;
    }
    const int roleId = DrawRole();
    if (roleId == 0) {
        return;
    }
    RoleMgr& roles = *game->RoleMgr;
    // An opening the store does not keep is undone in memory as well: the role not owned, the
    // box still on offer and still free (its countdown is read from the store).
    const RoleMgr rolesBefore = roles;
    const BoxRewardMgr boxBefore = *game->BoxRewardMgr;
    {
        // The countdown and what it paid for reach the store together.
        engine::Store::Batch opening(engine::Store::Current());
        roles.AddRole(roleId);
        game->BoxRewardMgr->SaveBoxTime();
        roles.SaveOwnedRoles();
        game->BoxRewardMgr->SaveInfo();
        if (!opening.Commit()) {
            roles = rolesBefore;
            *game->BoxRewardMgr = boxBefore;
            engine::log::Error(engine::Format(
                "uiBoxRewarView: the opening that granted role {0} was not stored; it is undone",
                roleId));
            return;
        }
    }
    roles.SetCurRoleConfig(roles.GetRole(roleId));
    roles.InitRoleSprite();
    game->SetPreviewCamera(true);
    // The callback may open this dialog again: keep this opening's own.
    std::function<void()> boxShowCall = _boxShowCall;
    if (boxShowCall) {
        boxShowCall();
    }
    uiGetNewRoleView::Show(roleId);
    CloseAni();
}
