/*
 * Plays an AnimatorController's states on a node and the nodes below it. Each Advance enters the
 * pending state if that has not happened yet, adds scaled time, lets TakeTransition switch state,
 * and then has ApplyPose write the current clip's samples to the bound nodes. EnterState must come
 * before posing, because it binds targets_ and caches stateLength_ for the steps that follow.
 * Restart merely marks the state as not entered, so binding waits until the animator is live.
 * Indices held in the shared controller are used without range checks, so they must be valid when
 * it is set.
 */
#include "engine/animation.h"

#include "engine/internal/anim_curve.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/skeleton.h"
#include "engine/time.h"

namespace engine {

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
    SetController(std::move(controller));
}

// The bound nodes, the sprite cache and the set of reported messages are left out of the copy:
// targets_ points into the other animator's nodes and must be bound again from this one's. The
// body relies on controller_ having been copied first, since both calls read it.
Animator::Animator(const Animator& other)
    : Cloneable(other), controller_(other.controller_), spriteLookup_(other.spriteLookup_) {
    Restart();
    ResetParameters();
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    Restart();
    ResetParameters();
}

void Animator::SetSpriteLookup(SpriteLookup lookup) {
    spriteLookup_ = std::move(lookup);
    // Sprites found by the previous lookup, and names it failed to find, must not answer for the
    // new one.
    sprites_.clear();
}

void Animator::SetInteger(std::string_view parameter, int value) {
    const int index = controller_ ? controller_->FindParameter(parameter) : -1;
    if (index < 0) {
        log::Warning(
            Format("Animator '{0}': no parameter '{1}' to set", ControllerName(), parameter));
        return;
    }
    // ResetParameters keeps parameters_ the same length and order as the controller's parameters,
    // so the index found there fits here.
    parameters_[static_cast<std::size_t>(index)] = value;
}

int Animator::GetInteger(std::string_view parameter) const {
    const int index = controller_ ? controller_->FindParameter(parameter) : -1;
    if (index < 0) {
        log::Warning(
            Format("Animator '{0}': no parameter '{1}' to read", ControllerName(), parameter));
        return 0;
    }
    return parameters_[static_cast<std::size_t>(index)];
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (layer != 0) {
        log::Warning(Format("Animator: there is no layer {0}; only layer 0 plays", layer));
        return {};
    }
    if (!controller_) {
        return {};
    }
    const AnimatorState& state = controller_->states[static_cast<std::size_t>(state_)];
    const AnimationClip* clip = CurrentClip();
    // Before the state is entered, stateLength_ may still belong to an earlier state, so the
    // length is worked out afresh. The length is not divided by the speed: a 2 s clip at speed 2
    // reports 2 although it plays through in 1 s. A clip's own loop flag takes precedence over
    // skeletonLoop.
    return {state.name, NormalizedTime(), entered_ ? stateLength_ : StateLength(state_),
            clip ? clip->loop : state.skeletonLoop};
}

void Animator::Play(std::string_view state) {
    const int index = controller_ ? controller_->FindState(state) : -1;
    if (index < 0) {
        log::Warning(Format("Animator '{0}': no state '{1}' to play", ControllerName(), state));
        return;
    }
    // A live animator enters the state at once, so GetCurrentStateInfo reports it straight away,
    // but the clip's pose is first applied by the next Advance.
    if (IsLive()) {
        EnterState(index);
    } else {
        // Entered on the first advance; becoming live restarts from the default state.
        state_ = index;
        time_ = 0;
        entered_ = false;
    }
}

void Animator::Update() {
    Advance(time::Delta());
}

void Animator::OnEnable() {
    Restart();
}

// The state and its time stay readable while stopped; OnEnable is what rewinds them.
void Animator::OnDisable() {
    ResetParameters();
}

void Animator::Advance(float seconds) {
    if (!controller_ || !IsLive()) {
        return;
    }
    if (!entered_) {
        EnterState(state_);
    }
    const AnimatorState& state = controller_->states[static_cast<std::size_t>(state_)];
    // Time is added before transitions are tried, so an exit time sees this frame's step: at speed
    // 1.5, a step of 0.1 s adds 0.15 s. If a transition fires, the clock goes back to 0 and the
    // overshoot is dropped, so the new state is posed at its time 0.
    time_ += static_cast<double>(seconds) * state.speed;
    TakeTransition();
    ApplyPose();
}

void Animator::Restart() {
    state_ = controller_ ? controller_->defaultState : 0;
    time_ = 0;
    entered_ = false;
    targets_.clear();
}

void Animator::ResetParameters() {
    parameters_.clear();
    if (controller_) {
        for (const AnimatorParameter& p : controller_->parameters) {
            parameters_.push_back(p.defaultValue);
        }
    }
}

// Needs a controller and a valid index. state_ must be set before BindTargets, which finds the
// clip through it. Entering the state that is already playing is allowed and starts it over.
void Animator::EnterState(int state) {
    state_ = state;
    time_ = 0;
    entered_ = true;
    BindTargets();
    const AnimatorState& data = controller_->states[static_cast<std::size_t>(state)];
    if (!data.skeletonAnimation.empty()) {
        if (auto* skeleton = GetComponent<SkeletonAnimation>()) {
            skeleton->Play(data.skeletonAnimation, data.skeletonLoop);
        } else {
            ReportOnce(
                Format("Animator on '{0}': state '{1}' plays '{2}' but the node has no "
                       "SkeletonAnimation",
                       GetNode().Name(), data.name, data.skeletonAnimation));
        }
    }
    stateLength_ = StateLength(state);
}

// Enters at most one state and returns at once, because the entry resets the time and state the
// remaining tests would compare against.
bool Animator::TakeTransition() {
    // Any-state transitions come first, so that a parameter can interrupt whatever plays.
    for (int pass = 0; pass < 2; ++pass) {
        const bool anyState = pass == 0;
        for (const AnimatorTransition& t : controller_->transitions) {
            if ((t.from == AnimatorTransition::kAnyState) != anyState) {
                continue;
            }
            // An any-state transition is skipped while its target plays; otherwise a condition
            // that stays true would restart that state on every frame. A transition from a named
            // state to itself passes this test and restarts it.
            if (anyState ? t.to == state_ : t.from != state_) {
                continue;
            }
            // For an any-state transition this measures the state now playing, whichever it is.
            if (t.exitTime && NormalizedTime() < *t.exitTime) {
                continue;
            }
            if (ConditionsHold(t)) {
                EnterState(t.to);
                return true;
            }
        }
    }
    return false;
}

// An empty list holds, which is how a transition with just an exit time fires.
bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
    for (const AnimatorCondition& c : transition.conditions) {
        const int value = parameters_[static_cast<std::size_t>(c.parameter)];
        bool holds = false;
        switch (c.mode) {
            case ConditionMode::Equals:
                holds = value == c.value;
                break;
            case ConditionMode::NotEquals:
                holds = value != c.value;
                break;
            case ConditionMode::Greater:
                holds = value > c.value;
                break;
            case ConditionMode::Less:
                holds = value < c.value;
                break;
        }
        if (!holds) {
            return false;
        }
    }
    return true;
}

float Animator::NormalizedTime() const {
    if (!entered_) {
        return 0;
    }
    if (stateLength_ <= 0) {
        // Nothing to play through: the state counts as played once it has run at all.
        return time_ > 0 ? 1.0f : 0.0f;
    }
    // The result is not wrapped for loops: 3 s into a 2 s clip gives 1.5, so an exit time of 1.5
    // fires halfway through the second round.
    return static_cast<float>(time_ / stateLength_);
}

// A clip decides the length even when the state also starts a skeleton animation. The skeleton is
// asked only while live; a state with neither source has length 0, which NormalizedTime handles
// without dividing.
float Animator::StateLength(int state) const {
    const AnimatorState& data = controller_->states[static_cast<std::size_t>(state)];
    if (data.clip >= 0) {
        return controller_->clips[static_cast<std::size_t>(data.clip)].length;
    }
    if (!data.skeletonAnimation.empty() && IsLive()) {
        if (auto* skeleton = GetComponent<SkeletonAnimation>()) {
            return skeleton->Duration(data.skeletonAnimation);
        }
    }
    return 0;
}

const AnimationClip* Animator::CurrentClip() const {
    if (!controller_) {
        return nullptr;
    }
    const int clip = controller_->states[static_cast<std::size_t>(state_)].clip;
    return clip >= 0 ? &controller_->clips[static_cast<std::size_t>(clip)] : nullptr;
}

void Animator::BindTargets() {
    targets_.clear();
    const AnimationClip* clip = CurrentClip();
    if (!clip) {
        return;
    }
    Node& self = GetNode();
    for (const std::string& path : clip->paths) {
        Node* target = path.empty() ? &self : self.Find(path);
        if (!target) {
            ReportOnce(Format("Animator on '{0}': clip '{1}' moves '{2}', which is not below it",
                              self.Name(), clip->name, path));
        }
        // A path that was not found still takes a slot, since curves index targets_ by their
        // position in the clip's paths. ApplyPose skips the empty ones. A child added later is not
        // picked up until a state is next entered.
        targets_.emplace_back(target);
    }
}

void Animator::ApplyPose() {
    const AnimationClip* clip = CurrentClip();
    if (!clip) {
        return;
    }
    const float t = internal::ClipTime(time_, clip->length, clip->loop);
    for (const AnimationCurve& curve : clip->curves) {
        Node* target = targets_[static_cast<std::size_t>(curve.target)].Get();
        if (!target) {
            continue;
        }
        switch (curve.property) {
            case AnimatedProperty::PositionX:
            case AnimatedProperty::PositionY: {
                // Each curve drives one axis, so the vector is read, changed in one component and
                // written back. That lets separate x and y curves on one node combine, and an axis
                // without a curve keeps its value.
                Vec3 p = target->LocalPosition();
                (curve.property == AnimatedProperty::PositionX ? p.x : p.y) =
                    internal::Sample(curve.keys, t);
                target->SetLocalPosition(p);
                break;
            }
            case AnimatedProperty::RotationZ:
                target->SetLocalRotation(internal::Sample(curve.keys, t));
                break;
            case AnimatedProperty::ScaleX:
            case AnimatedProperty::ScaleY: {
                Vec3 s = target->LocalScale();
                (curve.property == AnimatedProperty::ScaleX ? s.x : s.y) =
                    internal::Sample(curve.keys, t);
                target->SetLocalScale(s);
                break;
            }
            case AnimatedProperty::ColorR:
            case AnimatedProperty::ColorG:
            case AnimatedProperty::ColorB:
            case AnimatedProperty::ColorA: {
                auto* renderer = target->GetComponent<SpriteRenderer>();
                if (!renderer) {
                    ReportOnce(
                        Format("Animator: clip '{0}' colours '{1}', which has no "
                               "SpriteRenderer",
                               clip->name, target->Name()));
                    // Leaves the outer switch, so the clip's other curves are still applied.
                    break;
                }
                Color c = renderer->GetColor();
                const float value = internal::Sample(curve.keys, t);
                switch (curve.property) {
                    case AnimatedProperty::ColorR:
                        c.r = value;
                        break;
                    case AnimatedProperty::ColorG:
                        c.g = value;
                        break;
                    case AnimatedProperty::ColorB:
                        c.b = value;
                        break;
                    // The outer case admits just the four colour channels, so what remains here is
                    // alpha.
                    default:
                        c.a = value;
                        break;
                }
                renderer->SetColor(c);
                break;
            }
            case AnimatedProperty::Sprite:
                ApplySprite(*target, curve, t);
                break;
        }
    }
}

// Expects at least one sprite key, as the key index is used without a check for an empty list.
void Animator::ApplySprite(Node& target, const AnimationCurve& curve, float clipTime) {
    auto* renderer = target.GetComponent<SpriteRenderer>();
    if (!renderer) {
        ReportOnce(Format("Animator: a clip sets the sprite of '{0}', which has no SpriteRenderer",
                          target.Name()));
        return;
    }
    const std::string& name =
        curve.spriteKeys[internal::KeyAtOrBefore(curve.spriteKeys, clipTime)].sprite;
    auto cached = sprites_.find(name);
    if (cached == sprites_.end()) {
        std::shared_ptr<const Sprite> sprite = spriteLookup_ ? spriteLookup_(name) : nullptr;
        if (!sprite) {
            ReportOnce(
                spriteLookup_
                    ? Format("Animator on '{0}': no sprite named '{1}'", GetNode().Name(), name)
                    : Format("Animator on '{0}': sprite '{1}' is keyed but no sprite lookup "
                             "was given",
                             GetNode().Name(), name));
        }
        // A failed lookup is cached as null too, so the lookup is not called again for that name
        // on later frames.
        cached = sprites_.emplace(name, std::move(sprite)).first;
    }
    // A missing sprite leaves the renderer showing what it had, and an unchanged one is not set
    // again each frame.
    if (cached->second && renderer->GetSprite() != cached->second) {
        renderer->SetSprite(cached->second);
    }
}

const std::string& Animator::ControllerName() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none = "(no controller)";
    return controller_ ? controller_->name : none;
}

// Posing runs every frame, so a lasting problem would otherwise flood the log. The whole text is
// the key: the same problem on another node or clip is still reported.
void Animator::ReportOnce(const std::string& message) {
    if (reported_.insert(message).second) {
        log::Error(message);
    }
}

}  // namespace engine
