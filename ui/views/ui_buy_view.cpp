/*
 * Fills the dialog with one role's picture, name and price, and turns a press on the buy button
 * into a purchase or an advertisement watch. Show stores the role id and the callback in the view,
 * Init reads that id to fill the controls, and OnBuyBtn looks the role up again before acting.
 * Roles priced in coins or gold go through Purchase, which groups payment, ownership and box offer
 * into one store batch. The canvas group's interactable flag guards against repeated presses: it
 * goes off once a press takes effect and comes back in OnShow.
 */
#include "ui/views/ui_buy_view.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/store.h"
#include "game/collection/box_reward_mgr.h"
#include "game/collection/role_mgr.h"
#include "game/collection/shop_mgr.h"
#include "game/game_controller.h"
#include "game/reward_type.h"
#include "game/user_mgr.h"
#include "ui/ui_mgr.h"
#include "ui/ui_utility.h"
#include "ui/views/view_helpers.h"

namespace {

constexpr const char* kWatchAd = "观看广告";
constexpr const char* kReplaceRole = "替换角色";

// Serves the log line in OnBuyBtn only. Advertisement roles have left that method before the call,
// so everything that is not gold can read as coin.
std::string CurrencyName(int currencyType) {
    return currencyType == static_cast<int>(RewardType::gold) ? "gold" : "coin";
}

}  // namespace

// The id has to be in place before OnShow, because Init looks the role up by it. The node is held
// through a Ref rather than a raw pointer while the view is being loaded.
void uiBuyView::Show(int id, engine::Node* transform, std::function<void()> action) {
    engine::Ref<engine::Node> tick(transform);
    UIMgr::Show<uiBuyView>([id, tick, action = std::move(action)](uiBuyView* view) {
        if (view) {
            view->_id = id;
            view->_buyBackCall = action;
            view->_tick = tick;
        }
    });
}

void uiBuyView::OnLoadFinish() {
    UIInstance::OnLoadFinish();
    _bind = views::FetchBind<uiBuyViewBind>(GetNode(), kEntry.className);
    if (!_bind) {
        return;
    }
    views::OnClick(_bind->CloseBtn, this, &uiBuyView::OnCloseBtn, "CloseBtn");
    views::OnClick(_bind->BuyBtn, this, &uiBuyView::OnBuyBtn, "BuyBtn");
}

void uiBuyView::OnShow() {
    UIInstance::OnShow();
    // The last press switched taps off; this opening offers the purchase again.
    GetCanvasGroup()->SetInteractable(true);
    Init();
    // Scale 0 is set before the zoom starts, so the panel does not appear at full size first.
    if (engine::Node* panel = Panel()) {
        panel->SetLocalScale({0, 0, 0});
    }
    ShowAni();
}

void uiBuyView::OnClose() {
    UIInstance::OnClose();
}

void uiBuyView::Init() {
    GameController* game = views::Game(kEntry.className);
    std::shared_ptr<RoleConfig> role =
        game && game->RoleMgr ? game->RoleMgr->GetRole(_id) : nullptr;
    if (!_bind || !role) {
        engine::log::Error(engine::Format("uiBuyView: no role {0} to offer", _id));
        return;
    }
    views::SetText(_bind->RoleName, role->RoleName);
    UIUtility::SetSprite(_bind->RoleImage.Get(), EImagePath::Role, role->SpriteName, false);
    UIUtility::SetSprite(_bind->CurrencyImage.Get(), EImagePath::icon,
                         UIUtility::GetCurrencySprite(role->CurrencyType), false);
    views::SetText(_bind->CurrencyCount, views::RolePriceText(*role));
}

engine::Node* uiBuyView::Panel() const {
    engine::UiImage* bg = _bind ? _bind->Bg.Get() : nullptr;
    return bg ? &bg->GetNode() : nullptr;
}

void uiBuyView::ShowAni() {
    views::ZoomIn(_scale, Panel(), kScaleTime);
}

void uiBuyView::CloseAni() {
    views::ZoomOutThenClose(*this, _scale, Panel(), kScaleTime);
}

void uiBuyView::OnCloseBtn() {
    CloseAni();
}

void uiBuyView::OnBuyBtn() {
    GameController* game = views::Game(kEntry.className);
    if (!game || !game->RoleMgr || !game->UserMgr || !game->ShopMgr) {
        return;
    }
    // The role is fetched anew instead of being kept from Init, so the price charged is the one
    // the role table holds at the moment of the press.
    std::shared_ptr<RoleConfig> role = game->RoleMgr->GetRole(_id);
    if (!role) {
        engine::log::Error(engine::Format("uiBuyView: no role {0} to buy", _id));
        return;
    }
    // The callback may open this dialog again: keep this opening's own.
    std::function<void()> backCall = _buyBackCall;
    if (role->CurrencyType == static_cast<int>(RewardType::Ad)) {
        engine::log::Info(kWatchAd);
        GetCanvasGroup()->SetInteractable(false);
        // The result decides only whether the character is dressed again and the preview camera
        // switched on. The callback and the close follow either way.
        if (game->ShopMgr->TryBuyAdRole(_id)) {
            game->RoleMgr->InitRoleSprite();
            game->SetPreviewCamera(true);
        }
        if (backCall) {
            backCall();
        }
        OnClose();
        return;
    }
    engine::log::Info(CurrencyName(role->CurrencyType));
    // False covers both a refused payment and a batch that was not stored. In both cases the
    // dialog stays open and the callback is not run.
    if (!Purchase(*role)) {
        return;
    }
    game->RoleMgr->InitRoleSprite();
    game->SetPreviewCamera(true);
    OnClose();
    if (backCall) {
        backCall();
    }
}

bool uiBuyView::Purchase(const RoleConfig& role) {
    GameController& game = *GameController::Instance();
    // A purchase the store does not keep is undone in memory as well, so the player holds what
    // the next start reads: the price unpaid, the role not owned, its box still on offer.
    const UserMgr userBefore = *game.UserMgr;
    const RoleMgr rolesBefore = *game.RoleMgr;
    std::optional<BoxRewardMgr> boxBefore;
    if (game.BoxRewardMgr) {
        boxBefore = *game.BoxRewardMgr;
    }
    // What is paid and what is bought reach the store together, with the offer of the box.
    engine::Store::Batch purchase(engine::Store::Current());
    // Paying comes first: on a refusal the method leaves before the role is touched and with taps
    // still on, so the player can press again.
    if (!game.UserMgr->OnTryCostCurrency(role.CurrencyCount,
                                         static_cast<RewardType>(role.CurrencyType))) {
        return false;
    }
    GetCanvasGroup()->SetInteractable(false);
    engine::log::Info(kReplaceRole + role.SpriteName);
    game.RoleMgr->AddRole(_id);
    game.RoleMgr->SaveOwnedRoles();
    if (game.BoxRewardMgr) {
        game.BoxRewardMgr->SaveInfo();  // the role's box has left the offer with it
    }
    // Assigning the copies back restores the same objects in place, so pointers held to the
    // managers stay valid. Taps are switched on again because the purchase can be retried.
    if (!purchase.Commit()) {
        *game.UserMgr = userBefore;
        *game.RoleMgr = rolesBefore;
        if (boxBefore) {
            *game.BoxRewardMgr = *boxBefore;
        }
        GetCanvasGroup()->SetInteractable(true);
        engine::log::Error(engine::Format(
            "uiBuyView: the purchase of role {0} was not stored; it is undone", _id));
        return false;
    }
    return true;
}
