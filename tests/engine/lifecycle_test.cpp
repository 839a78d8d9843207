// The life-cycle order of components, as docs/architecture.md writes it down.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/recorder.h"

namespace engine {
namespace {

using testing_support::Recorder;
using Journal = std::vector<std::string>;

constexpr float kDt = 1.0f / 60.0f;

class Lifecycle : public ::testing::Test {
protected:
    // Hands over the entries and leaves the journal empty, so each expectation covers only the
    // hooks run since the last Take.
    Journal Take() { return std::exchange(journal, {}); }
    Journal journal;  // outlives the engine, whose teardown still writes to it
    Engine engine;
};

TEST_F(Lifecycle, HookOrderAcrossAddFirstFrameDisableEnableAndDestroy) {
    Node* node = Node::Create("a");
    auto* r = node->AddComponent<Recorder>(&journal, "a");
    // Awake and OnEnable run inside AddComponent, while Start waits for the first frame.
    EXPECT_EQ(Take(), (Journal{"a:Awake", "a:OnEnable"}));

    engine.RunFrame(kDt);
    EXPECT_EQ(Take(), (Journal{"a:Start", "a:Update", "a:LateUpdate"}));

    engine.RunFrame(kDt);
    EXPECT_EQ(Take(), (Journal{"a:Update", "a:LateUpdate"}));

    r->SetEnabled(false);
    // The repeated call changes no state, so the journal below holds one OnDisable and not two.
    r->SetEnabled(false);
    engine.RunFrame(kDt);
    EXPECT_EQ(Take(), (Journal{"a:OnDisable"}));

    r->SetEnabled(true);
    engine.RunFrame(kDt);
    EXPECT_EQ(Take(), (Journal{"a:OnEnable", "a:Update", "a:LateUpdate"}));  // no second Start

    node->Destroy();
    EXPECT_EQ(Take(), Journal{});  // deferred
    engine.RunFrame(kDt);
    // A node marked for destruction still gets its full frame of updates; OnDisable and OnDestroy
    // follow at the end of it.
    EXPECT_EQ(Take(), (Journal{"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
    engine.RunFrame(kDt);
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(Lifecycle, ComponentOnInactiveNodeWakesOnFirstActivation) {
    Node* node = Node::Create("a");
    node->SetActive(false);
    node->AddComponent<Recorder>(&journal, "a");
    engine.RunFrame(kDt);
    // Neither adding the component nor running a frame wakes it while its node is inactive.
    EXPECT_EQ(Take(), Journal{});
    node->SetActive(true);
    engine.RunFrame(kDt);
    EXPECT_EQ(Take(), (Journal{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));
}

TEST_F(Lifecycle, DisabledComponentWakesButNeverEnablesOrStarts) {
    Node* node = Node::Create("a");
    node->SetActive(false);
    auto* r = node->AddComponent<Recorder>(&journal, "a");
    r->SetEnabled(false);
    node->SetActive(true);
    engine.RunFrame(kDt);
    // Awake depends on the node being active, whereas OnEnable and Start also need the component
    // to be enabled.
    EXPECT_EQ(Take(), (Journal{"a:Awake"}));
    node->Destroy();
    engine.RunFrame(kDt);
    // OnDisable is the partner of OnEnable, which never ran here, so only OnDestroy is written.
    EXPECT_EQ(Take(), (Journal{"a:OnDestroy"}));
}

TEST_F(Lifecycle, ParentDeactivationReachesEachComponentBelowOnceAndRestoresOnlyEnabledOnes) {
    Node* root = Node::Create("root");
    Node* child = Node::Create("child", root);
    Node* grandchild = Node::Create("grandchild", child);
    root->AddComponent<Recorder>(&journal, "root");
    auto* off = child->AddComponent<Recorder>(&journal, "child-off");
    grandchild->AddComponent<Recorder>(&journal, "grandchild");
    off->SetEnabled(false);
    engine.RunFrame(kDt);
    Take();

    root->SetActive(false);
    // The parent is told before its descendants. The disabled component on child is skipped, but
    // the walk still goes on below it to grandchild.
    EXPECT_EQ(Take(), (Journal{"root:OnDisable", "grandchild:OnDisable"}));
    child->SetActive(false);  // already inactive in the hierarchy: nothing to hear
    root->SetActive(false);
    EXPECT_EQ(Take(), Journal{});
    EXPECT_FALSE(grandchild->ActiveInHierarchy());
    // A node's own flag is not touched by its ancestors; only its state in the hierarchy follows
    // them.
    EXPECT_TRUE(grandchild->ActiveSelf());

    // This is silent because root is still inactive. Without it, child's own flag would keep
    // grandchild off when root comes back.
    child->SetActive(true);
    root->SetActive(true);
    EXPECT_EQ(Take(), (Journal{"root:OnEnable", "grandchild:OnEnable"}));
    EXPECT_FALSE(off->Enabled());
    EXPECT_FALSE(off->IsLive());
}

TEST_F(Lifecycle, ReparentingUnderInactiveNodeDisables) {
    Node* hidden = Node::Create("hidden");
    hidden->SetActive(false);
    Node* node = Node::Create("node");
    node->AddComponent<Recorder>(&journal, "n");
    Take();
    // Re-parenting applies the new parent's state at once, with no frame needed, and moving back
    // to the root level undoes it the same way.
    node->SetParent(hidden);
    EXPECT_EQ(Take(), (Journal{"n:OnDisable"}));
    node->SetParent(nullptr);
    EXPECT_EQ(Take(), (Journal{"n:OnEnable"}));
}

TEST_F(Lifecycle, DestroyedNodeHandleReadsNullFromNextFrameAndHooksStop) {
    Node* root = Node::Create("root");
    Node* child = Node::Create("child", root);
    auto* r = child->AddComponent<Recorder>(&journal, "c");
    // Handles to the child and its component are held too, to show that destroying only the root
    // clears all three.
    Ref<Node> rootRef(root), childRef(child);
    Ref<Recorder> recorderRef(r);
    engine.RunFrame(kDt);
    Take();

    root->Destroy();
    EXPECT_TRUE(rootRef);  // alive until the frame ends
    EXPECT_TRUE(childRef);
    engine.RunFrame(kDt);
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(engine.GetScene().RootCount(), 0);
    // The last frame wrote its own updates and teardown hooks; dropping them lets the three frames
    // below prove that nothing more arrives.
    Take();
    engine.RunFrames(3, kDt);
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(Lifecycle, DestroyingOneComponentLeavesTheNode) {
    Node* node = Node::Create("n");
    auto* a = node->AddComponent<Recorder>(&journal, "a");
    node->AddComponent<Recorder>(&journal, "b");
    engine.RunFrame(kDt);
    Take();
    a->Destroy();
    engine.RunFrame(kDt);
    // Frames run phase by phase: every Update comes before the first LateUpdate. The destroyed
    // component takes part in both before its teardown.
    EXPECT_EQ(Take(), (Journal{"a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate",
                               "a:OnDisable", "a:OnDestroy"}));
    EXPECT_EQ(node->Components().size(), 1u);
    EXPECT_EQ(node->GetComponent<Recorder>()->Tag(), "b");
}

// A component that changes the tree from inside its hooks.
class TreeChanger : public Component {
public:
    std::function<void()> onUpdate, onDisable;
    void Update() override {
        // Calling an empty std::function throws, so a hook left unset is skipped.
        if (onUpdate) onUpdate();
    }
    void OnDisable() override {
        if (onDisable) onDisable();
    }
};

TEST_F(Lifecycle, ChangesDuringWalksTakeEffectWithoutDisturbingThem) {
    Node* a = Node::Create("a");
    Node* b = Node::Create("b");
    auto* changer = a->AddComponent<TreeChanger>();
    b->AddComponent<Recorder>(&journal, "b");
    Node* late = nullptr;
    changer->onUpdate = [&] {
        // The guard makes the change happen once, in the first frame; later updates find late set
        // and do nothing.
        if (!late) {
            late = Node::Create("late");
            late->AddComponent<Recorder>(&journal, "late");
            b->SetActive(false);  // b leaves the update list mid-walk
        }
    };
    Take();
    engine.RunFrame(kDt);
    // b was live before a's Update ran, but is skipped once disabled; late starts next frame
    // and gets no LateUpdate before its Start.
    EXPECT_EQ(Take(), (Journal{"b:Start", "late:Awake", "late:OnEnable", "b:OnDisable"}));
    engine.RunFrame(kDt);
    EXPECT_EQ(Take(), (Journal{"late:Start", "late:Update", "late:LateUpdate"}));

    // A hook that destroys and re-parents during a deactivation walk.
    Node* parent = Node::Create("parent");
    Node* first = Node::Create("first", parent);
    Node* second = Node::Create("second", parent);
    auto* c = first->AddComponent<TreeChanger>();
    second->AddComponent<Recorder>(&journal, "second");
    // The walk reaches first before second, so this moves second away while the walk still has it
    // ahead. As a root it stays active and must hear neither OnDisable nor OnEnable, which is why
    // the journal ends up empty.
    c->onDisable = [&] { second->SetParent(nullptr); };
    Take();
    parent->SetActive(false);
    EXPECT_EQ(second->Parent(), nullptr);
    EXPECT_TRUE(second->ActiveInHierarchy());
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(Lifecycle, FocusReachesLiveComponents) {
    Node* a = Node::Create("a");
    a->AddComponent<Recorder>(&journal, "a");
    Node* b = Node::Create("b");
    b->AddComponent<Recorder>(&journal, "b");
    b->SetActive(false);
    Take();
    engine.SetFocus(false);
    engine.SetFocus(true);
    // Focus changes are delivered at once, without a frame, and the component on the inactive node
    // b hears neither.
    EXPECT_EQ(Take(), (Journal{"a:Unfocus", "a:Focus"}));
}

TEST_F(Lifecycle, SceneReplacementKeepsMarkedRoots) {
    Node* kept = Node::Create("kept");
    kept->SetKeepOnSceneChange(true);
    Node* gone = Node::Create("gone");
    Ref<Node> keptRef(kept), goneRef(gone);
    engine.GetScene().ReplaceScene();
    // The unmarked root goes by the end of this frame, so its handle is read only afterwards.
    engine.RunFrame(kDt);
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(goneRef);
}

TEST_F(Lifecycle, FindFirstSkipsDestroyedAndInactiveUnlessAsked) {
    Node* a = Node::Create("a");
    auto* ra = a->AddComponent<Recorder>(&journal, "a");
    Node* b = Node::Create("b");
    auto* rb = b->AddComponent<Recorder>(&journal, "b");
    EXPECT_EQ(engine.GetScene().FindFirst<Recorder>(), ra);
    a->Destroy();
    // A destroyed node is passed over immediately, although it stays alive until a frame ends.
    EXPECT_EQ(engine.GetScene().FindFirst<Recorder>(), rb);
    b->SetActive(false);
    EXPECT_EQ(engine.GetScene().FindFirst<Recorder>(), nullptr);
    // Passing true admits inactive nodes but not destroyed ones: the answer is rb and not ra.
    // Finding a node by name, below, also sees the inactive b.
    EXPECT_EQ(engine.GetScene().FindFirst<Recorder>(true), rb);
    EXPECT_EQ(engine.GetScene().FindNode("b"), b);
}

TEST_F(Lifecycle, SceneTeardownDisablesAndDestroysEverything) {
    {
        Engine* current = &Engine::Current();
        ASSERT_EQ(current, &engine);
    }
    Node::Create("x")->AddComponent<Recorder>(&journal, "x");
    Take();
    // Ending the engine by hand lets the test read the hooks its teardown writes. A new one must
    // then be built in the same storage, because the fixture destroys its engine member again when
    // the test ends.
    engine.~Engine();
    new (&engine) Engine();
    EXPECT_EQ(Take(), (Journal{"x:OnDisable", "x:OnDestroy"}));
}

}  // namespace
}  // namespace engine
