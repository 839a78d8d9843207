// uiGameView: the in-run screen: the score, the coin count and the two step buttons (one
// cell, two cells). A press queues a step with step control and tells the tutorial; when a
// step actually starts, step control has the matching button picture pulse (OneAni, TwoAni).
// Other modules update the two numbers through instance(). Single instance, Main layer; it is
// put in front of the main menu when a run starts.
//
// Feedback beyond the numbers: every step pops the score; a collected coin flies from the
// character to the coin counter, which bumps when the coin arrives. The flying coins are a few
// pictures the template keeps under "FlyCoins" (inactive while idle), so a flight costs no
// allocation; with all of them in the air the oldest is taken over.
//
// uiGameViewBind is the bind component its template carries.
//
// Limits: main thread only. The step callbacks are given to the step control that exists when
// the view first loads.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_controls.h"
#include "engine/ui_text.h"
#include "ui/ui_instance.h"
#include "ui/ui_view_registry.h"

class UserMgr;

class uiGameViewBind final : public engine::Cloneable<uiGameViewBind> {
public:
    engine::Ref<engine::Text> NumText;  // the score
    engine::Ref<engine::Button> OneBtn;
    engine::Ref<engine::Button> TwoBtn;
    engine::Ref<engine::Text> GoldNum;    // not used
    engine::Ref<engine::Text> SilverNum;  // the coin count
    engine::Ref<engine::UiImage> OneImage;
    engine::Ref<engine::UiImage> TwoIamge;

    // The template fields (a copy of the template points them at its own controls).
    static void Describe(engine::ComponentType<uiGameViewBind>& type) {
        type.Member("NumText", &uiGameViewBind::NumText)
            .Member("OneBtn", &uiGameViewBind::OneBtn)
            .Member("TwoBtn", &uiGameViewBind::TwoBtn)
            .Member("GoldNum", &uiGameViewBind::GoldNum)
            .Member("SilverNum", &uiGameViewBind::SilverNum)
            .Member("OneImage", &uiGameViewBind::OneImage)
            .Member("TwoIamge", &uiGameViewBind::TwoIamge);
    }
};

class uiGameView final : public UIInstance {
public:
    static constexpr ViewEntry kEntry{"uiGameView", "UiGameView.prefab", UILayer::Main};

    // The pulse of a step button's picture: up to this scale, back to 1 from kPulseBackAt.
    static constexpr float kPulseScale = 1.1f;
    static constexpr float kPulseUpTime = 0.2f;
    static constexpr float kPulseBackAt = 0.3f;
    static constexpr float kPulseBackTime = 0.1f;
    // The score's pop on a step: up to kPopScale, then back.
    static constexpr float kPopScale = 1.25f;
    static constexpr float kPopUpTime = 0.07f;
    static constexpr float kPopBackTime = 0.16f;
    // A coin's flight to the counter, and the counter's bump when it lands.
    static constexpr float kFlyTime = 0.5f;
    static constexpr float kBumpScale = 1.2f;
    static constexpr float kBumpUpTime = 0.08f;
    static constexpr float kBumpBackTime = 0.16f;
    // Where on the character a flight starts: the middle of its body, in world units above
    // its feet.
    static constexpr float kFlyFromHeight = 1.1f;

    // The loaded view (set when it first loads), or null.
    static uiGameView* instance();

    static void Show();
    static void Close() {}

    void OnLoadFinish() override;
    void OnShow() override;
    void OnClose() override;

    void UpdateNum(int num);
    void UpdateCoin();

    void OnOneStepBtn();
    void TwoStepBtn();
    void OneAni();
    void TwoAni();
    // The score's pop, on every step.
    void PopScore();
    // A coin was picked up: one flies from the character to the counter, which bumps on its
    // arrival.
    void FlyCoin();
    // The counter's bump (also what ends a flight).
    void BumpCoins();

    // The flying coins, for tests: the pictures, and whether one is in the air.
    const std::vector<engine::Ref<engine::Node>>& FlyCoins() const { return _flyCoins; }
    bool CoinInFlight() const;
    // The counter that bumps (the coin bar), or null.
    engine::Node* CoinCounter() const;
    // Where flights end: the counter's coin icon, or null.
    engine::Node* CoinTarget() const;

    // The progress manager (the game controller's), or null.
    UserMgr* userMgr() const;
    uiGameViewBind* Bind() const { return _bind.Get(); }

private:
    void Pulse(const engine::Ref<engine::UiImage>& image, engine::Ref<engine::Sequence>& pulse);

    engine::Ref<uiGameViewBind> _bind;
    engine::Ref<engine::Sequence> _onePulse;
    engine::Ref<engine::Sequence> _twoPulse;
    engine::Ref<engine::Sequence> _scorePop;
    engine::Ref<engine::Sequence> _coinBump;
    std::vector<engine::Ref<engine::Node>> _flyCoins;
    std::vector<engine::Ref<engine::Sequence>> _flights;
    std::size_t _nextFlight = 0;  // the one taken over when every coin is in the air
};
