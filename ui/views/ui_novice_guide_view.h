// uiNoviceGuideView: the tutorial's layer over the in-run screen: a pulsing hand over the
// one-step button with the rest of the screen shaded, then, after the first one-step press,
// the hand over the two-step button with the shading swapped; the first two-step press closes
// it. Single instance, Dialog layer. The starting layout (left shading shown, right hidden,
// hand at the left marker) is the template's.
//
// The shading covers only the strip of the step buttons, so the path stays clear while the
// player learns to read it: a soft, rounded spotlight round the button to press, plain shade
// round it to the screen's sides and bottom, and a soft top edge. Spotlights and the hand's
// markers are laid over the in-run screen's buttons each time the guide shows, wherever that
// screen puts them. A bubble above says what to press and what makes one fall.
//
// The guide hides while the path does (a fall's revive dialog, the result screen) and shows
// again when the run goes on.
//
// Nothing of the guide takes taps: shading and hand let every press through to the step
// buttons below (the template marks none of them as a raycast target).
//
// A guide that ended while this view was still loading (a two-step press came first) has no
// reactions registered to close it, so the view closes itself as soon as it is shown.
//
// uiNoviceGuideViewBind is the bind component its template carries.
#pragma once

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_canvas.h"
#include "ui/ui_instance.h"
#include "ui/ui_view_registry.h"

class uiNoviceGuideViewBind final : public engine::Cloneable<uiNoviceGuideViewBind> {
public:
    engine::Ref<engine::Node> Shadelfet;  // shading while the hand points at the left button
    engine::Ref<engine::Node> ShadeRigt;  // shading while it points at the right button
    engine::Ref<engine::Node> Posleft;    // the hand's place over the left button
    engine::Ref<engine::Node> PosRight;   // the hand's place over the right button
    engine::Ref<engine::Node> Hand;
    engine::Ref<engine::CanvasGroup> Guide;  // all of the above, hidden while the path is

    // The template fields (a copy of the template points them at its own nodes).
    static void Describe(engine::ComponentType<uiNoviceGuideViewBind>& type) {
        type.Member("Shadelfet", &uiNoviceGuideViewBind::Shadelfet)
            .Member("ShadeRigt", &uiNoviceGuideViewBind::ShadeRigt)
            .Member("Posleft", &uiNoviceGuideViewBind::Posleft)
            .Member("PosRight", &uiNoviceGuideViewBind::PosRight)
            .Member("Hand", &uiNoviceGuideViewBind::Hand)
            .Member("Guide", &uiNoviceGuideViewBind::Guide);
    }
};

class uiNoviceGuideView final : public UIInstance {
public:
    static constexpr ViewEntry kEntry{"uiNoviceGuideView", "UINoviceGuideView.prefab",
                                      UILayer::Dialog};

    // The hand's pulse: down to this scale over one half, back to 1 over the other.
    static constexpr float kHandPulseScale = 0.8f;
    static constexpr float kHandPulseHalf = 0.5f;

    static void Show();
    static void Close() {}

    void OnLoadFinish() override;
    void OnShow() override;
    void OnUpdate() override;

    // The first one-step press: the hand moves over the two-step button, the shading swaps.
    void StartCall();
    // The two-step press: the guide view closes.
    void NextCall();
    // Starts the hand's pulse (nothing calls it).
    void Init() { HandleAni(); }
    // The hand's endless pulse; a new start replaces the one running.
    void HandleAni();
    // Lays the spotlights and the hand's markers over the in-run screen's step buttons (the
    // template's layout stays when that screen is not there), the hand on the marker of the
    // button it points at.
    void FitToButtons();

    uiNoviceGuideViewBind* Bind() const { return _bind.Get(); }
    engine::Sequence* HandPulse() const { return _handPulse.Get(); }

private:
    engine::Ref<uiNoviceGuideViewBind> _bind;
    engine::Ref<engine::Sequence> _handPulse;
};
