// UIMgr: the static manager every screen and dialog (view) is shown through. Each view class is
// registered once (RegisterUI, from the entry the class gives UIViewRegistry) with its template
// path, layer and instancing; Show loads and copies the template on first use, attaches the
// view component (a UIInstance made by name through UIViewRegistry), puts the view in front on
// its layer's root node, makes it visible and runs its show steps. A single-instance view is
// loaded once and reused: closing only hides it. Exclusive views are shown one at a time; later
// ones wait hidden in a queue.
//
// Views are keyed by their class's full name (the game's classes have no namespace), so a
// screen can be registered by name before its class is written; Show<T> is the typed front of
// Show(className).
//
// The Escape key closes the topmost dialog (CloseTopDialog): the visible view in front on the
// Dialog layer whose class names a close button (UIViewRegistry::SetCloseButton) is closed by a
// click of that button, the same path as a tap.
//
// Failures are logged with the game's messages and the request is dropped; nothing retries:
//   "UI未注册，请在RegisterUI()中注册:<class>"   GetUiInfo of an unregistered class
//   "UI未注册，请在XUI_LIST中注册:<class>"       then Show of it
//   "单例<class>正在加载中."                      a single view shown while its template loads;
//                                                a load that never delivers keeps this mark
//   "ShowUiView View Is null, layer:<layer>"
//   "ShowUIView 层级错误，使用了存在不存在的层：<layer>"   a layer without a root node
//
// Limits: main thread only; Init is called once per scene (again in tests) and clears every
// map; loads complete through the resource queue's callbacks on later frames.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/node.h"
#include "engine/object.h"
#include "ui/ui_info.h"
#include "ui/ui_instance.h"
#include "ui/ui_layer.h"
#include "ui/ui_mgr_bind.h"
#include "ui/ui_view_registry.h"

class UIMgr {
public:
    using Notify = UIInstance::Notify;

    static void Init(UIMgrBind* uiMgrBind);
    // A start-up hook the game controller calls; it does nothing.
    static void RegisterTable() {}
    // Registers every view UIViewRegistry has an entry of: the screens' module adds each view
    // class there, and the screens still to come by name and template.
    static void RegisterUI();
    template <class T>
    static void RegisterUI(const std::string& viewPath, UILayer layer, UILoadType loadType,
                           bool exclusion, bool showZoom, bool noTouch) {
        RegisterUI(UIViewRegistry::ClassName<T>(), viewPath, layer, loadType, exclusion, showZoom,
                   noTouch);
    }
    // The same by class name; the first registration of a name wins.
    static void RegisterUI(const std::string& className, const std::string& viewPath, UILayer layer,
                           UILoadType loadType, bool exclusion, bool showZoom, bool noTouch);

    // "ui/prefabs/" + viewPath.
    static std::string FormatUiPath(std::string_view viewPath);

    template <class T>
    static std::shared_ptr<UIInfo> GetUiInfo() {
        return GetUiInfo(UIViewRegistry::ClassName<T>());
    }
    static std::shared_ptr<UIInfo> GetUiInfo(const std::string& className);

    // Shows view T; `notify` (may be empty) gets the instance once it is on screen, before
    // its OnShow runs.
    template <class T>
    static void Show(std::function<void(T*)> notify = nullptr) {
        Show(UIViewRegistry::ClassName<T>(), Typed<T>(std::move(notify)));
    }
    static void Show(const std::string& className, Notify notify);

    // The single-instance path of Show; `classType` empty means `className`.
    static void ShowInstanceUi(const std::string& className, std::shared_ptr<UIInfo> uiInfo,
                               Notify notify, const std::string& classType = "");
    // The show steps of a loaded instance.
    static void AfterLoadInstance(UIInstance* inst, std::shared_ptr<UIInfo> uiInfo, Notify notify);

    // The loaded single instance of a class, or null.
    template <class T>
    static T* TryGetInstance() {
        return dynamic_cast<T*>(TryGetInstance(UIViewRegistry::ClassName<T>()));
    }
    static UIInstance* TryGetInstance(const std::string& className);

    // Puts a view on a layer's root as its last child (keeping its local placement) and makes
    // it visible.
    static void ShowUiView(UIInstance* view, UILayer layerName);
    // Moves a view to another layer's root; sibling order and visibility are left alone.
    static void ChangeInstanceLayer(UIInstance* instance, UILayer changeLayer);
    // Closes a view through the manager: the exclusive queue, then its OnClose. `notify` is
    // not called.
    static void OnCloseView(UIInstance* instance, Notify notify);
    // A view's node was destroyed: the next Show of its class loads it again.
    static void OnDestroyInManager(UIInstance* instance);

    static void ExclusionViewShow(UIInstance* view);
    static void ExclusionViewClose(UIInstance* view);

    // Refreshes every localisable text (XUI_Text) on the active nodes of the loaded views.
    static void OnChangeLanguage();

    static UIMgrBind* GetUiBind();
    static engine::Node* UiRoot();
    static int GetInstanceCount();
    static void AddInstanceCount(int count);

    // Whether a template path is marked as loading, and the exclusive queue (tests, dumps).
    static bool IsLoading(const std::string& viewPath);
    static UIInstance* CurrentExclusionView();
    static std::size_t WaitingExclusionCount();
    // Clicks the close button of the front-most visible view on the Dialog layer that names one
    // (views that name none, such as the tutorial's layer, are passed over). True when such a
    // dialog was there, whether or not its button could take the click.
    static bool CloseTopDialog();

    // Class names of the loaded single instances that are visible, sorted (run reports).
    static std::vector<std::string> VisibleViews();

private:
    template <class T>
    static Notify Typed(std::function<void(T*)> notify) {
        if (!notify) {
            return nullptr;
        }
        return [notify = std::move(notify)](UIInstance* inst) { notify(dynamic_cast<T*>(inst)); };
    }
};
