// UIInstance: the base of every view (screen or dialog). UIMgr adds the view's component at
// run time to a fresh copy of the view's template (the template carries only the view's bind
// component) and drives it through the operations below; views override them.
//
// A view is shown and hidden through the CanvasGroup on its node (opacity, interactivity,
// input blocking), never by deactivating its node, so a hidden view stays in place on its
// layer and keeps receiving OnUpdate every frame.
//
// Overridable operations, in this order: OnLoadFinish (once, right after the component is
// added), OnShowBefore (nothing calls it), OnShow (every show), Destroy (when the view's node
// is destroyed), OnUpdate (every frame, shown or hidden), OnClose (Single: hide; Multi:
// destroy the node), Enable (on every SetViewActive(true)), Disable (on every
// SetViewActive(false)). Overrides call the base operation first.
//
// Note: the virtual Destroy() is the view's destruction hook and hides Component::Destroy();
// to destroy a view, destroy its node (or call engine::Component::Destroy() explicitly).
//
// Limits: main thread only. The engine's Update and OnDestroy hooks are taken by this base.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_canvas.h"
#include "ui/ui_info.h"

class UIInstance : public engine::Component {
public:
    using Notify = std::function<void(UIInstance*)>;

    // Set by UIMgr on every show, after OnLoadFinish (so still null while it runs).
    std::shared_ptr<UIInfo> UiInfo;

    virtual void OnLoadFinish() {}
    virtual void OnShowBefore() {}
    virtual void OnShow() {}
    virtual void Destroy() {}
    virtual void OnUpdate() {}
    virtual void OnClose();
    virtual void Enable();
    virtual void Disable();

    // Loads the template `resource`, copies it, activates the copy and adds a component of the
    // view class `typeUi` (by name, through UIViewRegistry); then OnLoadFinish and `notify`.
    // When no UIInstance could be added the error "Load UI fail ui == null resource{0}" is
    // logged, the copy is removed again and `notify` never runs. A load that fails never calls
    // back at all. The copy has no parent until the manager puts it on its layer.
    static void LoadUi(const std::string& resource, const std::string& typeUi, Notify notify);

    // Runs OnShow; the manager calls it once the view is on its layer and visible.
    void AfterOnShow();
    // Shows or hides the view through its group; then Enable or Disable, on every call.
    void SetViewActive(bool value);
    // The group's opacity is above 0 and the node itself is active.
    bool IsActive();
    // The CanvasGroup on the view's node, added when missing; never ignores parent groups.
    engine::CanvasGroup* GetCanvasGroup();
    // The zoom-in of views registered with ShowZoom: scale to 1.2 over 0.2 s, then back to 1
    // over 0.2 s, from wherever the scale stands; a running zoom is killed first.
    void TryPlayShowAni();

    // The running zoom-in, if any (tests).
    engine::Sequence* ShowAniSequence() const { return _showAniSequence.Get(); }

    void Update() final { OnUpdate(); }
    void OnDestroy() final;

private:
    engine::Ref<engine::CanvasGroup> _canvasGroup;
    engine::Ref<engine::Sequence> _showAniSequence;
};
