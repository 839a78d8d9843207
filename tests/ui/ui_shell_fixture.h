// Shared set-up of the UI shell tests: the resource fixture (a headless engine and fixture
// bundles written the way the packer writes them), the UI components registered, a UI root with
// its five layer canvases, the UI manager initialised on it, and recording views whose every
// operation is written into one journal.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "resources/bundle_fixture.h"
#include "ui/ui_components.h"
#include "ui/ui_instance.h"
#include "ui/ui_mgr.h"
#include "ui/ui_mgr_bind.h"
#include "ui/ui_view_registry.h"

namespace ui_test {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Writes each operation as "<class>.<operation>"; OnUpdate only counts.
template <class Self>
class RecordingViewBase : public UIInstance {
public:
    void OnLoadFinish() override {
        UIInstance::OnLoadFinish();
        infoSetAtLoadFinish = UiInfo != nullptr;
        Note("OnLoadFinish");
    }
    void OnShow() override {
        UIInstance::OnShow();
        Note("OnShow");
    }
    void Destroy() override {
        UIInstance::Destroy();
        Note("Destroy");
    }
    void OnUpdate() override {
        UIInstance::OnUpdate();
        ++updates;
    }
    void OnClose() override {
        UIInstance::OnClose();
        Note("OnClose");
    }
    void Enable() override {
        UIInstance::Enable();
        Note(UiInfo ? "Enable" : "Enable(no info)");
    }
    void Disable() override {
        UIInstance::Disable();
        Note("Disable");
    }

    int updates = 0;
    bool infoSetAtLoadFinish = false;

private:
    void Note(const char* what) { Journal().push_back(TypeName() + "." + what); }
};

class RecordingView : public RecordingViewBase<RecordingView> {};
class OtherView : public RecordingViewBase<OtherView> {};
class ThirdView : public RecordingViewBase<ThirdView> {};

// A template of a view: a full-screen rect with one text below it.
inline std::string ViewTemplate(const std::string& name) {
    return R"({"name": ")" + name +
           R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "children": [{"name": "Label", "components": [{"type": "Text", "text": "hello"},
                                                       {"type": "XUI_Text",
                                                        "needLocalization": true}]}]})";
}

class UiShellFixture : public testing_support::ResourcesFixture {
protected:
    UiShellFixture() {
        RegisterUiComponents(engine::ComponentRegistry::Global());
        UIViewRegistry::Add<RecordingView>();
        UIViewRegistry::Add<OtherView>();
        UIViewRegistry::Add<ThirdView>();
        Journal().clear();
    }
    ~UiShellFixture() override {
        UIViewRegistry::Remove("RecordingView");
        UIViewRegistry::Remove("OtherView");
        UIViewRegistry::Remove("ThirdView");
    }

    // Writes the fixture bundles (`assets` plus the view templates ui/prefabs/A.prefab,
    // B.prefab and C.prefab), starts the resource layer and the UI manager.
    void StartShell(std::vector<testing_support::FixtureAsset> assets = {}) {
        for (const char* name : {"A", "B", "C"}) {
            assets.push_back(
                {std::string("ui/prefabs/") + name + ".prefab", "template", ViewTemplate(name)});
        }
        WriteBundles(assets);
        std::string list;
        for (const auto& asset : assets) {
            const std::string bundle = PathUtility::GetAbName(asset.path);
            if (list.find(bundle + "\n") == std::string::npos) {
                list += bundle + "\n";
            }
        }
        WriteBundleList(list);
        StartUp();
        bind = UIMgrBind::CreateUiRoot();
        UIMgr::Init(bind);
    }

    engine::Node* LayerRoot(UILayer layer) { return bind->GetLayerRoot(layer); }

    UIMgrBind* bind = nullptr;
};

}  // namespace ui_test
