// uiGetNewRoleView: presents the role the reward box has just granted: its name, the live
// preview of the character wearing it, and a confirm button that closes the dialog. The box
// dialog makes the role current and dresses the preview before it opens this one, so the
// preview shows the new role. Single instance, Dialog layer.
//
// The panel zooms in from nothing on every show (the first one too) and out before the dialog
// hides. A role id the role table lacks is logged and shows no name.
//
// uiGetNewRoleViewBind is the bind component its template carries.
#pragma once

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_controls.h"
#include "engine/ui_text.h"
#include "ui/ui_instance.h"
#include "ui/ui_view_registry.h"

class uiGetNewRoleViewBind final : public engine::Cloneable<uiGetNewRoleViewBind> {
public:
    engine::Ref<engine::Node> BgTile;  // the panel that zooms in and out
    engine::Ref<engine::Button> ConfrimBtn;
    engine::Ref<engine::RawImage> RoleImage;  // the live preview
    engine::Ref<engine::Text> RoleName;

    static void Describe(engine::ComponentType<uiGetNewRoleViewBind>& type) {
        type.Member("BgTile", &uiGetNewRoleViewBind::BgTile)
            .Member("ConfrimBtn", &uiGetNewRoleViewBind::ConfrimBtn)
            .Member("RoleImage", &uiGetNewRoleViewBind::RoleImage)
            .Member("RoleName", &uiGetNewRoleViewBind::RoleName);
    }
};

class uiGetNewRoleView final : public UIInstance {
public:
    static constexpr ViewEntry kEntry{"uiGetNewRoleView", "UIGetNewRoleView.prefab",
                                      UILayer::Dialog};
    static constexpr float kScaleTime = 0.5f;

    // Shows the dialog for role `id`.
    static void Show(int id);
    static void Close() {}

    void OnLoadFinish() override;
    void OnShow() override;
    void OnClose() override;

    void Init();
    void ShowAni();
    void CloseAni();
    void OnConfirmBtn();

    int RoleId() const { return _id; }
    uiGetNewRoleViewBind* Bind() const { return _bind.Get(); }

private:
    engine::Ref<uiGetNewRoleViewBind> _bind;
    int _id = 0;
    engine::Ref<engine::Sequence> _scale;
};
