// Reading animator controllers from JSON (format: docs/animation-format.md).
#include <algorithm>
#include <unordered_set>

#include "engine/animation.h"
#include "engine/internal/anim_json.h"
#include "engine/log.h"

namespace engine {
namespace {

using internal::Child;
using internal::Fail;
using internal::Index;
using internal::Json;

struct PropertyName {
    std::string_view name;
    AnimatedProperty property;
};

// Names are matched exactly, including case. A new property needs an entry here, a case in
// Animator::ApplyPose and a mention in ReadProperty's error text, which lists the names
// separately.
constexpr PropertyName kProperties[] = {
    {"position.x", AnimatedProperty::PositionX}, {"position.y", AnimatedProperty::PositionY},
    {"rotation", AnimatedProperty::RotationZ},   {"scale.x", AnimatedProperty::ScaleX},
    {"scale.y", AnimatedProperty::ScaleY},       {"color.r", AnimatedProperty::ColorR},
    {"color.g", AnimatedProperty::ColorG},       {"color.b", AnimatedProperty::ColorB},
    {"color.a", AnimatedProperty::ColorA},       {"sprite", AnimatedProperty::Sprite},
};

struct ModeName {
    std::string_view name;
    ConditionMode mode;
};

// ReadCondition's error text repeats these names, and Animator::ConditionsHold must have a case
// for each mode.
constexpr ModeName kModes[] = {{"equals", ConditionMode::Equals},
                               {"notEquals", ConditionMode::NotEquals},
                               {"greater", ConditionMode::Greater},
                               {"less", ConditionMode::Less}};

// Accepted as a transition's "from". ReadState refuses it as a state name, so it cannot be
// ambiguous there, and a "to" or "defaultState" of "*" fails as an unknown state.
constexpr std::string_view kAnyStateName = "*";

// Fail is relied on not to return, here and throughout the readers: no value is returned after it,
// and later code uses the checked values as valid.
AnimatedProperty ReadProperty(const Json& value, const std::string& where) {
    const std::string name = internal::ReadString(value, where);
    for (const PropertyName& p : kProperties) {
        if (p.name == name) {
            return p.property;
        }
    }
    Fail(where, Format("'{0}' is not an animated property (position.x, position.y, rotation, "
                       "scale.x, scale.y, color.r, color.g, color.b, color.a, sprite)",
                       name));
}

// A key is [time, value].
const Json& KeyPair(const Json& key, const std::string& where, float& time) {
    // The value is handed back unread, as a reference into the document, because its type depends
    // on the curve's property: [0.5, 2] suits a position and [0.5, "open"] a sprite.
    if (!key.is_array() || key.size() != 2) {
        Fail(where, "a key should be [time, value]");
    }
    time = internal::ReadFloat(key[0], Index(where, 0));
    if (time < 0) {
        Fail(Index(where, 0), "a key time cannot be negative");
    }
    return key[1];
}

// Also extends clip.paths, so curves that move the same node share one entry and the animator
// looks that node up once. Curves with the paths "", "Body" and "" get targets 0, 1 and 0, and
// leave two paths.
AnimationCurve ReadCurve(const Json& json, const std::string& where, AnimationClip& clip) {
    internal::RequireObject(json, where);
    AnimationCurve curve;
    const Json* path = internal::Optional(json, "path");
    // A curve without a path moves the animator's own node, just as an explicit empty path does.
    const std::string pathText = path ? internal::ReadString(*path, Child(where, "path")) : "";
    auto known = std::find(clip.paths.begin(), clip.paths.end(), pathText);
    // Taken before the push_back below, which can invalidate the iterator. For a new path the
    // distance to the end is the current size, which is exactly the index the path is about to
    // get.
    curve.target = static_cast<int>(known - clip.paths.begin());
    if (known == clip.paths.end()) {
        clip.paths.push_back(pathText);
    }
    // Must be read before the keys, since it decides whether their values are numbers or sprite
    // names.
    curve.property =
        ReadProperty(internal::Require(json, "property", where), Child(where, "property"));

    const std::string keysAt = Child(where, "keys");
    const Json& keys = internal::RequireArray(internal::Require(json, "keys", where), keysAt);
    // Sampling depends on this: Animator::ApplySprite indexes the sprite keys without testing for
    // an empty list.
    if (keys.empty()) {
        Fail(keysAt, "a curve needs at least one key");
    }
    float previous = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string keyAt = Index(keysAt, i);
        float time = 0;
        const Json& value = KeyPair(keys[i], keyAt, time);
        // Keys are not sorted here; the document has to list them in time order, and each one is
        // checked against the key before it.
        internal::RequireAscending(previous, time, keyAt);
        previous = time;
        // Just one of the two key lists is filled, the one ApplyPose reads for this property.
        if (curve.property == AnimatedProperty::Sprite) {
            curve.spriteKeys.push_back({time, internal::ReadName(value, Index(keyAt, 1))});
        } else {
            curve.keys.push_back({time, internal::ReadFloat(value, Index(keyAt, 1))});
        }
    }
    return curve;
}

AnimationClip ReadClip(const Json& json, const std::string& where) {
    internal::RequireObject(json, where);
    AnimationClip clip;
    clip.name = internal::ReadName(internal::Require(json, "name", where), Child(where, "name"));
    clip.length =
        internal::ReadFloat(internal::Require(json, "length", where), Child(where, "length"));
    // A clip's length becomes the divisor for normalized time, so an exit time of 1 means one full
    // play of the clip.
    if (clip.length <= 0) {
        Fail(Child(where, "length"), "a clip's length must be above 0 seconds");
    }
    clip.loop = internal::OptionalBool(json, "loop", where, false);
    // A clip may have no curves. It then moves nothing but still gives its state a length, which
    // makes it usable as a timed pause.
    if (const Json* curves = internal::Optional(json, "curves")) {
        const std::string curvesAt = Child(where, "curves");
        internal::RequireArray(*curves, curvesAt);
        for (std::size_t i = 0; i < curves->size(); ++i) {
            clip.curves.push_back(ReadCurve((*curves)[i], Index(curvesAt, i), clip));
        }
    }
    return clip;
}

// The -1 for an unknown name equals AnimatorState's value for "no clip", so a caller has to reject
// it or a misspelt name would pass as a state that moves nothing.
int FindClip(const AnimatorController& controller, std::string_view name) {
    for (std::size_t i = 0; i < controller.clips.size(); ++i) {
        if (controller.clips[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// For names that must exist: turns FindState's -1 into an error at the place of the reference. The
// controller's states must all have been read before this is called, or a reference to a later
// state would fail.
int RequireState(const AnimatorController& controller, const Json& value,
                 const std::string& where) {
    const std::string name = internal::ReadName(value, where);
    const int index = controller.FindState(name);
    if (index < 0) {
        Fail(where, Format("no state named '{0}'", name));
    }
    return index;
}

// Looks clip names up in the partly built controller, so its clips have to be complete by now.
AnimatorState ReadState(const Json& json, const std::string& where,
                        const AnimatorController& controller) {
    internal::RequireObject(json, where);
    AnimatorState state;
    state.name = internal::ReadName(internal::Require(json, "name", where), Child(where, "name"));
    if (state.name == kAnyStateName) {
        Fail(Child(where, "name"), "'*' stands for any state and cannot name one");
    }
    // Without a clip the index stays -1. A state may name a clip and a skeleton animation
    // together; the clip then sets the state's length.
    if (const Json* clip = internal::Optional(json, "clip")) {
        const std::string name = internal::ReadName(*clip, Child(where, "clip"));
        state.clip = FindClip(controller, name);
        if (state.clip < 0) {
            Fail(Child(where, "clip"), Format("no clip named '{0}'", name));
        }
    }
    state.speed = internal::OptionalFloat(json, "speed", where, 1);
    // Speed 0 is allowed and holds the state at time 0, where an exit time above 0 is not reached
    // and the state can be left only by conditions or Play.
    if (state.speed < 0) {
        Fail(Child(where, "speed"), "a state cannot play backwards (speed below 0)");
    }
    if (const Json* skeleton = internal::Optional(json, "skeletonAnimation")) {
        state.skeletonAnimation = internal::ReadName(*skeleton, Child(where, "skeletonAnimation"));
    }
    state.skeletonLoop = internal::OptionalBool(json, "skeletonLoop", where, false);
    return state;
}

// Stores the parameter's index rather than its name, so that checking it each frame needs no
// search. For example, mode "greater" with value 2 holds when the parameter is 3 but not when it
// is 2.
AnimatorCondition ReadCondition(const Json& json, const std::string& where,
                                const AnimatorController& controller) {
    internal::RequireObject(json, where);
    AnimatorCondition condition;
    const std::string parameterAt = Child(where, "parameter");
    const std::string parameter =
        internal::ReadName(internal::Require(json, "parameter", where), parameterAt);
    condition.parameter = controller.FindParameter(parameter);
    // Animator::ConditionsHold indexes its values with this number unchecked, so an unknown name
    // has to stop the load here.
    if (condition.parameter < 0) {
        Fail(parameterAt, Format("no parameter named '{0}'", parameter));
    }
    const std::string modeAt = Child(where, "mode");
    const std::string mode = internal::ReadString(internal::Require(json, "mode", where), modeAt);
    bool found = false;
    for (const ModeName& m : kModes) {
        if (m.name == mode) {
            condition.mode = m.mode;
            found = true;
        }
    }
    if (!found) {
        Fail(modeAt, Format("'{0}' is not a condition (equals, notEquals, greater, less)", mode));
    }
    condition.value =
        internal::ReadInt(internal::Require(json, "value", where), Child(where, "value"));
    return condition;
}

AnimatorTransition ReadTransition(const Json& json, const std::string& where,
                                  const AnimatorController& controller) {
    internal::RequireObject(json, where);
    AnimatorTransition transition;
    const Json& from = internal::Require(json, "from", where);
    // The type is tested first because get<std::string>() throws on another type. A non-string
    // goes on to RequireState, which reads it with its place in the document. When "*" matches,
    // `from` keeps its default, kAnyState.
    if (!(from.is_string() && from.get<std::string>() == kAnyStateName)) {
        transition.from = RequireState(controller, from, Child(where, "from"));
    }
    transition.to =
        RequireState(controller, internal::Require(json, "to", where), Child(where, "to"));
    if (const Json* exit = internal::Optional(json, "exitTime")) {
        transition.exitTime = internal::ReadFloat(*exit, Child(where, "exitTime"));
        // Values above 1 are accepted, since normalized time keeps growing past the first play:
        // 2.5 on a looping clip means halfway through the third round.
        if (*transition.exitTime < 0) {
            Fail(Child(where, "exitTime"), "an exit time cannot be negative");
        }
    }
    if (const Json* conditions = internal::Optional(json, "conditions")) {
        const std::string at = Child(where, "conditions");
        internal::RequireArray(*conditions, at);
        for (std::size_t i = 0; i < conditions->size(); ++i) {
            transition.conditions.push_back(
                ReadCondition((*conditions)[i], Index(at, i), controller));
        }
    }
    if (transition.conditions.empty() && !transition.exitTime) {
        // It would fire on every frame.
        Fail(where, "a transition needs conditions or an exit time");
    }
    return transition;
}

// Lookups return the first match, so a second item of the same name could not be referred to. The
// error points at the later one. The set holds views into the items' names, so the vector must not
// change while this runs.
template <class Item>
void RequireUniqueNames(const std::vector<Item>& items, const std::string& where) {
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!seen.insert(items[i].name).second) {
            Fail(Index(where, i), Format("the name '{0}' is used twice", items[i].name));
        }
    }
}

// The order of the sections matters: states refer to clips by name, transitions refer to states
// and parameters, and each name is resolved to an index as it is read. Parameters and clips
// therefore come first, then states, then the default state and the transitions. The order of the
// sections in the document itself is free.
AnimatorController ReadController(const Json& json, std::string_view sourceName) {
    internal::RequireObject(json, "");
    AnimatorController controller;
    const Json* name = internal::Optional(json, "name");
    controller.name = name ? internal::ReadName(*name, "name") : std::string(sourceName);

    if (const Json* parameters = internal::Optional(json, "parameters")) {
        internal::RequireObject(*parameters, "parameters");
        // Parameters are the keys of an object mapped to their default values, so two cannot share
        // a name and no uniqueness check follows. Their order does not matter to the document,
        // which refers to them by name.
        for (const auto& [key, value] : parameters->items()) {
            if (key.empty()) {
                Fail("parameters", "a parameter needs a name");
            }
            controller.parameters.push_back(
                {key, internal::ReadInt(value, Child("parameters", key))});
        }
    }
    if (const Json* clips = internal::Optional(json, "clips")) {
        internal::RequireArray(*clips, "clips");
        for (std::size_t i = 0; i < clips->size(); ++i) {
            controller.clips.push_back(ReadClip((*clips)[i], Index("clips", i)));
        }
        RequireUniqueNames(controller.clips, "clips");
    }

    const Json& states = internal::RequireArray(internal::Require(json, "states", ""), "states");
    // At least one state is required because an animator with a controller indexes states without
    // checking, starting from defaultState, which is 0 unless given.
    if (states.empty()) {
        Fail("states", "a state machine needs at least one state");
    }
    for (std::size_t i = 0; i < states.size(); ++i) {
        controller.states.push_back(ReadState(states[i], Index("states", i), controller));
    }
    // Runs before the default state and transitions are resolved, so that each name they use
    // stands for exactly one state.
    RequireUniqueNames(controller.states, "states");

    // When absent, the first state listed is the default.
    if (const Json* first = internal::Optional(json, "defaultState")) {
        controller.defaultState = RequireState(controller, *first, "defaultState");
    }
    if (const Json* transitions = internal::Optional(json, "transitions")) {
        internal::RequireArray(*transitions, "transitions");
        for (std::size_t i = 0; i < transitions->size(); ++i) {
            controller.transitions.push_back(
                ReadTransition((*transitions)[i], Index("transitions", i), controller));
        }
    }
    return controller;
}

}  // namespace

// A linear search by exact name. The index stays valid for as long as the controller's states are
// unchanged, which is why transitions and animators can store it.
int AnimatorController::FindState(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == parameterName) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// sourceName serves twice: it identifies the document in error messages, and it becomes the
// controller's name when the document gives none.
std::shared_ptr<const AnimatorController> LoadAnimatorController(std::string_view json,
                                                                 std::string_view sourceName) {
    return internal::ReadDocumentLogged<AnimatorController>(
        json, "Animation", sourceName,
        [&](const internal::Json& document) { return ReadController(document, sourceName); });
}

}  // namespace engine
