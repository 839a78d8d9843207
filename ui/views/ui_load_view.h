// uiLoadView: the start screen, the first view of the game. It shows the title and a single
// start button, waits for nothing but the press, and on it shows the main menu and hides
// itself. Loaded and shown once at start-up (single instance, Main layer).
//
// uiLoadViewBind is the bind component its template carries: the start button.
#pragma once

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/ui_controls.h"
#include "ui/ui_instance.h"
#include "ui/ui_view_registry.h"

class uiLoadViewBind final : public engine::Cloneable<uiLoadViewBind> {
public:
    engine::Ref<engine::Button> StartBtn;

    // The template fields (a copy of the template points them at its own controls).
    static void Describe(engine::ComponentType<uiLoadViewBind>& type) {
        type.Member("StartBtn", &uiLoadViewBind::StartBtn);
    }
};

class uiLoadView final : public UIInstance {
public:
    static constexpr ViewEntry kEntry{"uiLoadView", "UILoadView.prefab", UILayer::Main};

    static void Show();
    static void Close() {}

    void OnLoadFinish() override;
    // The main menu, then this screen hides.
    void OnStartBtn();

    uiLoadViewBind* Bind() const { return _bind.Get(); }

private:
    engine::Ref<uiLoadViewBind> _bind;
};
