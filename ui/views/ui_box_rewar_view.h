// uiBoxRewarView: the reward box dialog. A gift picture pulses, a text counts down to the next
// free opening (or says the box is free), an open button and a close button. Opening a free box
// draws a role from the boxes still on offer, acquires it, makes it the current role, restarts
// the 12-hour countdown, tells the opener (its callback) and presents the role in the new-role
// dialog. Single instance, Dialog layer.
//
// During the countdown the open button does nothing. With no box left on offer, or with a drawn
// box the box table no longer has (or whose role the role table lacks), it grants nothing,
// keeps the countdown as it is and opens no dialog (logged). An opening stores the new
// countdown, the owned roles and the offer in one batch, so a kill right after it can neither
// keep the countdown and lose the role nor the reverse.
//
// The countdown text is refreshed every fifth frame, shown or hidden, and on every show. The
// panel zooms in from nothing on every show (the first one too) and out before the dialog
// hides. The pulse never stacks: a show restarts it from where the picture stands.
//
// uiBoxRewarViewBind is the bind component its template carries.
#pragma once

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_controls.h"
#include "engine/ui_text.h"
#include "ui/ui_instance.h"
#include "ui/ui_view_registry.h"

class uiBoxRewarViewBind final : public engine::Cloneable<uiBoxRewarViewBind> {
public:
    engine::Ref<engine::Button> CloseBtn;
    engine::Ref<engine::Button> RewardBtn;  // opens the box
    engine::Ref<engine::UiImage> SupImage;  // the gift picture that pulses
    engine::Ref<engine::Node> Bg;           // the panel that zooms in and out
    engine::Ref<engine::Text> Time;         // the countdown

    static void Describe(engine::ComponentType<uiBoxRewarViewBind>& type) {
        type.Member("CloseBtn", &uiBoxRewarViewBind::CloseBtn)
            .Member("RewardBtn", &uiBoxRewarViewBind::RewardBtn)
            .Member("SupImage", &uiBoxRewarViewBind::SupImage)
            .Member("Bg", &uiBoxRewarViewBind::Bg)
            .Member("Time", &uiBoxRewarViewBind::Time);
    }
};

class uiBoxRewarView final : public UIInstance {
public:
    static constexpr ViewEntry kEntry{"uiBoxRewarView", "UIBoxRewarView.prefab", UILayer::Dialog};
    static constexpr float kScaleTime = 0.5f;
    // The pulse: up to 1.2 times unit scale and back, half a second each way.
    static constexpr float kPulseScale = 1.2f;
    static constexpr float kPulseHalf = 0.5f;
    // The countdown is refreshed on frames whose number is a multiple of this.
    static constexpr int kBoxTimeFrames = 5;
    static constexpr const char* kFreeText = "免费领取";
    static constexpr const char* kCountdownSuffix = "后免 费打开礼包";

    // Shows the dialog; `boxShowCall` runs after each successful opening.
    static void Show(std::function<void()> boxShowCall);
    static void Close() {}

    void OnLoadFinish() override;
    void OnShow() override;
    void OnUpdate() override;
    void OnClose() override;

    void Init() {}
    void UpdateBoxTime();
    void ShowAni();
    void SupimageAni();
    void CloseAni();
    void OnCloseBtn();
    void OnRewardBox();

    // The countdown text for `secs` seconds left: "免费领取" at 0 or less, else hh:mm:ss
    // followed by "后免 费打开礼包".
    static std::string BoxTimeText(int secs);

    uiBoxRewarViewBind* Bind() const { return _bind.Get(); }
    // The running pulse, if any (tests).
    engine::Sequence* Pulse() const { return _pulse.Get(); }

private:
    // The role id a drawn box grants, or 0 (logged) when nothing can be granted.
    int DrawRole();

    engine::Ref<uiBoxRewarViewBind> _bind;
    std::function<void()> _boxShowCall;
    engine::Ref<engine::Sequence> _scale;
    engine::Ref<engine::Sequence> _pulse;
};
