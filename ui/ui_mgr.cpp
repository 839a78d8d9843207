/*
 * Takes a view from a class name to its place on a layer and back off it, keeping the bookkeeping
 * in one UIMgrState reached through the current engine services. Show looks up the registration
 * record, then reuses a stored instance or gives LoadUi a callback; both ways set the record,
 * place the view, and run notify and then OnShow. Single views are also stored by name and can
 * enter the exclusive queue; Multi views do neither. Init comes first, since it fills the registry
 * and supplies the layer roots.
 */
#include "ui/ui_mgr.h"

#include <algorithm>
#include <utility>

#include "engine/log.h"
#include "engine/services.h"
#include "ui/xui_text.h"

namespace {

struct UIMgrState {
    engine::Ref<engine::Node> uiRoot;
    engine::Ref<UIMgrBind> uiBind;
    // Single instances by class name. A reference reads empty once its view is destroyed, so a
    // found entry still has to be tested.
    std::map<std::string, engine::Ref<UIInstance>> uiInstanceDic;
    // Records are shared with the views and with pending load callbacks, so clearing this map in
    // Init leaves theirs intact.
    std::map<std::string, std::shared_ptr<UIInfo>> uiRegisterDic;
    // Keyed by template path, not class: two classes that share a template cannot load it at the
    // same time.
    std::map<std::string, bool> uiInstanceLoadStateDic;
    // Exclusive views waiting their turn, the next one at the front.
    std::vector<engine::Ref<UIInstance>> exclusionViewList;
    engine::Ref<UIInstance> curExclusionView;
    int uiInstanceCount = 0;
};

UIMgrState& State() {
    return engine::Services::Current().Get<UIMgrState>();
}

// Puts `view` under the layer's root; false (logged) when the layer has no root node.
bool MoveToLayer(UIInstance& view, UILayer layer) {
    UIMgrBind* bind = State().uiBind.Get();
    engine::Node* root = bind ? bind->GetLayerRoot(layer) : nullptr;
    if (!root) {
        engine::log::Error("ShowUIView 层级错误，使用了存在不存在的层：" + UILayerName(layer));
        return false;
    }
    view.GetNode().SetParent(root, false);
    return true;
}

}  // namespace

// The registry is emptied before RegisterUI because the first registration of a name wins; old
// records would otherwise survive. With a null bind the views are still registered, but no layer
// has a root, so placing a view fails with a log.
void UIMgr::Init(UIMgrBind* uiMgrBind) {
    UIMgrState& s = State();
    s.uiInstanceCount = 0;
    s.uiInstanceDic.clear();
    s.uiRegisterDic.clear();
    s.uiInstanceLoadStateDic.clear();
    s.uiBind = uiMgrBind;
    s.uiRoot = uiMgrBind ? &uiMgrBind->GetNode() : nullptr;
    if (uiMgrBind) {
        uiMgrBind->RefreshCanvasList();
    }
    RegisterUI();
    s.exclusionViewList.clear();
    s.curExclusionView = nullptr;
}

void UIMgr::RegisterUI() {
    for (const ViewEntry& entry : UIViewRegistry::Entries()) {
        RegisterUI(entry.className, entry.prefab, entry.layer, entry.loadType, entry.exclusion,
                   entry.showZoom, entry.noTouch);
    }
}

void UIMgr::RegisterUI(const std::string& className, const std::string& viewPath, UILayer layer,
                       UILoadType loadType, bool exclusion, bool showZoom, bool noTouch) {
    std::string path = FormatUiPath(viewPath);
    auto& dic = State().uiRegisterDic;
    if (dic.contains(className)) {
        return;
    }
    auto info = std::make_shared<UIInfo>();
    info->Type = className;
    info->ViewPath = std::move(path);
    info->Layer = layer;
    info->LoadType = loadType;
    info->Exclusion = exclusion;
    info->ShowZoom = showZoom;
    info->NeedNoTouch = noTouch;
    dic.emplace(className, std::move(info));
}

// Expects a path relative to the prefab folder: "UIshopView.prefab" gives
// "ui/prefabs/UIshopView.prefab", and a path that already has the prefix would get it twice.
std::string UIMgr::FormatUiPath(std::string_view viewPath) {
    return engine::Format("ui/prefabs/{0}", viewPath);
}

std::shared_ptr<UIInfo> UIMgr::GetUiInfo(const std::string& className) {
    auto& dic = State().uiRegisterDic;
    auto it = dic.find(className);
    if (it == dic.end()) {
        engine::log::Error("UI未注册，请在RegisterUI()中注册:" + className);
        return nullptr;
    }
    return it->second;
}

void UIMgr::Show(const std::string& className, Notify notify) {
    std::shared_ptr<UIInfo> uiInfo = GetUiInfo(className);
    if (!uiInfo) {
        engine::log::Error("UI未注册，请在XUI_LIST中注册:" + className);
        return;
    }
    if (uiInfo->LoadType == UILoadType::Single) {
        ShowInstanceUi(className, uiInfo, std::move(notify));
        return;
    }
    UIInstance::LoadUi(uiInfo->ViewPath, className,
                       [uiInfo, notify = std::move(notify)](UIInstance* instance) {
                           instance->UiInfo = uiInfo;
                           ShowUiView(instance, uiInfo->Layer);
                           if (notify) {
                               notify(instance);
                           }
                           instance->AfterOnShow();
                       });
}

void UIMgr::ShowInstanceUi(const std::string& className, std::shared_ptr<UIInfo> uiInfo,
                           Notify notify, const std::string& classType) {
    UIMgrState& s = State();
    if (IsLoading(uiInfo->ViewPath)) {
        engine::log::Error(engine::Format("单例{0}正在加载中.", className));
        return;
    }
    const std::string key = classType.empty() ? className : classType;
    if (auto it = s.uiInstanceDic.find(key); it != s.uiInstanceDic.end()) {
        if (UIInstance* inst = it->second.Get()) {
            AfterLoadInstance(inst, uiInfo, std::move(notify));
            return;
        }
        s.uiInstanceDic.erase(it);  // its node is gone: load it anew
    }
    // Marked before the load starts, so that a second Show on a later frame is refused instead of
    // loading another copy. The callback clears the mark and stores the instance before the show
    // steps, so code run by those steps already finds it through TryGetInstance.
    s.uiInstanceLoadStateDic[uiInfo->ViewPath] = true;
    UIInstance::LoadUi(uiInfo->ViewPath, key,
                       [key, uiInfo, notify = std::move(notify)](UIInstance* instance) {
                           UIMgrState& st = State();
                           st.uiInstanceLoadStateDic[uiInfo->ViewPath] = false;
                           st.uiInstanceDic[key] = instance;
                           AfterLoadInstance(instance, uiInfo, notify);
                       });
}

void UIMgr::AfterLoadInstance(UIInstance* inst, std::shared_ptr<UIInfo> uiInfo, Notify notify) {
    inst->UiInfo = std::move(uiInfo);
    ShowUiView(inst, inst->UiInfo->Layer);
    if (notify) {
        notify(inst);
    }
    inst->AfterOnShow();
    // The queue comes last, so a view that has to wait is first shown and runs OnShow, then is
    // hidden. With A current, showing B gives B Enable, OnShow and Disable; when A closes, B gets
    // Enable again but no second OnShow.
    if (inst->UiInfo->Exclusion) {
        ExclusionViewShow(inst);
    }
}

UIInstance* UIMgr::TryGetInstance(const std::string& className) {
    auto& dic = State().uiInstanceDic;
    auto it = dic.find(className);
    return it == dic.end() ? nullptr : it->second.Get();
}

void UIMgr::ShowUiView(UIInstance* view, UILayer layerName) {
    if (!view) {
        engine::log::Error("ShowUiView View Is null, layer:" + UILayerName(layerName));
        return;
    }
    if (!MoveToLayer(*view, layerName)) {
        return;
    }
    // Sibling order counts within a parent, so this follows the move. It also brings a reused view
    // that was already on the layer to the front.
    view->GetNode().SetAsLastSibling();
    view->SetViewActive(true);
}

void UIMgr::ChangeInstanceLayer(UIInstance* instance, UILayer changeLayer) {
    if (!instance) {
        engine::log::Error("ShowUiView View Is null, layer:" + UILayerName(changeLayer));
        return;
    }
    MoveToLayer(*instance, changeLayer);
}

void UIMgr::OnCloseView(UIInstance* instance, Notify /*notify*/) {
    if (!instance) {
        return;
    }
    // The queue moves on first, so the next waiting view becomes visible before this one is hidden
    // or destroyed. For a view that is not the current exclusive one this step does nothing.
    ExclusionViewClose(instance);
    instance->OnClose();
}

// Entries are looked up by the instance's type name. One whose reference is already empty is
// removed as well, since it can no longer lead to a view.
void UIMgr::OnDestroyInManager(UIInstance* instance) {
    if (!instance) {
        return;
    }
    auto& dic = State().uiInstanceDic;
    auto it = dic.find(instance->TypeName());
    // Only its own entry: a newer instance of the class stays known.
    if (it != dic.end() && (!it->second || it->second.Get() == instance)) {
        dic.erase(it);
    }
}

void UIMgr::ExclusionViewShow(UIInstance* view) {
    UIMgrState& s = State();
    if (s.curExclusionView) {
        s.exclusionViewList.push_back(view);
        view->SetViewActive(false);
    } else {
        s.curExclusionView = view;
    }
}

void UIMgr::ExclusionViewClose(UIInstance* view) {
    UIMgrState& s = State();
    if (!view || s.curExclusionView.Get() != view) {
        return;
    }
    s.curExclusionView = nullptr;
    // A waiting view whose node has been destroyed since is passed over.
    while (!s.exclusionViewList.empty()) {
        // Copied before the erase, which would invalidate a reference to the front element. With a
        // destroyed B and a live C waiting, B is dropped, C becomes current and the queue ends
        // empty.
        engine::Ref<UIInstance> next = s.exclusionViewList.front();
        s.exclusionViewList.erase(s.exclusionViewList.begin());
        if (next) {
            // Made current before it is shown, so that code run from its Enable already sees it as
            // the current exclusive view.
            s.curExclusionView = next;
            next->SetViewActive(true);
            return;
        }
    }
}

void UIMgr::OnChangeLanguage() {
    // Refresh may toggle controls; walk a snapshot of the instances.
    std::vector<engine::Ref<UIInstance>> instances;
    // The snapshot holds references, not plain pointers: a view destroyed during an earlier
    // Refresh then reads empty and is skipped.
    for (const auto& [name, inst] : State().uiInstanceDic) {
        instances.push_back(inst);
    }
    for (const engine::Ref<UIInstance>& inst : instances) {
        if (!inst) {
            continue;
        }
        std::vector<XUI_Text*> texts;
        inst->GetNode().GetComponentsInChildren<XUI_Text>(texts);
        for (XUI_Text* text : texts) {
            text->Refresh();
        }
    }
}

UIMgrBind* UIMgr::GetUiBind() {
    return State().uiBind.Get();
}

engine::Node* UIMgr::UiRoot() {
    return State().uiRoot.Get();
}

int UIMgr::GetInstanceCount() {
    return State().uiInstanceCount;
}

void UIMgr::AddInstanceCount(int count) {
    State().uiInstanceCount += count;
}

// Uses find so that asking about a path adds no entry; a path that was never loaded reads as not
// loading.
bool UIMgr::IsLoading(const std::string& viewPath) {
    auto& marks = State().uiInstanceLoadStateDic;
    auto it = marks.find(viewPath);
    return it != marks.end() && it->second;
}

UIInstance* UIMgr::CurrentExclusionView() {
    return State().curExclusionView.Get();
}

std::size_t UIMgr::WaitingExclusionCount() {
    return State().exclusionViewList.size();
}

bool UIMgr::CloseTopDialog() {
    UIMgrBind* bind = State().uiBind.Get();
    engine::Node* dialogs = bind ? bind->GetLayerRoot(UILayer::Dialog) : nullptr;
    if (!dialogs) {
        return false;
    }
    // Front-most first: the last child is drawn last.
    for (int i = dialogs->ChildCount() - 1; i >= 0; --i) {
        engine::Node* child = dialogs->GetChild(i);
        UIInstance* view = child ? child->GetComponent<UIInstance>() : nullptr;
        // Closed single views stay on the layer as hidden children, so being a child is not
        // enough. With children [A visible, B hidden, C visible without a close button], C and B
        // are passed over and A's button is clicked.
        if (!view || view->DestroyRequested() || !view->IsActive() || !child->ActiveInHierarchy()) {
            continue;
        }
        if (engine::Button* close = UIViewRegistry::CloseButton(*view, view->TypeName())) {
            // The click may change the layer's children, so the loop ends here and does not go on
            // with a stale index.
            close->Click();
            return true;
        }
    }
    return false;
}

std::vector<std::string> UIMgr::VisibleViews() {
    std::vector<std::string> names;
    for (const auto& [name, inst] : State().uiInstanceDic) {
        // IsActive covers the view's own opacity and node only; the second test also rules out a
        // view under an inactive ancestor.
        if (inst && inst->IsActive() && inst->GetNode().ActiveInHierarchy()) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}
