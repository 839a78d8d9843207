// uiRoleItem: one card of the shop's grid, on a pooled copy of the role item template (its
// controls are named by uiRoleItemBind). A card shows its role's still picture and either the
// role's name (owned) or its price with the currency icon under a dim mask (not owned); the
// current role's card shows the live preview of the character instead of the picture and
// carries the shop's one tick mark. Tapping an owned role makes it current; tapping one not
// owned opens the buy dialog, except for an advertisement role, which only says "暂未开放".
//
// The shop made the card and hands it, at every show, the tick mark and two callbacks of its
// own (select a role; move the tick after a purchase). The card reaches the role manager, the
// shop manager and the preview through the game controller at each call.
//
// Limits: main thread only; the callbacks hold handles, never the shop itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "game/collection/role_config.h"
#include "ui/views/ui_role_item_bind.h"

class uiRoleItem final : public engine::Cloneable<uiRoleItem> {
public:
    // The shop's SelectRole (by role id) and SetTickPos (tick position, role id).
    using SelectCall = std::function<void(int id)>;
    using TickCall = std::function<void(engine::Node& pos, int id)>;

    std::string TypeName() const override { return "uiRoleItem"; }

    // Binds the card to role `id` and shows it as the role stands now; `isShow` is the shop's
    // owned-only filter, which hides a card whose role is not owned.
    void Init(int id, engine::Node* tick, SelectCall uiShopViewCall, bool isShow, TickCall action);

    void SetRoleItem(bool value);
    void SetCurCongfig();
    void ShowRawImage();
    void ClsoeRawImage();
    void SelectedRole();
    void NoSelectedRole() { ClsoeRawImage(); }
    // The card was tapped.
    void OnButn();
    // The buy dialog has done its work for this card's role.
    void BuyBackCall();

    // The price line: "watched/needed" for an advertisement role, else the price.
    std::string PriceText() const;
    uiRoleItemBind* Bind() const { return _bind.Get(); }
    bool IsOwn() const { return _isOwn; }

    std::shared_ptr<::RoleConfig> RoleConfig;
    int Id = 0;

private:
    // The still picture (true) or the live preview (false) in the picture's place.
    void ShowPicture(bool still);
    // The name of an owned role, or the mask, icon and price of one not owned.
    void ShowOwnership(bool owned);
    void PlaceTick(bool reparent);

    engine::Ref<uiRoleItemBind> _bind;
    bool _isOwn = false;
    engine::Ref<engine::Node> _tick;
    TickCall _buyBackCall;
    SelectCall _uiShopViewCall;
    bool _isShow = false;
};
