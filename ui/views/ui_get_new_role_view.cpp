/*
 * Presents one granted role by name next to the live preview texture, and closes on confirm. Show
 * stores the role id, OnShow shrinks the panel to nothing, and Init fills the controls before
 * starting the zoom. The id must therefore be set before OnShow runs.
 */
#include "ui/views/ui_get_new_role_view.h"

#include <memory>

#include "engine/log.h"
#include "game/collection/role_mgr.h"
#include "game/game_controller.h"
#include "ui/ui_mgr.h"
#include "ui/views/view_helpers.h"

void uiGetNewRoleView::Show(int id) {
    UIMgr::Show<uiGetNewRoleView>([id](uiGetNewRoleView* view) {
        if (view) {
            view->_id = id;
        }
    });
}

void uiGetNewRoleView::OnLoadFinish() {
    UIInstance::OnLoadFinish();
    _bind = views::FetchBind<uiGetNewRoleViewBind>(GetNode(), kEntry.className);
    if (!_bind) {
        return;
    }
    views::OnClick(_bind->ConfrimBtn, this, &uiGetNewRoleView::OnConfirmBtn, "ConfrimBtn");
}

void uiGetNewRoleView::OnShow() {
    UIInstance::OnShow();
    if (engine::Node* panel = _bind ? _bind->BgTile.Get() : nullptr) {
        panel->SetLocalScale({0, 0, 0});
    }
    Init();
}

void uiGetNewRoleView::OnClose() {
    UIInstance::OnClose();
}

void uiGetNewRoleView::Init() {
    GameController* game = views::Game(kEntry.className);
    if (!_bind || !game) {
        return;
    }
    std::shared_ptr<RoleConfig> role = game->RoleMgr ? game->RoleMgr->GetRole(_id) : nullptr;
    if (role) {
        views::SetText(_bind->RoleName, role->RoleName);
    } else {
        // The view is reused between openings, so the name is cleared; otherwise the previous
        // role's name would stand beside the new preview. The dialog still opens and can be
        // confirmed.
        engine::log::Error(engine::Format("uiGetNewRoleView: no role {0} to present", _id));
        views::SetText(_bind->RoleName, "");
    }
    // The texture belongs to the game controller and is handed over again on each show, so the
    // picture follows whatever texture the controller holds then.
    if (engine::RawImage* preview = _bind->RoleImage.Get()) {
        preview->SetTexture(game->renderTexture);
    }
    ShowAni();
}

void uiGetNewRoleView::ShowAni() {
    views::ZoomIn(_scale, _bind ? _bind->BgTile.Get() : nullptr, kScaleTime);
}

// The view passes itself along because the close has to wait for the zoom to end; closing here
// directly would cut the animation off.
void uiGetNewRoleView::CloseAni() {
    views::ZoomOutThenClose(*this, _scale, _bind ? _bind->BgTile.Get() : nullptr, kScaleTime);
}

void uiGetNewRoleView::OnConfirmBtn() {
    CloseAni();
}
