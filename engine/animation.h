// Animation: keyframed clips of node properties and the state machine component (Animator)
// that plays them. Clips, states, transitions and parameters are data, read from JSON text
// (docs/animation-format.md) into an AnimatorController that templates share; each Animator
// keeps its own playing state and parameter values.
//
// What a clip can move, relative to the animator's node ("" = the node itself, else a child
// path "Body/Arm"): local position x/y, local rotation (z, degrees), local scale x/y, and the
// SpriteRenderer's colour channels (r, g, b, a) and sprite. Numbers interpolate linearly
// between keys; sprites switch at their key (by name, through a lookup the owner provides).
//
// The state machine: one layer; states with a clip and a speed; integer parameters;
// transitions (from one state or from any state) that fire when all their conditions hold and,
// if they have an exit time, once the state's normalized time has reached it. A state may also
// start an animation on the node's SkeletonAnimation when it is entered, so the skinned
// character's moves follow the same parameters.
//
// Each Update advances by the frame time: the current state's time grows by frame time x
// speed, then the first transition that may fire does (at most one per frame; an any-state
// transition never re-enters the state it leads to), and the current state's clip poses the
// nodes. A state is entered at time 0; there is no cross-fading between states.
//
// Enabled and disabled: a disabled animator does not advance and moves nothing. Becoming live
// (enabled on an active node) restarts it from the default state at time 0, so an animation
// that is switched on to play (a brick's drop) plays from its beginning every time. Stopping
// (disabled, node deactivated) puts the parameters back to their defaults; values set while
// stopped are kept for the next start.
//
// Limits: one layer (0); integer parameters only; no blending, events or root motion.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/component.h"
#include "engine/graphics.h"
#include "engine/object.h"

namespace engine {

class Node;

enum class AnimatedProperty {
    PositionX,
    PositionY,
    RotationZ,
    ScaleX,
    ScaleY,
    ColorR,
    ColorG,
    ColorB,
    ColorA,
    Sprite,
};

struct FloatKey {
    float time = 0;
    float value = 0;
};

struct SpriteKey {
    float time = 0;
    std::string sprite;
};

struct AnimationCurve {
    int target = 0;  // index into the clip's paths
    AnimatedProperty property = AnimatedProperty::PositionX;
    std::vector<FloatKey> keys;         // every property but Sprite
    std::vector<SpriteKey> spriteKeys;  // Sprite
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds, > 0
    bool loop = false;
    std::vector<std::string> paths;  // the nodes the curves move, relative to the animator's node
    std::vector<AnimationCurve> curves;
};

enum class ConditionMode { Equals, NotEquals, Greater, Less };

struct AnimatorCondition {
    int parameter = 0;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::Equals;
    int value = 0;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;  // a state index, or kAnyState
    int to = 0;
    std::optional<float> exitTime;  // normalized time of `from` before which it cannot fire
    std::vector<AnimatorCondition> conditions;  // all must hold
};

struct AnimatorState {
    std::string name;
    int clip = -1;  // index into the controller's clips, or -1 for a state that moves nothing
    float speed = 1;
    // Played on the node's SkeletonAnimation when the state is entered (empty: none).
    std::string skeletonAnimation;
    bool skeletonLoop = false;
};

struct AnimatorParameter {
    std::string name;
    int defaultValue = 0;
};

// A state machine with its clips, shared (read only) by every animator that plays it.
struct AnimatorController {
    std::string name;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // in evaluation order
    int defaultState = 0;

    int FindState(std::string_view stateName) const;
    int FindParameter(std::string_view parameterName) const;
};

// Reads a controller document. Bad data is logged as one error naming `sourceName` and the
// place in the document, and gives null.
std::shared_ptr<const AnimatorController> LoadAnimatorController(std::string_view json,
                                                                 std::string_view sourceName);

struct AnimatorStateInfo {
    std::string name;          // empty when there is nothing to play
    float normalizedTime = 0;  // time in the state / its length: 1 once played through
    float length = 0;          // seconds
    bool loop = false;
};

class Animator final : public Cloneable<Animator> {
public:
    using SpriteLookup = std::function<std::shared_ptr<const Sprite>(std::string_view name)>;

    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);
    // A copy shares the controller and the sprite lookup and starts afresh.
    Animator(const Animator& other);

    // Sets what to play and restarts from its default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& Controller() const { return controller_; }
    // Finds the sprites that sprite keys name; a name it does not know is logged once.
    void SetSpriteLookup(SpriteLookup lookup);

    // Unknown names are logged; GetInteger then answers 0.
    void SetInteger(std::string_view parameter, int value);
    int GetInteger(std::string_view parameter) const;

    // The current state of `layer` (only 0 exists; others are logged and read as empty).
    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    // Jumps to a state at time 0 (unknown names are logged and change nothing). On a stopped
    // animator it only lasts until it next becomes live, which restarts at the default state.
    void Play(std::string_view state);

    // Advances by `seconds` now, as Update does with the frame time; only while live.
    void Advance(float seconds);

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Restart();
    void ResetParameters();
    void EnterState(int state);
    bool TakeTransition();
    bool ConditionsHold(const AnimatorTransition& transition) const;
    float NormalizedTime() const;
    float StateLength(int state) const;
    void BindTargets();
    void ApplyPose();
    void ApplySprite(Node& target, const AnimationCurve& curve, float clipTime);
    const AnimationClip* CurrentClip() const;
    void ReportOnce(const std::string& message);
    const std::string& ControllerName() const;

    std::shared_ptr<const AnimatorController> controller_;
    SpriteLookup spriteLookup_;

    // Playing state of this animator.
    std::vector<int> parameters_;
    int state_ = 0;
    double time_ = 0;  // seconds in the current state (double: long loops do not drift)
    float stateLength_ = 0;
    bool entered_ = false;            // the current state has been entered (its targets bound)
    std::vector<Ref<Node>> targets_;  // per path of the current clip
    std::unordered_map<std::string, std::shared_ptr<const Sprite>> sprites_;
    std::unordered_set<std::string> reported_;
};

}  // namespace engine
