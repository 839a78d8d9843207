// Cloning remaps the reference members a class registered with the global component registry:
// every shape a bind may hold (Ref, pointer, lists of them; nodes and components), inside the
// tree to the copy, outside it kept, null and stale left as they are; after the component's own
// RemapReferences, and never for a class the registry does not know.
#include <gtest/gtest.h>

#include <vector>

#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/node.h"

namespace engine {
namespace {

// A control of the tree the bind points at.
class Knob final : public Cloneable<Knob> {};

// Stands for a view's bind: one member of each reference shape, and a plain value.
class KnobBind final : public Cloneable<KnobBind> {
public:
    Ref<Node> node;
    Ref<Knob> knob;
    Node* nodePointer = nullptr;
    Knob* knobPointer = nullptr;
    std::vector<Ref<Node>> nodes;
    std::vector<Knob*> knobPointers;
    Ref<Node> outside;
    Ref<Knob> none;
    Ref<Node> stale;
    int count = 0;

    // Not a template field: only its own remapping moves it. It also tells what it saw.
    Ref<Node> ownField;
    bool sawSourceReferences = false;
    void RemapReferences(const CloneMap& map) override {
        ownField = map.Remap(ownField);
        sawSourceReferences = map.Remap(node).Id() != node.Id();
    }
};

// The same members, in a class the global registry never hears of.
class UnknownBind final : public Cloneable<UnknownBind> {
public:
    Ref<Node> node;
};

void RegisterOnce() {
    static const bool registered = [] {
        ComponentRegistry& registry = ComponentRegistry::Global();
        registry.Add<Knob>("CloneMembersTestKnob");
        registry.Add<KnobBind>("CloneMembersTestKnobBind")
            .Member("node", &KnobBind::node)
            .Member("knob", &KnobBind::knob)
            .Member("nodePointer", &KnobBind::nodePointer)
            .Member("knobPointer", &KnobBind::knobPointer)
            .Member("nodes", &KnobBind::nodes)
            .Member("knobPointers", &KnobBind::knobPointers)
            .Member("outside", &KnobBind::outside)
            .Member("none", &KnobBind::none)
            .Member("stale", &KnobBind::stale)
            .Member("count", &KnobBind::count);
        return true;
    }();
    (void)registered;
}

class CloneMembersTest : public ::testing::Test {
protected:
    CloneMembersTest() { RegisterOnce(); }

    // A template "Panel" with children "A" and "B" (each with a Knob) and a bind on the root
    // pointing at them, at `outside_` (a scene node) and at a node gone since.
    std::unique_ptr<Node> MakeTemplate() {
        auto root = Node::CreateDetached("Panel");
        Node* a = Node::Create("A", root.get());
        Node* b = Node::Create("B", root.get());
        Knob* knobA = a->AddComponent<Knob>();
        Knob* knobB = b->AddComponent<Knob>();
        auto* bind = root->AddComponent<KnobBind>();
        bind->node = a;
        bind->knob = knobB;
        bind->nodePointer = b;
        bind->knobPointer = knobA;
        bind->nodes = {a, outside_, nullptr, root.get()};
        bind->knobPointers = {knobB, nullptr, knobA};
        bind->outside = outside_;
        bind->stale = gone_;
        bind->ownField = b;
        bind->count = 3;
        auto* unknown = root->AddComponent<UnknownBind>();
        unknown->node = a;
        return root;
    }

    void SetUp() override {
        outside_ = Node::Create("Outside");
        Node* doomed = Node::Create("Doomed");
        gone_ = doomed;
        doomed->Destroy();
        engine_.RunFrame(1.0f / 60);
        ASSERT_FALSE(gone_) << "the destroyed node's handle reads null";
    }

    Engine engine_;
    Node* outside_ = nullptr;
    Ref<Node> gone_;
};

TEST_F(CloneMembersTest, EveryReferenceShapePointsIntoTheCopyOrStaysAsItWas) {
    auto source = MakeTemplate();
    Node* a = source->Find("A");
    Node* b = source->Find("B");
    for (bool inScene : {false, true}) {
        SCOPED_TRACE(inScene ? "Clone" : "CloneDetached");
        std::unique_ptr<Node> detached;
        Node* copy = nullptr;
        if (inScene) {
            copy = source->Clone();
        } else {
            detached = source->CloneDetached();
            copy = detached.get();
        }
        Node* copyA = copy->Find("A");
        Node* copyB = copy->Find("B");
        ASSERT_TRUE(copyA && copyB);
        ASSERT_NE(copyA, a);
        auto* bind = copy->GetComponent<KnobBind>();
        ASSERT_NE(bind, nullptr);

        EXPECT_EQ(bind->node.Get(), copyA);
        EXPECT_EQ(bind->knob.Get(), copyB->GetComponent<Knob>());
        EXPECT_EQ(bind->nodePointer, copyB);
        EXPECT_EQ(bind->knobPointer, copyA->GetComponent<Knob>());
        EXPECT_EQ(bind->nodes, (std::vector<Ref<Node>>{copyA, outside_, nullptr, copy}));
        EXPECT_EQ(bind->knobPointers, (std::vector<Knob*>{copyB->GetComponent<Knob>(), nullptr,
                                                          copyA->GetComponent<Knob>()}));
        EXPECT_EQ(bind->outside.Get(), outside_) << "outside the tree: kept";
        EXPECT_EQ(bind->none.Get(), nullptr);
        EXPECT_EQ(bind->stale.Get(), nullptr) << "a handle to a gone node stays null";
        EXPECT_EQ(bind->count, 3);
        EXPECT_EQ(bind->ownField.Get(), copyB) << "its own remapping still runs";
        EXPECT_TRUE(bind->sawSourceReferences) << "its own remapping runs first";

        // A class the global registry does not know is left to its own remapping.
        EXPECT_EQ(copy->GetComponent<UnknownBind>()->node.Get(), a);

        // The source is untouched.
        auto* original = source->GetComponent<KnobBind>();
        EXPECT_EQ(original->node.Get(), a);
        EXPECT_EQ(original->nodePointer, b);
    }
}

TEST_F(CloneMembersTest, ACopyOfACopyPointsIntoItself) {
    auto source = MakeTemplate();
    Node* first = source->Clone();
    Node* second = first->Clone(outside_);
    auto* bind = second->GetComponent<KnobBind>();
    EXPECT_EQ(bind->node.Get(), second->Find("A"));
    EXPECT_EQ(bind->nodePointer, second->Find("B"));
    EXPECT_EQ(bind->nodes[3].Get(), second);
    EXPECT_EQ(bind->outside.Get(), outside_);
}

}  // namespace
}  // namespace engine
