// PoolMgr: pools of scene nodes, and the SingBase lookup that reaches it.
#include "pools/pool_mgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/scene.h"

namespace {

using engine::Node;
using engine::Vec3;

// Drives PoolMgr inside a live engine and checks what a caller can observe: the scene tree under
// the common root, the number of queued nodes and the PoolError text. Nodes go from InitPool into
// a first-in-first-out queue, out through GetOutObj and back through PutPoolObj; a take that finds
// one node left copies it five times before handing it out. A type must be initialised before it
// is used and cleared before it is initialised again. Destruction takes effect when a frame runs,
// so tests that expect a node to be gone call RunFrame first.
constexpr float kDt = 1.0f / 60.0f;

class PoolMgrTest : public ::testing::Test {
protected:
    PoolMgrTest() : prefab(Node::CreateDetached("Cell")) {}

    PoolMgr& Mgr() { return *PoolMgr::Instance(); }

    // Runs the thrown operation and answers its message ("" when nothing was thrown).
    template <class F>
    static std::string ErrorOf(F&& operation) {
        // Catching PoolError alone lets any other exception reach the test framework, which
        // reports it as a failure. The message is copied into the returned string because what()
        // points into the exception, which ends with the handler.
        try {
            operation();
        } catch (const PoolError& error) {
            return error.what();
        }
        return "";
    }

    // Must stay declared before the prefab: members are built in this order and destroyed in
    // reverse, so the engine exists before the detached node is made and outlives it.
    engine::Engine engine;
    std::unique_ptr<Node> prefab;
};

// With 4 nodes, three takes leave one queued. The fourth copies that node five times and then
// hands it out, so 1 + 5 - 1 = 5 stay queued and the root has 4 + 5 = 9 children. The case with
// one node grows on its first take.
TEST_F(PoolMgrTest, TakesNeverEmptyThePoolAndGrowByFiveFromTheLastNode) {
    struct Case {
        int filled;
        int takesBeforeGrowth;
    };
    for (Case c : {Case{4, 3}, Case{1, 0}, Case{100, 99}}) {
        SCOPED_TRACE(c.filled);
        Mgr().InitPool(PoolType::Cell, *prefab, c.filled);
        Node* root = Mgr().GetPool(PoolType::Cell);
        for (int i = 0; i < c.takesBeforeGrowth; ++i) {
            Mgr().GetOutObj(PoolType::Cell, true);
        }
        EXPECT_EQ(Mgr().QueuedCount(PoolType::Cell), 1);
        // Taken nodes stay children of the pool root until they are moved, so the child count
        // still equals the filled number while the queue has shrunk to one.
        EXPECT_EQ(root->ChildCount(), c.filled);

        Node* taken = Mgr().GetOutObj(PoolType::Cell, true);
        ASSERT_NE(taken, nullptr);
        EXPECT_TRUE(taken->ActiveSelf());
        EXPECT_EQ(Mgr().QueuedCount(PoolType::Cell), 5);
        EXPECT_EQ(root->ChildCount(), c.filled + 5);
        // The cases share one type, and InitPool throws for a type that still has a pool, so the
        // next round depends on this call.
        Mgr().Clear(PoolType::Cell);
    }
}

TEST_F(PoolMgrTest, TakingFromAnEmptyOrMissingPoolFailsWithTheStraightQuotedMessage) {
    const std::string missing = "该池子：'Cell'不存在或已被清理，请先初始化！";
    EXPECT_EQ(ErrorOf([&] { Mgr().GetOutObj(PoolType::Cell, true); }), missing);
    EXPECT_EQ(ErrorOf([&] { Mgr().GetPoolObj(PoolType::Cell, true); }), missing);
    EXPECT_EQ(ErrorOf([&] { Mgr().Clear(PoolType::Cell); }), missing);

    // A pool initialised with no nodes has nothing to copy from and cannot grow. The take fails
    // with the same text as for a missing pool, although the root exists.
    Mgr().InitPool(PoolType::Cell, *prefab, 0);
    EXPECT_EQ(ErrorOf([&] { Mgr().GetOutObj(PoolType::Cell, true); }), missing);
    EXPECT_EQ(Mgr().GetPool(PoolType::Cell)->ChildCount(), 0);
}

// Both creation routines refuse a type without a pool, and the null roots afterwards show that the
// failed calls did not make one. The quotes differ from those in the take and clear messages, so
// the two texts are not interchangeable.
TEST_F(PoolMgrTest, AddingCopiesToAMissingPoolFailsWithTheCurlyQuotedMessage) {
    EXPECT_EQ(ErrorOf([&] { Mgr().CreatorItem(PoolType::Tips, *prefab, 2); }),
              "该池子：‘Tips’不存在或已被清理，请先初始化！");
    EXPECT_EQ(ErrorOf([&] { Mgr().CreatItem2(PoolType::Coin, *prefab, 2); }),
              "该池子：‘Coin’不存在或已被清理，请先初始化！");
    EXPECT_EQ(Mgr().GetPool(PoolType::Tips), nullptr);
    EXPECT_EQ(Mgr().GetPool(PoolType::Coin), nullptr);
}

TEST_F(PoolMgrTest, SecondInitPoolFailsAndLeavesTheFirstPoolAsItWas) {
    Mgr().InitPool(PoolType::Coin, *prefab, 3);
    Node* root = Mgr().GetPool(PoolType::Coin);
    auto other = Node::CreateDetached("Other");
    // Another prefab and another count are passed, so a partial overwrite would show as a node
    // named Other or a count other than 3.
    EXPECT_EQ(ErrorOf([&] { Mgr().InitPool(PoolType::Coin, *other, 7); }),
              "该池子已存在：‘Coin’已存在，请勿重复创建");
    EXPECT_EQ(Mgr().GetPool(PoolType::Coin), root);
    EXPECT_EQ(Mgr().QueuedCount(PoolType::Coin), 3);
    ASSERT_EQ(root->ChildCount(), 3);
    EXPECT_EQ(root->GetChild(2)->Name(), "Cell");
    EXPECT_EQ(Mgr().GetPool(PoolType::Coin)->Parent()->ChildCount(), 1) << "no second root";
}

TEST_F(PoolMgrTest, SceneLayoutNamesTheCommonRootThePoolRootsAndTheCopies) {
    auto tip = Node::CreateDetached("uiTipView");
    Mgr().InitPool(PoolType::Tips, *tip, 4);
    Mgr().InitPool(PoolType::Cell, *prefab, 2);
    Mgr().InitPool(PoolType::TipsCoin, *tip, 1);

    Node* common = engine::Scene::Current().FindNode("PoolMgr");
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->Parent(), nullptr);
    ASSERT_EQ(common->ChildCount(), 3);
    EXPECT_EQ(common->GetChild(0)->Name(), "PoolTips");
    EXPECT_EQ(common->GetChild(1)->Name(), "PoolCell");
    EXPECT_EQ(common->GetChild(2)->Name(), "PoolTipsCoin");
    EXPECT_EQ(Mgr().GetPool(PoolType::Cell), common->GetChild(1));
    for (int i = 0; i < common->ChildCount(); ++i) {
        Node* root = common->GetChild(i);
        for (int j = 0; j < root->ChildCount(); ++j) {
            EXPECT_EQ(root->GetChild(j)->Name(), i == 1 ? "Cell" : "uiTipView");
            EXPECT_FALSE(root->GetChild(j)->ActiveSelf());
        }
    }
    EXPECT_EQ(Mgr().GetPool(PoolType::Role), nullptr);
}

TEST_F(PoolMgrTest, TipsCopiesAreMadeFarAwayAndOtherKindsAtTheOrigin) {
    // The source gets a position and a rotation of its own to show that copies do not inherit
    // them; the creation routine decides where a copy starts.
    prefab->SetLocalPosition({3, 4, 5});
    prefab->SetLocalRotation(30);
    Mgr().InitPool(PoolType::Tips, *prefab, 1);
    Mgr().InitPool(PoolType::Cell, *prefab, 1);
    const Vec3 far{100000, 100000, 10000};
    EXPECT_EQ(Mgr().GetPool(PoolType::Tips)->GetChild(0)->Position(), far);
    EXPECT_EQ(Mgr().GetPool(PoolType::Cell)->GetChild(0)->Position(), Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(Mgr().GetPool(PoolType::Cell)->GetChild(0)->Rotation(), 0);

    // Growth from the last node goes through the same routine of each pool.
    Mgr().GetOutObj(PoolType::Tips, true);
    Mgr().GetOutObj(PoolType::Cell, true);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(Mgr().GetPool(PoolType::Tips)->GetChild(i)->Position(), far);
        EXPECT_EQ(Mgr().GetPool(PoolType::Cell)->GetChild(i)->Position(), Vec3(0, 0, 0));
    }

    // Both routines may also be called on their own.
    Mgr().CreatItem2(PoolType::Tips, *prefab, 1);
    // The place depends on the routine called, not on the pool type: CreatItem2 puts even a Tips
    // copy at the origin. It is child 6, after one original and five grown nodes.
    EXPECT_EQ(Mgr().GetPool(PoolType::Tips)->GetChild(6)->Position(), Vec3(0, 0, 0));
    Mgr().CreatorItem(PoolType::Cell, *prefab, 0);
    Mgr().CreatorItem(PoolType::Cell, *prefab, -2);
    EXPECT_EQ(Mgr().GetPool(PoolType::Cell)->ChildCount(), 6) << "count <= 0 adds nothing";
}

TEST_F(PoolMgrTest, ReturnedNodesAreParkedInactiveAndHandedOutFirstInFirstOut) {
    Mgr().InitPool(PoolType::Coin, *prefab, 4);
    Node* root = Mgr().GetPool(PoolType::Coin);
    Node* a = Mgr().GetOutObj(PoolType::Coin, true);
    Node* b = Mgr().GetOutObj(PoolType::Coin, true);
    Node* elsewhere = Node::Create("Elsewhere");
    elsewhere->SetPosition({7, 7, 0});
    a->SetParent(elsewhere, false);
    b->SetParent(elsewhere, false);

    // After these two calls the queue holds two untouched nodes, then b, then a. Returning b first
    // makes the expected order differ from the order of taking.
    Mgr().PutPoolObj(PoolType::Coin, b);
    Mgr().PutPoolObj(PoolType::Coin, a);
    for (Node* back : {a, b}) {
        EXPECT_EQ(back->Parent(), root);
        EXPECT_FALSE(back->ActiveSelf());
        EXPECT_EQ(back->Position(), Vec3(10000, 100000, 100000));
    }
    // Two never-taken nodes come first, then b and a in the order they came back.
    Node* c = Mgr().GetOutObj(PoolType::Coin, true);
    Node* d = Mgr().GetOutObj(PoolType::Coin, true);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    EXPECT_EQ(Mgr().GetOutObj(PoolType::Coin, true), b);
    EXPECT_EQ(Mgr().QueuedCount(PoolType::Coin), 1);
    // Down to `a`: the pool grows by five copies queued behind it, then hands `a` out.
    EXPECT_EQ(Mgr().GetOutObj(PoolType::Coin, true), a);
    EXPECT_EQ(Mgr().QueuedCount(PoolType::Coin), 5);
}

TEST_F(PoolMgrTest, GrownCopiesCarryTheStateTheLastNodeWasGivenBackIn) {
    // With two nodes filled, giving the changed node back puts it behind the untouched one. The
    // next take removes the untouched node, which leaves the changed one as the source of the five
    // copies.
    Mgr().InitPool(PoolType::Role, *prefab, 2);
    Node* taken = Mgr().GetOutObj(PoolType::Role, true);
    Node::Create("Badge", taken);
    taken->SetLocalScale({2, 2, 2});
    Mgr().PutPoolObj(PoolType::Role, taken);
    Mgr().GetOutObj(PoolType::Role, true);  // the untouched one; `taken` is now the last

    EXPECT_EQ(Mgr().GetOutObj(PoolType::Role, true), taken) << "copied, then handed out";
    Node* grown = Mgr().GetOutObj(PoolType::Role, true);
    EXPECT_NE(grown->Find("Badge"), nullptr);
    EXPECT_EQ(grown->LocalScale(), Vec3(2, 2, 2));
    EXPECT_EQ(grown->Name(), "Cell");
}

TEST_F(PoolMgrTest, ReturningToATypeWithoutAPoolDestroysTheNode) {
    engine::Ref<Node> stray = Node::Create("Stray");
    Mgr().PutPoolObj(PoolType::Coin, stray.Get());
    Mgr().PutPoolObj(PoolType::Coin, nullptr);
    engine.RunFrame(kDt);
    EXPECT_FALSE(stray);
    EXPECT_EQ(Mgr().GetPool(PoolType::Coin), nullptr);
}

TEST_F(PoolMgrTest, ClearAndClearAllMakeTheTypesFreeToInitialiseAgain) {
    Mgr().InitPool(PoolType::Cell, *prefab, 3);
    Mgr().InitPool(PoolType::Coin, *prefab, 3);
    engine::Ref<Node> oldCell = Mgr().GetPool(PoolType::Cell);
    engine::Ref<Node> takenOut = Mgr().GetOutObj(PoolType::Cell, true);

    Mgr().Clear(PoolType::Cell);
    EXPECT_EQ(Mgr().GetPool(PoolType::Cell), nullptr);
    // The old root is destroyed when the frame runs, so initialising again before that must give a
    // separate root. A pool built on the old one would be lost with it.
    Mgr().InitPool(PoolType::Cell, *prefab, 2);
    Node* newCell = Mgr().GetPool(PoolType::Cell);
    ASSERT_NE(newCell, nullptr);
    EXPECT_NE(newCell, oldCell.Get());
    EXPECT_EQ(newCell->Name(), "PoolCell");
    engine.RunFrame(kDt);
    EXPECT_FALSE(oldCell);
    EXPECT_FALSE(takenOut) << "nodes taken out but still under the root go with it";
    EXPECT_EQ(Mgr().QueuedCount(PoolType::Cell), 2);

    engine::Ref<Node> oldCommon = engine::Scene::Current().FindNode("PoolMgr");
    Mgr().ClearAll();
    EXPECT_EQ(Mgr().GetPool(PoolType::Coin), nullptr);
    EXPECT_EQ(Mgr().QueuedCount(PoolType::Cell), 0);
    Mgr().InitPool(PoolType::Coin, *prefab, 1);
    Node* newCommon = Mgr().GetPool(PoolType::Coin)->Parent();
    EXPECT_NE(newCommon, oldCommon.Get());
    EXPECT_EQ(newCommon->Name(), "PoolMgr");
    engine.RunFrame(kDt);
    EXPECT_FALSE(oldCommon);
    EXPECT_EQ(engine::Scene::Current().FindNode("PoolMgr"), newCommon);
}

TEST_F(PoolMgrTest, ACommonRootDestroyedThisFrameIsReplacedByTheNextInitPool) {
    Mgr().InitPool(PoolType::Coin, *prefab, 1);
    engine::Ref<Node> doomed = Mgr().GetPool(PoolType::Coin)->Parent();
    doomed->Destroy();
    // The doomed root has not been removed yet, since destruction waits for the frame. A pool hung
    // under it would go down with it, so InitPool has to notice this and build another common
    // root.
    Mgr().InitPool(PoolType::Cell, *prefab, 2);
    engine.RunFrame(kDt);
    EXPECT_FALSE(doomed);
    Node* cell = Mgr().GetPool(PoolType::Cell);
    ASSERT_NE(cell, nullptr) << "the new pool did not go down with the old root";
    EXPECT_EQ(cell->Parent()->Name(), "PoolMgr");
    EXPECT_EQ(Mgr().GetOutObj(PoolType::Cell, true)->Name(), "Cell");
}

TEST_F(PoolMgrTest, TheActiveStateAskedForHoldsAlsoWhenTheTakeGrowsThePool) {
    Mgr().InitPool(PoolType::Cell, *prefab, 1);
    Node* taken = Mgr().GetOutObj(PoolType::Cell, false);
    EXPECT_FALSE(taken->ActiveSelf());
    EXPECT_EQ(Mgr().QueuedCount(PoolType::Cell), 5);
}

TEST_F(PoolMgrTest, APooledNodeDestroyedBehindThePoolsBackIsNeverHandedOut) {
    Mgr().InitPool(PoolType::Coin, *prefab, 2);
    engine::Ref<Node> survivor = Mgr().GetPool(PoolType::Coin)->GetChild(1);
    // The first queued node is destroyed without telling the manager. The take has to skip it,
    // finds the survivor as the single live node, copies it five times and returns it, which
    // leaves 5 queued.
    Mgr().GetPool(PoolType::Coin)->GetChild(0)->Destroy();
    engine.RunFrame(kDt);
    EXPECT_EQ(Mgr().GetOutObj(PoolType::Coin, true), survivor.Get());
    EXPECT_EQ(Mgr().QueuedCount(PoolType::Coin), 5) << "the survivor was the last: grew first";
}

TEST_F(PoolMgrTest, PooledCopiesWakeOnlyWhenTakenOut) {
    struct Probe : engine::Cloneable<Probe> {
        int* awakes = nullptr;
        void Awake() override { ++*awakes; }
    };
    int awakes = 0;
    // The pointer is set after AddComponent returns. That works because a component on a detached
    // node is not woken; an Awake inside the call would write through a null pointer.
    prefab->AddComponent<Probe>()->awakes = &awakes;
    Mgr().InitPool(PoolType::Cell, *prefab, 3);
    EXPECT_EQ(awakes, 0);
    Mgr().GetOutObj(PoolType::Cell, true);
    EXPECT_EQ(awakes, 1);
}

TEST(SingBaseTest, InstanceMakesOneKeptNodeAndFindsALiveComponentOnEveryAccess) {
    engine::Engine engine;
    PoolMgr* first = PoolMgr::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PoolMgr::Instance(), first);
    engine::Scene& scene = engine::Scene::Current();
    // Two Instance() calls leave a single root, the manager's own node. The common root that holds
    // the pools is not there before a pool is initialised.
    ASSERT_EQ(scene.RootCount(), 1);
    EXPECT_EQ(scene.GetRoot(0)->Name(), "TipsBasePoolMgr");
    EXPECT_TRUE(scene.GetRoot(0)->KeepOnSceneChange());
    EXPECT_EQ(&first->GetNode(), scene.GetRoot(0));

    // The lookup runs on every access: once the known one is gone, a live one placed in the
    // scene by other means is found instead of making another node.
    Node* placed = Node::Create("Placed");
    PoolMgr* other = placed->AddComponent<PoolMgr>();
    first->GetNode().Destroy();
    engine.RunFrame(kDt);
    EXPECT_EQ(PoolMgr::Instance(), other);
    other->SetEnabled(false);
    // The one remaining component is disabled, so the lookup finds nothing live and makes a node
    // again under the same fixed name.
    PoolMgr* made = PoolMgr::Instance();
    EXPECT_NE(made, other) << "a disabled component is not live";
    EXPECT_EQ(made->GetNode().Name(), "TipsBasePoolMgr");
}

}  // namespace
