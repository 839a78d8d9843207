// uiBuyView: the buy dialog a shop card opens for a role not owned. It shows the role's
// picture, name, price and currency icon; its buy button pays the price through the player's
// coins or gold and adds the role, or, for a role unlocked by advertisements, counts one watch.
// The card that opened it is told afterwards (its callback). Single instance, Dialog layer.
//
// A purchase is stored whole: the money taken and the role added reach the save store in one
// batch, so a crash between them can neither keep the payment and lose the role nor the
// reverse. Too little money: the tip the currency manager shows ("金币不足" or "元宝不足"), the
// dialog stays, nothing changes. Once a press has done its work the dialog takes no more taps
// until its next show, so two quick presses charge once.
//
// The panel zooms in from nothing on every show (it starts at scale 0 in the template too);
// the close button zooms it out before the dialog hides; a purchase or a watch hides the
// dialog at once.
//
// uiBuyViewBind is the bind component its template carries.
#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_controls.h"
#include "engine/ui_text.h"
#include "game/collection/role_config.h"
#include "ui/ui_instance.h"
#include "ui/ui_view_registry.h"

class uiBuyViewBind final : public engine::Cloneable<uiBuyViewBind> {
public:
    engine::Ref<engine::UiImage> Bg;  // its node is the panel that zooms in and out
    engine::Ref<engine::Button> CloseBtn;
    engine::Ref<engine::Button> BuyBtn;
    engine::Ref<engine::Text> CurrencyCount;
    engine::Ref<engine::UiImage> CurrencyImage;
    engine::Ref<engine::UiImage> RoleImage;
    engine::Ref<engine::Text> RoleName;

    static void Describe(engine::ComponentType<uiBuyViewBind>& type) {
        type.Member("Bg", &uiBuyViewBind::Bg)
            .Member("CloseBtn", &uiBuyViewBind::CloseBtn)
            .Member("BuyBtn", &uiBuyViewBind::BuyBtn)
            .Member("CurrencyCount", &uiBuyViewBind::CurrencyCount)
            .Member("CurrencyImage", &uiBuyViewBind::CurrencyImage)
            .Member("RoleImage", &uiBuyViewBind::RoleImage)
            .Member("RoleName", &uiBuyViewBind::RoleName);
    }
};

class uiBuyView final : public UIInstance {
public:
    static constexpr ViewEntry kEntry{"uiBuyView", "UIBuyView.prefab", UILayer::Dialog};
    static constexpr float kScaleTime = 0.5f;

    // Opens the dialog for role `id`; `action` runs after the buy button has done its work.
    static void Show(int id, engine::Node* transform, std::function<void()> action);
    static void Close() {}

    void OnLoadFinish() override;
    void OnShow() override;
    void OnClose() override;

    void Init();
    void ShowAni();
    void CloseAni();
    void OnCloseBtn();
    void OnBuyBtn();

    int RoleId() const { return _id; }
    uiBuyViewBind* Bind() const { return _bind.Get(); }

private:
    engine::Node* Panel() const;
    // What the buy button does for a role of coins or gold; false when it changed nothing.
    bool Purchase(const RoleConfig& role);

    engine::Ref<uiBuyViewBind> _bind;
    int _id = 0;
    std::function<void()> _buyBackCall;
    engine::Ref<engine::Node> _tick;
    engine::Ref<engine::Sequence> _scale;
};
