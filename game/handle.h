// Handle: step control. Turns the player's inputs (the two on-screen step buttons, the keys 1 and
// 2, and a game controller's buttons) into steps of the character: inputs go into a short step
// queue, and whenever the character stands on a brick and the previous move has finished the
// first queued step runs: the character hops while the whole path slides left by one or two cell
// spacings. It also notices the fall that ends a run (character below y = -3) and runs the
// failure sequence: death sound and vibration after 0.2 s, the revive dialog after 0.5 s.
//
// It sits on the character node and is attached there when the brick template has loaded; the
// active one is Handle::instance(). Nothing happens per frame before Init().
//
// Limits: main thread only; at most one step starts per frame.
#pragma once

#include <functional>
#include <vector>

#include "engine/animation.h"
#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/scheduler.h"
#include "engine/tween.h"

class Handle final : public engine::Cloneable<Handle> {
public:
    // Below this world y the character has fallen and the run fails.
    static constexpr float kFailHeight = -3.0f;
    // Delays of the failure sequence after the fall.
    static constexpr float kShakeDelay = 0.2f;
    static constexpr float kFailStepDelay = 0.5f;
    // One-cell step: hop height and time, path slide time; and the same for two cells.
    static constexpr float kOneHopHeight = 0.3f;
    static constexpr float kOneHopTime = 0.05f;
    static constexpr float kOneSlideTime = 0.31f;
    static constexpr float kTwoHopHeight = 0.5f;
    static constexpr float kTwoHopTime = 0.1f;
    static constexpr float kTwoSlideTime = 0.34f;
    // The character's animation parameter and its values.
    static constexpr const char* kStepParameter = "Step";

    Handle() = default;
    Handle(const Handle& other);  // settings only; a copy starts uninitialised
    ~Handle() override;

    // The active step control (set by Init), or null.
    static Handle* instance();

    engine::Ref<engine::Node> Player;        // the character (GameController::Player)
    engine::Ref<engine::Node> Maps;          // the path (GameController::Maps)
    engine::Ref<engine::Animator> animator;  // on the character's child 0
    bool IsFail = false;                     // the character has fallen; inputs are ignored
    bool IsCanStep = false;  // the previous step has finished and a new one may start

    // Prepares step control for a run (a new run, a revive, another run from the result).
    void Init();
    void SetStepCall(std::function<void()> OneCall, std::function<void()> TwoCall);
    // The on-screen buttons: queue a one-cell or two-cell step.
    void OneStep();
    void TwoStep();
    // The keys 1 and 2 (and the pad buttons mapped to them) as pressed this frame.
    void KeyOneStep();
    void KeyTwoStep();
    // Takes the next queued step if the character may step now.
    void HandleMgr();
    void HanleBaseOne();
    void HanleBaseTwo();
    // The failure sequence.
    void Fail();
    void Shake();
    void FailStep();
    // Clears the failure (revive mode off, inputs accepted again); nothing in the game calls it.
    void CancelFailure();

    bool IsInit() const { return _isInit; }
    const std::vector<int>& StepList() const { return _stepList; }

    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // One step of `cells` cells: the shared body of HanleBaseOne and HanleBaseTwo.
    void BaseStep(int cells, float hopHeight, float hopTime, float slideTime);
    // Binds Player and the animator again (Init and OnDisable share it); `report` logs a
    // missing character.
    void BindPlayer(bool report);
    void CancelFailCalls();

    bool _isInit = false;
    std::vector<int> _stepList;
    std::function<void()> _oneCall;
    std::function<void()> _twoCall;
    // The move of the step in progress; a hidden character ends it without completing.
    engine::Ref<engine::Sequence> _stepMove;
    engine::CallId _shakeCall = 0;
    engine::CallId _failStepCall = 0;
    // The brick the last step left from, and whether a step has started since Init: a fall
    // with no landing on another brick since that step went into a gap.
    bool _steppedSinceInit = false;
    int _stepFromBrick = 0;
};
