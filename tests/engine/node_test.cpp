/*
 * Tests scene nodes against a live Engine: how placement passes between parent and child, how
 * children are ordered, and how trees are cloned. Nodes are built with the static Create calls,
 * changed through their setters, then read back in both local and world terms. Components take
 * part in the cloning tests, where references inside the copied tree have to follow the copy.
 * Refused or partial operations are checked through captured log messages as well as through the
 * resulting state.
 */
#include "engine/node.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "support/recorder.h"

namespace engine {
namespace {

// Absolute tolerance per axis, since placements that go through float products and trigonometry
// may not come back exactly.
constexpr float kEps = 1e-4f;

// A failure is reported at the lines of this helper, so `what` has to name the case that caused
// it. The checks are non-fatal, so one bad axis does not hide the others.
void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
    EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

class NodeTest : public ::testing::Test {
protected:
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes to it
    // Declared last, so it is destroyed first, while the journal is still alive.
    Engine engine;
};

struct Placement {
    Vec3 position;
    // Degrees about z, counter-clockwise: 90 turns +x into +y.
    float rotation;
    Vec3 scale;
};

TEST_F(NodeTest, ReparentingKeepsWorldOrLocalPlacement) {
    // Parents of every kind; the child keeps a world placement that each can express exactly
    // (a rotated child under a non-uniform parent would need a skew, which no placement holds).
    struct Case {
        const char* name;
        Placement oldParent, newParent, child;
    };
    const Case cases[] = {
        {"translated", {{1, 2, 3}, 0, {1, 1, 1}}, {{-4, 5, 0}, 0, {1, 1, 1}}, {{2, 0, 1}, 30, {1, 1, 1}}},
        {"rotated", {{0, 0, 0}, 90, {1, 1, 1}}, {{3, 3, 0}, -45, {1, 1, 1}}, {{1, 0, 0}, 10, {1, 1, 1}}},
        {"uniform scale", {{1, 1, 0}, 30, {2, 2, 2}}, {{0, 0, 0}, 0, {0.5f, 0.5f, 0.5f}}, {{1, 2, 0}, 0, {1, 3, 1}}},
        {"non-uniform scale", {{0, 0, 0}, 0, {2, 4, 1}}, {{1, 0, 0}, 0, {0.5f, 2, 3}}, {{1, 1, 1}, 0, {1, 1, 1}}},
        {"mirrored", {{0, 0, 0}, 0, {-1, 1, 1}}, {{2, 0, 0}, 180, {1, 1, 1}}, {{1, 2, 0}, 20, {2, 2, 2}}},
    };
    for (const Case& c : cases) {
        for (bool keepWorld : {true, false}) {
            Node* from = Node::Create("from");
            Node* to = Node::Create("to");
            Node* child = Node::Create("child", from);
            from->SetLocalPosition(c.oldParent.position);
            from->SetLocalRotation(c.oldParent.rotation);
            from->SetLocalScale(c.oldParent.scale);
            to->SetLocalPosition(c.newParent.position);
            to->SetLocalRotation(c.newParent.rotation);
            to->SetLocalScale(c.newParent.scale);
            child->SetLocalPosition(c.child.position);
            child->SetLocalRotation(c.child.rotation);
            child->SetLocalScale(c.child.scale);
            // Held as a value from before the move, because the child's own matrix is derived from
            // its new parent afterwards.
            const Affine worldBefore = child->LocalToWorld();
            // Comparing a transformed point avoids depending on how a mirrored placement is split
            // up: scale (-1, 1) at 0 degrees equals scale (1, -1) at 180.
            const Vec3 probe(0.7f, -1.3f, 0.5f);

            // In the non-uniform case the child's world position is (2, 4, 1). Keeping it under
            // the new parent needs local position ((2 - 1) / 0.5, 4 / 2, 1 / 3) = (2, 2, 1/3).
            child->SetParent(to, keepWorld);
            ASSERT_EQ(child->Parent(), to);
            const std::string what = std::string(c.name) + (keepWorld ? " world" : " local");
            if (keepWorld) {
                ExpectNear(child->TransformPoint(probe), worldBefore.TransformPoint(probe), what);
            } else {
                // Without keepWorld the local values stay as they were set, and the world
                // placement changes with the parent.
                ExpectNear(child->LocalPosition(), c.child.position, what);
                EXPECT_NEAR(child->LocalRotation(), c.child.rotation, kEps) << what;
                ExpectNear(child->LocalScale(), c.child.scale, what);
            }
            // The child is under `to` by now, so it gets no Destroy call of its own.
            from->Destroy();
            to->Destroy();
            engine.RunFrame(0.016f);
        }
    }
}

TEST_F(NodeTest, WorldPositionAndRotationThroughParents) {
    Node* parent = Node::Create("p");
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalRotation(90);
    parent->SetLocalScale({2, 2, 1});
    Node* child = Node::Create("c", parent);
    child->SetLocalPosition({1, 0, 0});
    // Scale, then rotation, then translation: (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then
    // (10, 2, 0).
    ExpectNear(child->Position(), {10, 2, 0}, "child of rotated, scaled parent");
    child->SetPosition({0, 0, 5});
    ExpectNear(child->Position(), {0, 0, 5}, "set world position");
    // The inverse runs backwards: (0, 0, 5) less the parent's position is (-10, 0, 5), turned by
    // -90 it is (0, 10, 5), and divided by the scale it is (0, 5, 5).
    ExpectNear(child->LocalPosition(), {0, 5, 5}, "its local position");
    child->SetRotation(45);
    // World 45 less the parent's 90.
    EXPECT_NEAR(child->LocalRotation(), -45, kEps);
    ExpectNear(child->LossyScale(), {2, 2, 1}, "lossy scale");
}

TEST_F(NodeTest, SiblingOrderAndChildAccess) {
    Node* parent = Node::Create("p");
    Node* a = Node::Create("a", parent);
    Node* b = Node::Create("b", parent);
    Node* c = Node::Create("c", parent);
    // Names are single letters, so the joined string shows the child order.
    auto names = [&] {
        std::string s;
        for (int i = 0; i < parent->ChildCount(); ++i) s += parent->GetChild(i)->Name();
        return s;
    };
    EXPECT_EQ(names(), "abc");
    c->SetAsFirstSibling();
    EXPECT_EQ(names(), "cab");
    c->SetAsLastSibling();
    EXPECT_EQ(names(), "abc");
    // The index counts after the node is taken out: "bc" with a put in at 1 gives "bac".
    a->SetSiblingIndex(1);
    EXPECT_EQ(names(), "bac");
    // Indices past either end are clamped: 99 means last and -5 means first.
    a->SetSiblingIndex(99);
    EXPECT_EQ(names(), "bca");
    a->SetSiblingIndex(-5);
    EXPECT_EQ(names(), "abc");
    EXPECT_EQ(b->GetSiblingIndex(), 1);
    b->SetParent(parent);  // same parent: moves to the end
    EXPECT_EQ(names(), "acb");

    // Created only here, so the count below covers just the GetChild call with an index one past
    // the last child.
    LogCapture log;
    EXPECT_EQ(parent->GetChild(3), nullptr);
    EXPECT_EQ(log.CountOf(LogLevel::Error), 1u);

    Node* d = Node::Create("d", b);
    EXPECT_EQ(parent->Find("b/d"), d);
    EXPECT_EQ(parent->Find("b/x"), nullptr);
    // Holds for any depth: d is a grandchild of p.
    EXPECT_TRUE(d->IsChildOf(parent));

    // A node cannot go under its own descendant.
    parent->SetParent(d);
    // The refused call leaves the node where it was, still a root.
    EXPECT_EQ(parent->Parent(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "SetParent: 'p' cannot become a child of itself or of its own child"));

    Node* r1 = engine.GetScene().GetRoot(0);
    Node* r2 = Node::Create("r2");
    // Roots are ordered like siblings, so the former first root moves to index 1.
    r2->SetAsFirstSibling();
    EXPECT_EQ(engine.GetScene().GetRoot(0), r2);
    EXPECT_EQ(engine.GetScene().GetRoot(1), r1);
}

// A component that refers to a node of its own tree and to one outside it.
class Pointer : public Cloneable<Pointer> {
public:
    Ref<Node> inside, outside;
    int value = 0;
    // Only `inside` is remapped; `outside` is left alone, so a clone still points at the
    // original's external node.
    void RemapReferences(const CloneMap& map) override { inside = map.Remap(inside); }
};

TEST_F(NodeTest, CloneCopiesTreeComponentsAndRemapsInnerReferences) {
    auto tmpl = Node::CreateDetached("Cell");
    Node* logic = Node::Create("logic", tmpl.get());
    Node* collider = Node::Create("collider", tmpl.get());
    collider->SetActive(false);
    logic->SetLocalPosition({1, 2, 0});
    logic->AddComponent<testing_support::Recorder>(&journal, "r");
    Node* external = Node::Create("external");
    auto* p = tmpl->AddComponent<Pointer>();
    p->inside = collider;
    p->outside = external;
    p->value = 7;
    EXPECT_TRUE(journal.empty());  // templates never wake

    Node* copy = tmpl->Clone();
    EXPECT_TRUE(copy->InScene());
    EXPECT_EQ(copy->Name(), "Cell");
    ASSERT_EQ(copy->ChildCount(), 2);
    EXPECT_EQ(copy->GetChild(0)->LocalPosition(), Vec3(1, 2, 0));
    EXPECT_FALSE(copy->GetChild(1)->ActiveSelf());
    auto* pc = copy->GetComponent<Pointer>();
    ASSERT_NE(pc, nullptr);
    EXPECT_NE(pc, p);
    EXPECT_EQ(pc->value, 7);
    EXPECT_EQ(pc->inside.Get(), copy->GetChild(1));
    EXPECT_EQ(pc->outside.Get(), external);
    // Exactly one pair of calls, all from the copy, since the template's own recorder wrote
    // nothing.
    EXPECT_EQ(journal, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));

    // A clone of a scene node under a parent.
    Node* second = copy->Clone(external);
    EXPECT_EQ(second->Parent(), external);
    // Remapping works again on a copy: the reference moves from the first copy's collider to the
    // second's.
    EXPECT_EQ(second->GetComponent<Pointer>()->inside.Get(), second->GetChild(1));
}

// Derives from Component directly instead of Cloneable, which is what makes Clone skip it.
class Plain : public Component {};

TEST_F(NodeTest, ComponentWithoutCloneIsLeftOutWithAnError) {
    LogCapture log;
    Node* n = Node::Create("n");
    n->AddComponent<Plain>();
    Node* copy = n->Clone();
    // Only the component is dropped; the node itself is still copied.
    EXPECT_EQ(copy->GetComponent<Plain>(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Component Plain cannot be cloned; its copy is left out"));
}

}  // namespace
}  // namespace engine
