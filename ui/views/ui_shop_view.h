// uiShopView: the role shop, a full screen over the menu or the result screen. Every role of
// the catalogue is a card (uiRoleItem) in a scrolling grid, in table order; the current role's
// card shows the live preview and the tick mark. Two counters show the roles owned and all
// roles; the filter button (its picture "Owned" or "NoOwned") hides the roles not owned and is
// remembered under "ownKey". While the shop is open the music plays at 0.3; closing sets it
// back to 1 and plays "close". Single instance, Dialog layer.
//
// The cards are taken from the Role pool once, on the first show (named RoleItem<Id>, so
// scripts and scene dumps can name them), and set up again on every show. The opener's
// callback runs after every purchase, so the opener's coin display follows.
//
// uiShopViewBind is the bind component its template carries.
#pragma once

#include <functional>
#include <map>
#include <string_view>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/ui_controls.h"
#include "engine/ui_text.h"
#include "ui/ui_instance.h"
#include "ui/ui_view_registry.h"
#include "ui/views/ui_role_item.h"

class uiShopViewBind final : public engine::Cloneable<uiShopViewBind> {
public:
    engine::Ref<engine::Node> Content;  // the scrolling grid; its children are the cards
    engine::Ref<engine::Node> Tick;     // the one tick mark, moved between cards
    engine::Ref<engine::Text> AllRoleCount;
    engine::Ref<engine::Text> OwnRoleCount;
    engine::Ref<engine::Node> Bg;
    engine::Ref<engine::Button> CloseBtn;
    engine::Ref<engine::Scrollbar> Scrollbar;
    engine::Ref<engine::Button> OwnBtn;  // the owned-only filter

    static void Describe(engine::ComponentType<uiShopViewBind>& type) {
        type.Member("Content", &uiShopViewBind::Content)
            .Member("Tick", &uiShopViewBind::Tick)
            .Member("AllRoleCount", &uiShopViewBind::AllRoleCount)
            .Member("OwnRoleCount", &uiShopViewBind::OwnRoleCount)
            .Member("Bg", &uiShopViewBind::Bg)
            .Member("CloseBtn", &uiShopViewBind::CloseBtn)
            .Member("Scrollbar", &uiShopViewBind::Scrollbar)
            .Member("OwnBtn", &uiShopViewBind::OwnBtn);
    }
};

class uiShopView final : public UIInstance {
public:
    static constexpr ViewEntry kEntry{"uiShopView", "UIshopView.prefab", UILayer::Dialog};
    static constexpr std::string_view _ownKey = "ownKey";
    static constexpr float kShopMusicVolume = 0.3f;
    static constexpr float kScaleTime = 0.5f;
    // The grid: cards per row, and the space a card takes with its gap.
    static constexpr int kColumns = 3;
    static constexpr float kCellWidth = 216.0f;
    static constexpr float kCellHeight = 266.0f;
    static constexpr float kGridPadding = 24.0f;

    static void Show(std::function<void()> buyBackcall);
    static void Close() {}

    void OnLoadFinish() override;
    void OnShow() override;
    void OnClose() override;

    void OnCloseBtn() { OnClose(); }
    void Init();
    void SetTickPos(engine::Node& pos, int id);
    void SelectRole(int id);
    void OnOwnBtn();
    void SetUIRoleItems(bool value);
    void SetOwnBtnImage();
    bool IsShow(const uiRoleItem& uiRoleItem) const;
    // Nothing calls these two: the shop opens and closes without animation.
    void ShowAni();
    void CloseAni();

    uiShopViewBind* Bind() const { return _bind.Get(); }
    bool IsOwnFilter() const { return _isOwn; }
    // The card of role `id`, or null.
    uiRoleItem* Item(int id) const;

private:
    // Puts the cards that show in rows of kColumns and sizes the grid to hold them.
    void LayOutGrid();
    void RefreshCounts();

    engine::Ref<uiShopViewBind> _bind;
    std::map<int, engine::Ref<uiRoleItem>> _uiRoleItems;
    std::function<void()> _buyBackcall;
    bool _isOwn = false;
    bool isInit = false;
    engine::Ref<engine::Sequence> _scale;
};
