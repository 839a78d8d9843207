/*
 * Turns a template into a live view and carries out its showing, hiding and destruction. LoadUi
 * chains two callbacks, load then copy, and hands the finished component to its caller, which sets
 * UiInfo. From then on UiInfo decides whether a show zooms, whether it is counted in UIMgr and
 * whether closing hides the view or destroys its node.
 */
#include "ui/ui_instance.h"

#include <utility>

#include "engine/log.h"
#include "engine/node.h"
#include "resources/resources_database.h"
#include "ui/ui_mgr.h"
#include "ui/ui_utility.h"
#include "ui/ui_view_registry.h"

namespace {

constexpr float kZoomScale = 1.2f;
constexpr float kZoomStepTime = 0.2f;

}  // namespace

void UIInstance::LoadUi(const std::string& resource, const std::string& typeUi, Notify notify) {
    // Everything is captured by value, because the callbacks can run after the caller's arguments
    // are gone.
    ResourcesDatabase::Load(resource, [resource, typeUi, notify](const Asset& asset) {
        ResourcesDatabase::InstantiateX(asset, [resource, typeUi, notify](engine::Node* node) {
            if (!node) {
                return;
            }
            node->SetActive(true);
            std::unique_ptr<engine::Component> component = UIViewRegistry::Create(typeUi);
            // A dynamic_cast of null gives null, so a name that yields no component and a
            // component that is not a UIInstance both end here.
            if (!dynamic_cast<UIInstance*>(component.get())) {
                engine::log::Error(engine::Format("Load UI fail ui == null resource{0}", resource));
                // Nothing refers to the copy: it would only linger at the scene's root.
                node->Destroy();
                return;
            }
            auto* view = static_cast<UIInstance*>(node->AttachComponent(std::move(component)));
            view->OnLoadFinish();
            if (notify) {
                notify(view);
            }
        });
    });
}

void UIInstance::AfterOnShow() {
    OnShow();
}

void UIInstance::SetViewActive(bool value) {
    UIUtility::SetActiveByCanvasGroup(GetCanvasGroup(), value);
    if (value) {
        Enable();
    } else {
        Disable();
    }
}

bool UIInstance::IsActive() {
    return GetCanvasGroup()->Alpha() > 0 && GetNode().ActiveSelf();
}

engine::CanvasGroup* UIInstance::GetCanvasGroup() {
    // The Ref turns null if the group is destroyed, and the next call then fetches or adds one
    // again.
    if (_canvasGroup) {
        return _canvasGroup.Get();
    }
    engine::CanvasGroup* group = UIUtility::CreateCanvasGroup(this);
    _canvasGroup = group;
    return group;
}

void UIInstance::TryPlayShowAni() {
    // UiInfo is still null when a view is activated before the manager has handed it over; such a
    // view does not zoom.
    if (!UiInfo || !UiInfo->ShowZoom) {
        return;
    }
    if (_showAniSequence && _showAniSequence->IsActive()) {
        _showAniSequence->Kill(false);
    }
    engine::Node& node = GetNode();
    engine::Sequence& zoom = engine::tween::NewSequence();
    // z is 0 as the zoom has always been written; a flat UI tree does not use it.
    zoom.Append(engine::tween::Scale(node, {kZoomScale, kZoomScale, 0}, kZoomStepTime))
        .Append(engine::tween::Scale(node, {1, 1, 0}, kZoomStepTime));
    // Kept so that another show within the 0.4 seconds of the two steps can stop this zoom.
    _showAniSequence = &zoom;
}

void UIInstance::OnClose() {
    if (UiInfo && UiInfo->LoadType == UILoadType::Multi) {
        GetNode().Destroy();
    } else {
        SetViewActive(false);
    }
}

void UIInstance::Enable() {
    TryPlayShowAni();
    if (UiInfo && UiInfo->NeedNoTouch) {
        UIMgr::AddInstanceCount(1);
    }
}

void UIInstance::Disable() {
    if (UiInfo && UiInfo->NeedNoTouch) {
        UIMgr::AddInstanceCount(-1);
    }
}

void UIInstance::OnDestroy() {
    // This is the view's virtual hook, not the component's own destruction, and it runs before the
    // manager drops its entry.
    Destroy();
    UIMgr::OnDestroyInManager(this);
}
