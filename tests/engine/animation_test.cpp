// Animator: transitions on parameters, exit times, normalized time, enabling and disabling,
// keyed node properties, clones, and controller documents that must be refused.
#include "engine/animation.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"

namespace engine {
namespace {

// One simulated frame. The tests count whole frames of this length, so 0.25 s is 15 frames, 0.3 s
// is 18 and 0.5 s is 30; changing it shifts all the frame counts below.
constexpr float kDt = 1.0f / 60.0f;

// Parses a document that is expected to be valid. The capture lets a failed load show the loader's
// last message in the test output. The check is an EXPECT because a gtest ASSERT cannot be used in
// a function that returns a value, so after a failure the caller still gets the null controller.
std::shared_ptr<const AnimatorController> Load(const std::string& json) {
    LogCapture log;
    auto controller = LoadAnimatorController(json, "test");
    EXPECT_TRUE(controller) << (log.Entries().empty() ? "" : log.Entries().back().message);
    return controller;
}

// The character's moves: idle until a step, a hop for one cell and a long hop for two, a
// landing once Step is back at 0, then idle again after the landing has played.
const char* const kCharacter = R"({
  "name": "character",
  "parameters": {"Step": 0},
  "clips": [
    {"name": "idle", "length": 1, "loop": true,
     "curves": [{"property": "scale.y", "keys": [[0, 1], [0.5, 0.9], [1, 1]]}]},
    {"name": "hop", "length": 0.3, "curves": [{"property": "position.y", "keys": [[0, 0], [0.3, 1]]}]},
    {"name": "hop_long", "length": 0.4, "curves": [{"property": "position.y", "keys": [[0, 0], [0.4, 2]]}]},
    {"name": "land", "length": 0.25, "curves": [{"property": "scale.x", "keys": [[0, 1.2], [0.25, 1]]}]}
  ],
  "states": [
    {"name": "Idle", "clip": "idle"}, {"name": "Hop", "clip": "hop"},
    {"name": "HopLong", "clip": "hop_long"}, {"name": "Land", "clip": "land"}
  ],
  "defaultState": "Idle",
  "transitions": [
    {"from": "*", "to": "Hop", "conditions": [{"parameter": "Step", "mode": "equals", "value": 1}]},
    {"from": "*", "to": "HopLong", "conditions": [{"parameter": "Step", "mode": "equals", "value": 2}]},
    {"from": "Hop", "to": "Land", "conditions": [{"parameter": "Step", "mode": "equals", "value": 0}]},
    {"from": "HopLong", "to": "Land", "conditions": [{"parameter": "Step", "mode": "equals", "value": 0}]},
    {"from": "Land", "to": "Idle", "exitTime": 1}
  ]
})";

// A brick's drop: half a second down and fading out.
const char* const kDrop = R"({
  "name": "drop",
  "clips": [{"name": "drop", "length": 0.5,
             "curves": [{"property": "position.y", "keys": [[0, 0], [0.5, -2]]}]}],
  "states": [{"name": "Drop", "clip": "drop"}]
})";

// Members are initialised in declaration order, so the engine has to stay above the node: it is
// constructed before Node::Create runs. The node's name matters too, as the test of missing
// targets expects 'model' in the error text.
class AnimationTest : public ::testing::Test {
protected:
    // Loads the document and hands the controller to a new Animator on the owner. Each call parses
    // the text again, so two animators made this way do not share a controller, unlike the clones
    // tested further down.
    Animator* AddAnimator(Node* owner, const std::string& json) {
        return owner->AddComponent<Animator>(Load(json));
    }

    Engine engine;
    Node* node = Node::Create("model");
};

// Each case is run in two steps: one frame with the condition false, which must leave the state at
// A, then one frame with the value under test. The first step shows that a later move to B comes
// from the changed value and not from the start-up.
TEST_F(AnimationTest, ConditionModesDecideWhetherATransitionFires) {
    // Threshold is the number written into the document and value is what the test sets
    // afterwards, so a row reads as "value, mode, threshold": {"greater", 1, 2} asks whether 2 is
    // greater than 1.
    struct Case {
        const char* mode;
        int threshold, value;
        bool fires;
    };
    // The rows with value equal to threshold pin the comparisons as strict: 1 is neither greater
    // nor less than 1. The last row, -4 less than -3, checks that negative numbers keep their sign
    // from the document to the comparison.
    const Case cases[] = {
        {"equals", 1, 1, true},     {"equals", 1, 2, false}, {"notEquals", 1, 2, true},
        {"notEquals", 1, 1, false}, {"greater", 1, 2, true}, {"greater", 1, 1, false},
        {"less", 1, 0, true},       {"less", 1, 1, false},   {"less", -3, -4, true},
    };
    for (const Case& c : cases) {
        // P starts where the condition does not hold, so only the value set below can fire it.
        const int start = std::string_view(c.mode) == "equals" ? c.threshold + 1 : c.threshold;
        // The starting value is 2 for "equals" with threshold 1, and the threshold itself for the
        // other modes, where 1 notEquals 1, 1 greater 1 and 1 less 1 are all false. The document
        // names no default state, so the check for A also relies on the first listed state being
        // the one that starts.
        const std::string json = R"({"parameters": {"P": )" + std::to_string(start) + R"(},
                "states": [{"name": "A"}, {"name": "B"}],
                "transitions": [{"from": "A", "to": "B", "conditions": [
                  {"parameter": "P", "mode": ")" +
                                 c.mode + R"(", "value": )" + std::to_string(c.threshold) + "}]}]}";
        // A fresh node for each case, destroyed at the end of the round, keeps the animators of
        // earlier cases from running along in the same engine.
        Node* owner = Node::Create(c.mode);
        Animator* animator = AddAnimator(owner, json);
        engine.RunFrame(kDt);
        ASSERT_EQ(animator->GetCurrentStateInfo(0).name, "A") << c.mode;
        animator->SetInteger("P", c.value);
        engine.RunFrame(kDt);
        EXPECT_EQ(animator->GetCurrentStateInfo(0).name, c.fires ? "B" : "A")
            << c.mode << " " << c.threshold << " with P = " << c.value;
        owner->Destroy();
    }
}

// P is 1 and passes "greater than 0", while Q is 5 and fails "not equal to 5". One true condition
// out of two must not be enough, and running three frames also rules out a transition that fires
// late. With Q at 4 both hold and the next frame moves to B.
TEST_F(AnimationTest, EveryConditionOfATransitionMustHold) {
    Animator* animator = AddAnimator(node, R"({"parameters": {"P": 0, "Q": 0},
      "states": [{"name": "A"}, {"name": "B"}],
      "transitions": [{"from": "A", "to": "B", "conditions": [
        {"parameter": "P", "mode": "greater", "value": 0},
        {"parameter": "Q", "mode": "notEquals", "value": 5}]}]})");
    animator->SetInteger("P", 1);
    animator->SetInteger("Q", 5);
    engine.RunFrames(3, kDt);
    EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "A");
    animator->SetInteger("Q", 4);
    engine.RunFrame(kDt);
    EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "B");
}

// Follows one full move through the controller. The any-state transitions start a hop, the return
// of Step to 0 ends it, and the exit time alone leads from Land to Idle, with no condition on that
// last transition.
TEST_F(AnimationTest, StepParameterDrivesTheCharacterThroughHopLandAndIdle) {
    Animator* animator = AddAnimator(node, kCharacter);
    auto state = [&] { return animator->GetCurrentStateInfo(0).name; };
    engine.RunFrame(kDt);
    EXPECT_EQ(state(), "Idle");

    animator->SetInteger("Step", 1);
    engine.RunFrame(kDt);
    EXPECT_EQ(state(), "Hop");
    // Step stays 1 for the whole move: the any-state transition must not restart the hop.
    engine.RunFrames(9, kDt);
    EXPECT_EQ(state(), "Hop");
    // The frame that takes the transition leaves the new state at time 0, so only the nine frames
    // after it count: 9/60 s of a 0.3 s clip is 0.5. A restart by the any-state transition would
    // keep this value near 0.
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 9 * kDt / 0.3f, 1e-4);

    // Hop has no exit time, so it is the parameter and not the end of the clip that leads to Land.
    // Here the hop is cut off halfway, at 0.15 s of its 0.3 s.
    animator->SetInteger("Step", 0);
    engine.RunFrame(kDt);
    EXPECT_EQ(state(), "Land");
    engine.RunFrames(14, kDt);  // 15 frames = the 0.25 s landing
    EXPECT_EQ(state(), "Land");
    // After 14 frames Land stands at 14/60/0.25, about 0.93, and stays. The 15th frame brings it
    // to 1 and must leave within that same frame, so a frame first advances the time and then
    // tests the exit time against the result.
    engine.RunFrame(kDt);
    EXPECT_EQ(state(), "Idle") << "the exit time lets Land leave once it has played";

    // A two-cell step interrupts whatever plays, even a one-cell hop.
    animator->SetInteger("Step", 1);
    engine.RunFrame(kDt);
    animator->SetInteger("Step", 2);
    engine.RunFrame(kDt);
    EXPECT_EQ(state(), "HopLong");
    // Taking a transition does not use up the parameter. It keeps its value until it is set again
    // or the animator stops.
    EXPECT_EQ(animator->GetInteger("Step"), 2);
}

// Exit time and conditions are joined by "and". Go is 1 from the start, yet after 29 frames the
// clip is only at 29/60/0.5, about 0.97, so A holds; frame 30 reaches 1 and lets it go. The clip
// has no curves because only its length matters here.
TEST_F(AnimationTest, ExitTimeHoldsATransitionBackUntilTheClipHasPlayed) {
    Animator* animator = AddAnimator(node, R"({"parameters": {"Go": 0},
      "clips": [{"name": "half", "length": 0.5}],
      "states": [{"name": "A", "clip": "half"}, {"name": "B"}],
      "transitions": [{"from": "A", "to": "B", "exitTime": 1,
                       "conditions": [{"parameter": "Go", "mode": "equals", "value": 1}]}]})");
    animator->SetInteger("Go", 1);
    engine.RunFrames(29, kDt);
    EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "A") << "conditions hold, clip not done";
    engine.RunFrame(kDt);
    EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "B");
}

TEST_F(AnimationTest, NormalizedTimeReachesOneWhenTheClipHasPlayedOnce) {
    Animator* drop = AddAnimator(node, kDrop);
    int frames = 0;
    // The cap of 100 frames turns a clock that never advances into a failed check instead of an
    // endless loop.
    while (drop->GetCurrentStateInfo(0).normalizedTime < 1 && frames < 100) {
        engine.RunFrame(kDt);
        ++frames;
    }
    // The count is exact, so the float steps added up over 30 frames must count as a full 1 on the
    // last of them. Being one frame late would already fail.
    EXPECT_EQ(frames, 30) << "0.5 s at 60 frames a second";
    EXPECT_FLOAT_EQ(node->LocalPosition().y, -2) << "a finished clip holds its last pose";
    engine.RunFrames(30, kDt);
    // Normalized time is not clamped for a clip that does not loop: 60 frames are 1 s, or 2
    // lengths of 0.5 s. Only the pose is held, so "finished" has to be tested as at least 1, never
    // as equal to 1.
    EXPECT_NEAR(drop->GetCurrentStateInfo(0).normalizedTime, 2, 1e-4) << "it keeps counting";
    EXPECT_FLOAT_EQ(node->LocalPosition().y, -2);

    // A looping clip counts its rounds and wraps its pose.
    Node* looping = Node::Create("looping");
    Animator* idle = AddAnimator(looping, kCharacter);
    engine.RunFrames(150, kDt);  // 2.5 s of a 1 s loop
    // The whole part counts the finished rounds and the fraction gives the place in the current
    // one. 2.5 therefore samples the curve at 0.5 s, exactly on the key with the value 0.9.
    EXPECT_NEAR(idle->GetCurrentStateInfo(0).normalizedTime, 2.5, 1e-4);
    EXPECT_TRUE(idle->GetCurrentStateInfo(0).loop);
    EXPECT_NEAR(looping->LocalScale().y, 0.9, 1e-4) << "halfway through the third round";
}

TEST_F(AnimationTest, DisabledAnimatorStandsStillAndEnablingPlaysFromTheStart) {
    // As a brick keeps it: switched off while intact, switched on to drop.
    Animator* drop = AddAnimator(node, kDrop);
    // Switched off before any frame has run, so the ten frames that follow must neither advance
    // the clock nor write a pose to the node.
    drop->SetEnabled(false);
    engine.RunFrames(10, kDt);
    EXPECT_FLOAT_EQ(drop->GetCurrentStateInfo(0).normalizedTime, 0);
    EXPECT_FLOAT_EQ(node->LocalPosition().y, 0);

    drop->SetEnabled(true);
    engine.RunFrames(16, kDt);
    EXPECT_EQ(drop->GetCurrentStateInfo(0).name, "Drop");
    // Only the 16 enabled frames count, none of the ten before: 16/60/0.5 is about 0.53, which
    // puts the node at about -1.07.
    EXPECT_NEAR(drop->GetCurrentStateInfo(0).normalizedTime, 16 * kDt / 0.5f, 1e-4);
    const float halfway = node->LocalPosition().y;
    EXPECT_LT(halfway, -0.5f);

    // Stopped midway, then restarted: the drop begins again rather than resuming.
    drop->SetEnabled(false);
    engine.RunFrames(5, kDt);
    // Disabling leaves the node in the last pose that was written. It does not return to where it
    // stood before the clip, which is why the position is set back by hand on the next line.
    EXPECT_FLOAT_EQ(node->LocalPosition().y, halfway);
    node->SetLocalPosition({0, 0, 0});  // the brick puts itself back when it is reset
    drop->SetEnabled(true);
    // Read before another frame runs, so the restart has to show as soon as the animator is
    // enabled. The frame after it then moves the node by a single step, to -2 * (1/60) / 0.5,
    // about -0.07.
    EXPECT_FLOAT_EQ(drop->GetCurrentStateInfo(0).normalizedTime, 0);
    engine.RunFrame(kDt);
    EXPECT_NEAR(drop->GetCurrentStateInfo(0).normalizedTime, kDt / 0.5f, 1e-4);
    EXPECT_NEAR(node->LocalPosition().y, -2 * kDt / 0.5f, 1e-4);
}

// The reset comes in two parts: parameters return to their defaults when the animator stops, the
// state returns to the default one when it starts again. Resetting the parameters at the start
// instead would wipe a value set in between, which the last part of this test relies on.
TEST_F(AnimationTest, StoppingRestartsAtTheDefaultStateWithParametersAtTheirDefaults) {
    Animator* animator = AddAnimator(node, kCharacter);
    animator->SetInteger("Step", 2);
    engine.RunFrame(kDt);
    ASSERT_EQ(animator->GetCurrentStateInfo(0).name, "HopLong");

    // Deactivating the node stops the animator just as SetEnabled(false) does, so both ways must
    // give the same reset.
    node->SetActive(false);  // the character hidden while the revive dialog shows
    EXPECT_EQ(animator->GetInteger("Step"), 0);
    EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "HopLong") << "nothing moves while stopped";
    node->SetActive(true);
    EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "Idle");
    // One more frame shows that Step really is back at 0. Had it kept its 2, the any-state
    // transition would fire now and lead to HopLong again.
    engine.RunFrame(kDt);
    EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "Idle");

    // A value set while stopped is what the next start sees.
    animator->SetEnabled(false);
    animator->SetInteger("Step", 1);
    animator->SetEnabled(true);
    engine.RunFrame(kDt);
    EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "Hop");
}

// One clip keys several properties on three levels of nodes. Paths are relative to the animator's
// node, an empty or absent path means that node itself, and a slash steps down to a child.
TEST_F(AnimationTest, ClipsMoveThePropertiesTheyKey) {
    Node* body = Node::Create("Body", node);
    Node* arm = Node::Create("Arm", body);
    auto* renderer = body->AddComponent<SpriteRenderer>();
    node->SetLocalPosition({0, 0, 7});
    // The transparent comparator std::less<> lets the lookup below search with a string_view
    // without first building a std::string.
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
    for (const char* name : {"open", "shut"}) {
        auto sprite = std::make_shared<Sprite>();
        sprite->name = name;
        sprites[name] = sprite;
    }
    auto* animator = AddAnimator(node, R"({
      "clips": [{"name": "all", "length": 2, "curves": [
        {"property": "position.x", "keys": [[0, 0], [2, 4]]},
        {"path": "", "property": "position.y", "keys": [[1, 10], [2, 20]]},
        {"path": "Body", "property": "rotation", "keys": [[0, 0], [2, 90]]},
        {"path": "Body/Arm", "property": "scale.x", "keys": [[0, 1], [2, 3]]},
        {"path": "Body/Arm", "property": "scale.y", "keys": [[0, 2]]},
        {"path": "Body", "property": "color.r", "keys": [[0, 1], [2, 0]]},
        {"path": "Body", "property": "color.a", "keys": [[0, 0], [1, 1]]},
        {"path": "Body", "property": "sprite", "keys": [[0, "open"], [1.5, "shut"]]}
      ]}],
      "states": [{"name": "All", "clip": "all"}]})");
    // The lambda holds the map by reference, so the map has to outlive the frames that are run.
    // The return type is spelled out because the map holds pointers to non-const sprites while the
    // lookup gives out pointers to const ones.
    animator->SetSpriteLookup([&](std::string_view name) -> std::shared_ptr<const Sprite> {
        auto it = sprites.find(name);
        return it == sprites.end() ? nullptr : it->second;
    });

    struct Expect {
        float at;
        Vec3 position;
        float rotation;
        Vec2 armScale;
        Color color;
        const char* sprite;
    };
    // At 0.5 s, x is a quarter of the way from 0 to 4, so 1; y is held at its first key, 10, until
    // 1 s. At 1.5 s, y is halfway from 10 to 20, so 15. Sprites are not blended: "open" holds
    // until its successor's time, and "shut" applies exactly at 1.5 s. At 3 s, past the 2 s
    // length, each curve gives its last key.
    const Expect expects[] = {
        {0.5f, {1, 10, 7}, 22.5f, {1.5f, 2}, {0.75f, 1, 1, 0.5f}, "open"},
        {1.5f, {3, 15, 7}, 67.5f, {2.5f, 2}, {0.25f, 1, 1, 1}, "shut"},
        {3.0f, {4, 20, 7}, 90, {3, 2}, {0, 1, 1, 1}, "shut"},
    };
    float played = 0;
    for (const Expect& e : expects) {
        // RunFrame takes the length of the step, not a point in time, so the time already played
        // is subtracted: the steps are 0.5, 1 and 1.5 s. The pose must depend on the total time
        // only, not on how many frames led to it.
        engine.RunFrame(e.at - played);
        played = e.at;
        const std::string at = "at " + std::to_string(e.at) + " s";
        EXPECT_NEAR(node->LocalPosition().x, e.position.x, 1e-4) << at;
        EXPECT_NEAR(node->LocalPosition().y, e.position.y, 1e-4) << at << " (before its first key)";
        EXPECT_FLOAT_EQ(node->LocalPosition().z, e.position.z) << at << " z is not keyed";
        EXPECT_NEAR(body->LocalRotation(), e.rotation, 1e-3) << at;
        EXPECT_NEAR(arm->LocalScale().x, e.armScale.x, 1e-4) << at;
        EXPECT_NEAR(arm->LocalScale().y, e.armScale.y, 1e-4) << at;
        EXPECT_NEAR(renderer->GetColor().r, e.color.r, 1e-4) << at;
        EXPECT_NEAR(renderer->GetColor().g, e.color.g, 1e-4) << at << " g is not keyed";
        EXPECT_NEAR(renderer->GetColor().a, e.color.a, 1e-4) << at;
        // An ASSERT, because the next line dereferences the sprite.
        ASSERT_TRUE(renderer->GetSprite()) << at;
        EXPECT_EQ(renderer->GetSprite()->name, e.sprite) << at;
    }
}

// The clip mixes one curve whose path leads nowhere, one that needs a SpriteRenderer the node
// lacks, and one that works. A curve without a target must be skipped by itself and not stop the
// rest of the clip.
TEST_F(AnimationTest, MissingTargetsAndNamesAreReportedOnceAndChangeNothing) {
    LogCapture log;
    Node* body = Node::Create("Body", node);
    auto* animator = AddAnimator(node, R"({"parameters": {"Step": 0},
      "clips": [{"name": "c", "length": 1, "loop": true, "curves": [
        {"path": "Nowhere", "property": "position.x", "keys": [[0, 5]]},
        {"path": "Body", "property": "color.a", "keys": [[0, 0.5]]},
        {"path": "", "property": "position.y", "keys": [[0, 3]]}]}],
      "states": [{"name": "S", "clip": "c"}]})");
    engine.RunFrames(5, kDt);
    EXPECT_FLOAT_EQ(node->LocalPosition().y, 3) << "the curves that have a target still play";
    EXPECT_FLOAT_EQ(body->LocalPosition().x, 0);
    EXPECT_TRUE(log.Contains(
        LogLevel::Error, "Animator on 'model': clip 'c' moves 'Nowhere', which is not below it"));
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Animator: clip 'c' colours 'Body', which has no SpriteRenderer"));
    // The pose is applied on all five frames, so a report made on each of them would give ten
    // errors instead of two.
    EXPECT_EQ(log.CountOf(LogLevel::Error), 2u) << "each said once, not every frame";

    // Setting an unknown parameter warns and does not create it, so reading it afterwards still
    // gives 0. The 'test' in the warnings is the name that Load passes to the loader.
    animator->SetInteger("Jump", 1);
    EXPECT_EQ(animator->GetInteger("Jump"), 0);
    animator->Play("Fly");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator 'test': no parameter 'Jump' to set"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator 'test': no state 'Fly' to play"));
    EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "S");
    // An index other than 0 yields a state info with an empty name, not a repeat of the current
    // state.
    EXPECT_EQ(animator->GetCurrentStateInfo(1).name, "");
}

// The controller is held as a pointer to const and shared, so whatever changes during play, such
// as the state, its time and the parameter values, has to live in each Animator.
TEST_F(AnimationTest, ClonesShareTheControllerButPlayOnTheirOwn) {
    std::unique_ptr<Node> prefab = Node::CreateDetached("role");
    prefab->AddComponent<Animator>(Load(kCharacter));
    Node* first = prefab->Clone();
    Node* second = prefab->Clone();
    auto* a = first->GetComponent<Animator>();
    auto* b = second->GetComponent<Animator>();
    ASSERT_TRUE(a && b);
    // Compares the pointers, not the contents: cloning must hand on the same controller object and
    // not a copy of it.
    EXPECT_EQ(a->Controller(), b->Controller());
    EXPECT_EQ(a->Controller(), prefab->GetComponent<Animator>()->Controller());

    a->SetInteger("Step", 1);
    engine.RunFrames(6, kDt);
    EXPECT_EQ(a->GetCurrentStateInfo(0).name, "Hop");
    EXPECT_EQ(b->GetCurrentStateInfo(0).name, "Idle");
    EXPECT_EQ(b->GetInteger("Step"), 0);
    // Six frames were run, but the first one only takes the transition and leaves Hop at time 0.
    // Five frames of play give 5/60/0.3, about 0.28, on a curve that rises from 0 to 1.
    EXPECT_NEAR(first->LocalPosition().y, 5 * kDt / 0.3f, 1e-4);
    EXPECT_FLOAT_EQ(second->LocalPosition().y, 0);

    // A copy of one that is playing starts afresh.
    Node* third = first->Clone();
    auto* c = third->GetComponent<Animator>();
    // The source still has Step at 1 and is in Hop, so a 0 here shows that the clone took the
    // parameter's default and not the current value.
    EXPECT_EQ(c->GetInteger("Step"), 0);
    engine.RunFrame(kDt);
    EXPECT_EQ(c->GetCurrentStateInfo(0).name, "Idle");
    // The idle clip is 1 s long, so its normalized time equals the seconds played: one frame since
    // the clone was made, with nothing carried over from the source's clock.
    EXPECT_NEAR(c->GetCurrentStateInfo(0).normalizedTime, kDt, 1e-5);
}

// Loading needs no engine, so this is a plain TEST without the fixture. A refused document must
// yield a null controller and exactly one error that says where in the document the fault lies.
TEST(AnimationLoad, MalformedControllersAreRefusedWithOneClearError) {
    // The message is only searched for within the logged text, so a row may give just the path and
    // the reason. The json is a std::string because some rows are put together by the helpers
    // below.
    struct Case {
        const char* what;
        std::string json;
        const char* message;
    };
    const std::string states = R"("states": [{"name": "A"}, {"name": "B"}])";
    // Wraps a single curve in a controller that is otherwise valid, so that the curve is the only
    // thing the loader can object to. Its path always begins with clips[0].curves[0].
    auto clip = [](const std::string& body) {
        return R"({"clips": [{"name": "c", "length": 1, "curves": [)" + body +
               R"(]}], "states": [{"name": "A", "clip": "c"}]})";
    };
    // Does the same for a single transition, with the states A and B and the parameter P declared.
    // A row that names Z or Q therefore fails on that name alone.
    auto transition = [&](const std::string& body) {
        return R"({"parameters": {"P": 0}, )" + states + R"(, "transitions": [)" + body + "]}";
    };
    // Paths count from 0 and go down to the single element: in keys[0][1] the first index is the
    // key and the second its value, while keys[0][0] is its time. The two out-of-range rows are
    // well-formed JSON numbers that are too large for their field; 99999999999, for one, lies
    // above the 32-bit limit of 2147483647.
    const Case cases[] = {
        {"empty", "", "Animation 'bad': not valid JSON"},
        {"truncated", R"({"states": [)", "Animation 'bad': not valid JSON"},
        {"not an object", "[1, 2]",
         "Animation 'bad': the document: should be an object, found an array"},
        {"no states", "{}", "Animation 'bad': states: is missing"},
        {"empty states", R"({"states": []})", "states: a state machine needs at least one state"},
        {"state is a number", R"({"states": [3]})",
         "states[0]: should be an object, found a number"},
        {"unnamed state", R"({"states": [{"name": ""}]})", "states[0].name: should not be empty"},
        {"twice the same state", R"({"states": [{"name": "A"}, {"name": "A"}]})",
         "states[1]: the name 'A' is used twice"},
        {"star as a state", R"({"states": [{"name": "*"}]})",
         "states[0].name: '*' stands for any state"},
        {"unknown clip", R"({"states": [{"name": "A", "clip": "nope"}]})",
         "states[0].clip: no clip named 'nope'"},
        {"backwards speed", R"({"states": [{"name": "A", "speed": -1}]})",
         "states[0].speed: a state cannot play backwards"},
        {"unknown default", R"({"states": [{"name": "A"}], "defaultState": "Z"})",
         "defaultState: no state named 'Z'"},
        {"zero-length clip",
         R"({"clips": [{"name": "c", "length": 0}], "states": [{"name": "A"}]})",
         "clips[0].length: a clip's length must be above 0 seconds"},
        {"huge number", R"({"clips": [{"name": "c", "length": 1e300}], "states": [{"name": "A"}]})",
         "clips[0].length: is out of range"},
        {"unknown property", clip(R"({"property": "size", "keys": [[0, 1]]})"),
         "clips[0].curves[0].property: 'size' is not an animated property"},
        {"no keys", clip(R"({"property": "rotation", "keys": []})"),
         "clips[0].curves[0].keys: a curve needs at least one key"},
        {"key not a pair", clip(R"({"property": "rotation", "keys": [[0, 1, 2]]})"),
         "clips[0].curves[0].keys[0]: a key should be [time, value]"},
        {"keys out of order", clip(R"({"property": "rotation", "keys": [[0.5, 1], [0.2, 2]]})"),
         "clips[0].curves[0].keys[1]: key time 0.2 comes before the previous key's 0.5"},
        {"negative time", clip(R"({"property": "rotation", "keys": [[-1, 1]]})"),
         "clips[0].curves[0].keys[0][0]: a key time cannot be negative"},
        {"sprite key is a number", clip(R"({"property": "sprite", "keys": [[0, 4]]})"),
         "clips[0].curves[0].keys[0][1]: should be a string, found a number"},
        {"number key is text", clip(R"({"property": "color.a", "keys": [[0, "half"]]})"),
         "clips[0].curves[0].keys[0][1]: should be a number, found a string"},
        {"transition to nowhere", transition(R"({"from": "A", "to": "Z", "exitTime": 1})"),
         "transitions[0].to: no state named 'Z'"},
        {"transition without from", transition(R"({"to": "B", "exitTime": 1})"),
         "transitions[0].from: is missing"},
        {"transition that always fires", transition(R"({"from": "A", "to": "B"})"),
         "transitions[0]: a transition needs conditions or an exit time"},
        {"unknown parameter",
         transition(
             R"({"from": "A", "to": "B", "conditions": [{"parameter": "Q", "mode": "equals", "value": 1}]})"),
         "transitions[0].conditions[0].parameter: no parameter named 'Q'"},
        {"unknown mode",
         transition(
             R"({"from": "A", "to": "B", "conditions": [{"parameter": "P", "mode": "atLeast", "value": 1}]})"),
         "transitions[0].conditions[0].mode: 'atLeast' is not a condition"},
        {"fractional value",
         transition(
             R"({"from": "A", "to": "B", "conditions": [{"parameter": "P", "mode": "equals", "value": 1.5}]})"),
         "transitions[0].conditions[0].value: should be a whole number, found a number"},
        {"value beyond int",
         transition(
             R"({"from": "A", "to": "B", "conditions": [{"parameter": "P", "mode": "equals", "value": 99999999999}]})"),
         "transitions[0].conditions[0].value: is out of range"},
        {"parameter not a number", R"({"parameters": {"P": "zero"}, "states": [{"name": "A"}]})",
         "parameters.P: should be a whole number, found a string"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the count of one entry free of the messages from
        // earlier rows.
        LogCapture log;
        EXPECT_EQ(LoadAnimatorController(c.json, "bad"), nullptr) << c.what;
        // One fault must not set off follow-up errors. It is an ASSERT because the checks below
        // read the first entry, which has to exist.
        ASSERT_EQ(log.Entries().size(), 1u) << c.what;
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Error) << c.what;
        EXPECT_NE(log.Entries()[0].message.find(c.message), std::string::npos)
            << c.what << ": " << log.Entries()[0].message;
        // With a start position of 0, rfind can only match at the very beginning, so this tests
        // for a prefix. It is needed because the search above accepts the text anywhere, and many
        // rows leave the document's name out.
        EXPECT_EQ(log.Entries()[0].message.rfind("Animation 'bad': ", 0), 0u) << c.what;
    }
}

}  // namespace
}  // namespace engine
