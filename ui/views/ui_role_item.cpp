/*
 * Draws one shop card and reacts to its tap. Init ties the card to a role and picks one of three
 * looks: current, owned or not owned. A tap on an owned role calls back into the shop, which
 * redraws the other cards, and then makes the role current. A tap on one not owned opens the buy
 * dialog, whose callback ends in BuyBackCall. Ownership is cached in _isOwn for taps, while
 * redraws through ClsoeRawImage ask the role manager again.
 */
#include "ui/views/ui_role_item.h"

#include <utility>

#include "engine/log.h"
#include "game/collection/audios_mgr.h"
#include "game/collection/role_mgr.h"
#include "game/collection/shop_mgr.h"
#include "game/game_controller.h"
#include "game/reward_type.h"
#include "ui/tips_mgr.h"
#include "ui/ui_utility.h"
#include "ui/views/ui_buy_view.h"
#include "ui/views/view_helpers.h"

namespace {

constexpr const char* kWho = "uiRoleItem";
// White leaves a picture's own colours unchanged, so only alpha differs between the two: 1 shows
// it, 0 hides it while its node stays active.
constexpr engine::Color kShown{1, 1, 1, 1};
constexpr engine::Color kHidden{1, 1, 1, 0};
// Advertisement roles are unlocked in the buy dialog only; the shop's card says so.
constexpr const char* kNotOpen = "暂未开放";
constexpr float kTipStay = 2.0f;
constexpr float kTipRise = 250.0f;

RoleMgr* Roles() {
    GameController* game = views::Game(kWho);
    return game ? game->RoleMgr.get() : nullptr;
}

// The node of a bound control, or null.
template <class T>
engine::Node* NodeOf(const engine::Ref<T>& control) {
    T* found = control.Get();
    return found ? &found->GetNode() : nullptr;
}

bool IsAdRole(const RoleConfig& role) {
    return role.CurrencyType == static_cast<int>(RewardType::Ad);
}

}  // namespace

void uiRoleItem::Init(int id, engine::Node* tick, SelectCall uiShopViewCall, bool isShow,
                      TickCall action) {
    _tick = tick;
    _uiShopViewCall = std::move(uiShopViewCall);
    _isShow = isShow;
    _buyBackCall = std::move(action);
    _bind = GetNode().GetComponent<uiRoleItemBind>();
    Id = id;
    RoleMgr* roles = Roles();
    RoleConfig = roles ? roles->GetRole(id) : nullptr;
    // Later taps go by this copy, so it has to be refreshed whenever ownership changes: here on
    // each show, and in BuyBackCall after a purchase.
    _isOwn = roles && roles->IsOwnRole(id);
    if (!_bind || !RoleConfig) {
        engine::log::Error(engine::Format("uiRoleItem: role {0} has no {1}; its card stays blank",
                                          id, _bind ? "record" : "uiRoleItemBind"));
        return;
    }
    SetRoleItem(_isOwn);
    if (engine::Button* button = _bind->Btn.Get()) {
        // The shop calls Init on the same card at every show. Without this, a card shown three
        // times would run OnButn three times for one tap.
        button->RemoveAllListeners();
        engine::Ref<uiRoleItem> self(this);
        button->AddListener([self] {
            if (uiRoleItem* item = self.Get()) {
                item->OnButn();
            }
        });
    }
    // With the filter off every card that gets here is active; with it on, only an owned one is.
    // The shop lays out its grid afterwards and skips inactive cards.
    GetNode().SetActive(!isShow || _isOwn);
}

void uiRoleItem::SetRoleItem(bool value) {
    RoleMgr* roles = Roles();
    if (!_bind || !RoleConfig || !roles) {
        return;
    }
    // The sprite is set even for the current role, whose picture is hidden, because ClsoeRawImage
    // later brings the picture back by colour alone.
    UIUtility::SetSprite(_bind->RoleImage.Get(), EImagePath::Role, RoleConfig->SpriteName, false);
    if (roles->IsCurRoleCongfig(*RoleConfig)) {
        SetCurCongfig();
        return;
    }
    ShowPicture(true);
    ShowOwnership(value);
}

void uiRoleItem::SetCurCongfig() {
    PlaceTick(true);
    ShowRawImage();
    if (_bind) {
        views::SetText(_bind->RoleName, RoleConfig ? RoleConfig->RoleName : std::string());
        UIUtility::Setactive(NodeOf(_bind->RoleName), false);
        UIUtility::Setactive(NodeOf(_bind->CurrencyImage), false);
    }
}

// Switches the card to the live preview and refreshes both the preview character and the one in
// the run. ReplaceRole is given a node but no role, so the choice of role rests with the role
// manager, not with this card.
void uiRoleItem::ShowRawImage() {
    GameController* game = views::Game(kWho);
    if (!_bind || !game) {
        return;
    }
    if (engine::RawImage* preview = _bind->RoleRawImage.Get()) {
        preview->SetTexture(game->renderTexture);
    }
    ShowPicture(false);
    if (game->RoleMgr) {
        if (engine::Node* show = game->PlayerShow.Get()) {
            game->RoleMgr->ReplaceRole(*show);
        }
        if (engine::Node* player = game->Player.Get()) {
            game->RoleMgr->ReplaceRole(*player);
        }
    }
    game->SetPreviewCamera(true);
}

void uiRoleItem::ClsoeRawImage() {
    ShowPicture(true);
    RoleMgr* roles = Roles();
    // Asks the role manager instead of _isOwn, so the look follows ownership as it stands when the
    // shop redraws its cards.
    const bool owned = roles && roles->IsOwnRole(Id);
    ShowOwnership(owned);
    if (owned && RoleConfig) {
        engine::log::Info(RoleConfig->RoleName);
    }
}

// Reached through the shop's SelectRole. OnButn has by then made the tick a child of this card, so
// here it is only placed again, without a change of parent.
void uiRoleItem::SelectedRole() {
    PlaceTick(false);
    ShowRawImage();
    if (_bind) {
        UIUtility::Setactive(NodeOf(_bind->RoleName), false);
    }
}

void uiRoleItem::OnButn() {
    if (!RoleConfig) {
        return;
    }
    if (!_isOwn) {
        if (IsAdRole(*RoleConfig)) {
            TipsMgr::Instance()->ShowTip(kNotOpen, kTipStay, kTipRise);
            return;
        }
        engine::Ref<uiRoleItem> self(this);
        // The dialog may outlast the card, so the callback holds a handle and does nothing once
        // the card is gone.
        uiBuyView::Show(Id, _bind ? _bind->TickPos.Get() : nullptr, [self] {
            if (uiRoleItem* item = self.Get()) {
                item->BuyBackCall();
            }
        });
        return;
    }
    // The tick moves before the shop is called, because SelectedRole places it again but leaves
    // its parent alone.
    PlaceTick(true);
    if (_uiShopViewCall) {
        _uiShopViewCall(Id);
    }
    GameController* game = views::Game(kWho);
    if (!game || !game->RoleMgr) {
        return;
    }
    // The shop callback above has already run ReplaceRole through ShowRawImage, but before this
    // role was current. Both characters are therefore replaced again below.
    game->RoleMgr->SetCurRoleConfig(RoleConfig);
    // Off and on again around the change, so the preview draws the new role at once.
    game->SetPreviewCamera(false);
    if (engine::Node* player = game->Player.Get()) {
        game->RoleMgr->ReplaceRole(*player);
    }
    if (engine::Node* show = game->PlayerShow.Get()) {
        game->RoleMgr->ReplaceRole(*show);
    }
    game->SetPreviewCamera(true);
    AudiosMgr::Instance()->PlayRoleSound(RoleConfig, RoleSound::StartSound);
}

// Finishes a purchase on the card: the shop moves the tick and redraws its cards, then this role
// becomes current. It sets only the card's own ownership flag and does not record the purchase
// with the role manager.
void uiRoleItem::BuyBackCall() {
    RoleMgr* roles = Roles();
    if (!RoleConfig || !roles || !_bind) {
        return;
    }
    // An advertisement role can come back from the dialog still locked. Only its progress text
    // changes then, for example from "1/3" to "2/3", and the tick and the current role stay as
    // they were.
    if (IsAdRole(*RoleConfig) && !roles->IsOwnRole(Id)) {
        views::SetText(_bind->CurrencyCount, PriceText());
        return;
    }
    if (_buyBackCall && _bind->TickPos) {
        _buyBackCall(*_bind->TickPos, Id);
    }
    // The shop callback is skipped when it is empty or TickPos is missing, so the card sets its
    // own look here in either case.
    ShowPicture(false);
    UIUtility::Setactive(_bind->Mask.Get(), false);
    views::SetText(_bind->RoleName, RoleConfig->RoleName);
    UIUtility::Setactive(NodeOf(_bind->RoleName), false);
    UIUtility::Setactive(NodeOf(_bind->CurrencyImage), false);
    _isOwn = true;
    roles->SetCurRoleConfig(RoleConfig);
    roles->InitRoleSprite();
    if (GameController* game = GameController::Instance()) {
        game->SetPreviewCamera(true);
    }
    AudiosMgr::Instance()->PlayRoleSound(RoleConfig, RoleSound::StartSound);
}

std::string uiRoleItem::PriceText() const {
    if (!RoleConfig) {
        return {};
    }
    return views::RolePriceText(*RoleConfig);
}

// The two images sit in the same place, so their alphas are always set as a pair: one at 1, the
// other at 0.
void uiRoleItem::ShowPicture(bool still) {
    if (!_bind) {
        return;
    }
    if (engine::UiImage* picture = _bind->RoleImage.Get()) {
        picture->SetColor(still ? kShown : kHidden);
    }
    if (engine::RawImage* preview = _bind->RoleRawImage.Get()) {
        preview->SetColor(still ? kHidden : kShown);
    }
}

void uiRoleItem::ShowOwnership(bool owned) {
    if (!_bind || !RoleConfig) {
        return;
    }
    UIUtility::Setactive(_bind->Mask.Get(), !owned);
    UIUtility::Setactive(NodeOf(_bind->RoleName), owned);
    // The price text is a child of this icon, so switching the icon off hides the price too.
    UIUtility::Setactive(NodeOf(_bind->CurrencyImage), !owned);
    if (owned) {
        views::SetText(_bind->RoleName, RoleConfig->RoleName);
        return;
    }
    UIUtility::SetSprite(_bind->CurrencyImage.Get(), EImagePath::icon,
                         UIUtility::GetCurrencySprite(RoleConfig->CurrencyType), false);
    UIUtility::Setactive(NodeOf(_bind->CurrencyCount), true);
    views::SetText(_bind->CurrencyCount, PriceText());
}

void uiRoleItem::PlaceTick(bool reparent) {
    engine::Node* tick = _tick.Get();
    engine::Node* pos = _bind ? _bind->TickPos.Get() : nullptr;
    if (!tick || !pos) {
        return;
    }
    UIUtility::Setactive(tick, true);
    // As a child of the card's tick position, the tick moves along when the grid scrolls. Its
    // scale is reset because a change of parent can alter it.
    if (reparent) {
        tick->SetParent(pos, true);
        tick->SetLocalScale(engine::Vec3::One());
    }
    tick->SetPosition(pos->Position());
}
