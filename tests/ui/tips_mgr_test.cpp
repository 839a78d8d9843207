// TipsMgr: the three-tip limit, the rise of older tips, the fade timings, the return to the
// pool, and a reused tip shown at full opacity.
#include "ui/tips_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/ui.h"
#include "pools/pool_mgr.h"
#include "ui_shell_fixture.h"

namespace ui_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Node;

// Drives TipsMgr with a small template and counted frames, and judges it by where each tip node
// hangs: under the Tips layer while shown, under the pool's node once finished. Setup starts the
// shell, calls Init and waits for the template to load, because the pool is filled only then. The
// tests then step game time to just before and just after each expected change. Opacity is read in
// two places, the image and text for a tip's own fades and the canvas group for the early fade of
// the oldest tip.
constexpr float kStay = 2;
constexpr float kMoveY = 250;

// Image and text start at alpha 00, so a tip becomes visible only if the fade-in raises them. The
// canvas group sits on the root, where GroupAlpha looks for it.
constexpr const char* kTipTemplate = R"({
  "name": "uiTipView",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "CanvasGroup"}],
  "children": [{"name": "Bg", "rect": {"sizeDelta": [560, 96]},
    "components": [{"type": "Image", "color": "#FFFFFF00"}],
    "children": [{"name": "Text", "components": [{"type": "Text", "color": "#FFFFFF00"}]}]}]})";

class TipsMgrTest : public UiShellFixture {
protected:
    void SetUp() override {
        // The template has to be in place before Init asks for it, and the loads must be done
        // before a test calls ShowTip.
        StartShell({{TipsMgr::kTipPrefabPath, "template", kTipTemplate}});
        tips = TipsMgr::Instance();
        tips->Init();
        RunUntilLoadsDone();
        base = bind->Tips.Get();
    }

    // Runs frames for `seconds` of game time.
    void Run(float seconds) { Frames(static_cast<int>(seconds * 60 + 0.5f)); }

    // Searches the children too, since the image sits on Bg and the text one level deeper, while
    // the canvas group is on the tip itself.
    static float ImageAlpha(Node* tip) {
        return tip->GetComponentInChildren<engine::UiImage>()->Alpha();
    }
    static float TextAlpha(Node* tip) {
        return tip->GetComponentInChildren<engine::Text>()->Alpha();
    }
    static float GroupAlpha(Node* tip) { return tip->GetComponent<engine::CanvasGroup>()->Alpha(); }
    Node* Pool() { return PoolMgr::Instance()->GetPool(PoolType::Tips); }

    TipsMgr* tips = nullptr;
    Node* base = nullptr;
};

TEST_F(TipsMgrTest, ALoneTipFadesInStaysAndFadesOutIntoItsPoolInThreeSeconds) {
    ASSERT_EQ(tips->TipsBase(), base);
    ASSERT_NE(Pool(), nullptr);
    EXPECT_EQ(PoolMgr::Instance()->QueuedCount(PoolType::Tips), 4);

    tips->ShowTip("金币不足", kStay, kMoveY);
    ASSERT_EQ(base->ChildCount(), 1);
    // A Ref follows the node as it moves from the layer to the pool, and would turn empty if the
    // node were destroyed instead of returned.
    engine::Ref<Node> tip = base->GetChild(0);
    EXPECT_EQ(tip->GetComponentInChildren<engine::Text>()->GetText(), "金币不足");
    EXPECT_TRUE(tip->ActiveSelf());
    auto* rect = tip->GetComponent<engine::RectTransform>();
    EXPECT_EQ(rect->AnchoredPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(rect->SizeDelta(), engine::Vec2(0, 0));

    // 6 frames, half of the 0.2 s fade-in, so the alpha must lie strictly between its ends. The
    // next 9 frames bring the time to 0.25 s, just past it.
    Run(0.1f);
    EXPECT_GT(ImageAlpha(tip.Get()), 0.2f);
    EXPECT_LT(ImageAlpha(tip.Get()), 1.0f);
    Run(0.15f);
    EXPECT_FLOAT_EQ(ImageAlpha(tip.Get()), 1);
    EXPECT_FLOAT_EQ(TextAlpha(tip.Get()), 1);
    Run(1.9f);  // 2.15 s: still staying
    EXPECT_FLOAT_EQ(ImageAlpha(tip.Get()), 1);
    Run(0.5f);  // 2.65 s: fading out since 2.2 s
    EXPECT_LT(TextAlpha(tip.Get()), 1.0f);
    EXPECT_EQ(tip->Parent(), base);
    // The whole run is 0.2 s in, 2 s stay and 0.8 s out, 3.0 s in total. The checks at 2.95 s and
    // 3.05 s bracket that moment with three frames to spare on each side.
    Run(0.3f);  // 2.95 s
    EXPECT_EQ(tip->Parent(), base) << "not back before 3.0 s";
    Run(0.1f);  // 3.05 s
    EXPECT_EQ(tip->Parent(), Pool());
    EXPECT_FALSE(tip->ActiveSelf());
    EXPECT_EQ(base->ChildCount(), 0);
    EXPECT_EQ(PoolMgr::Instance()->QueuedCount(PoolType::Tips), 4);
}

TEST_F(TipsMgrTest, ASecondTipRaisesTheFirstAndStaysThreeTenthsLonger) {
    tips->ShowTip("first", kStay, kMoveY);
    engine::Ref<Node> first = base->GetChild(0);
    Run(0.5f);
    // The rise is measured from the height the tip has now, so the test does not depend on where
    // the layer places it.
    const float y0 = first->LocalPosition().y;
    tips->ShowTip("second", kStay, kMoveY);
    ASSERT_EQ(base->ChildCount(), 2);
    engine::Ref<Node> second = base->GetChild(1);
    EXPECT_EQ(second->GetComponentInChildren<engine::Text>()->GetText(), "second");
    // At 0.15 s the older tip must be under way but not there yet; by 0.35 s it must have risen
    // the full 250.
    Run(0.15f);
    EXPECT_GT(first->LocalPosition().y, y0);
    EXPECT_LT(first->LocalPosition().y, y0 + kMoveY);
    Run(0.2f);
    EXPECT_FLOAT_EQ(first->LocalPosition().y, y0 + kMoveY);

    // The second tip: 0.2 s in, 2.3 s stay, 0.8 s out = 3.3 s from its show.
    Run(3.25f - 0.35f);
    // 3.25 s after its own show the second tip is still up, though a 2 s stay would have ended it
    // at 3.0 s.
    EXPECT_EQ(second->Parent(), base);
    Run(0.1f);
    EXPECT_EQ(second->Parent(), Pool());
    EXPECT_EQ(first->Parent(), Pool());
}

TEST_F(TipsMgrTest, AFourthRequestFadesTheOldestOutAndIsDroppedThenReusedTipsShowFully) {
    std::vector<engine::Ref<Node>> shown;
    for (const char* text : {"a", "b", "c"}) {
        tips->ShowTip(text, kStay, kMoveY);
        // A new tip is added as the last child, so the highest index is the one just shown.
        shown.push_back(base->GetChild(base->ChildCount() - 1));
        Run(0.1f);
    }
    ASSERT_EQ(base->ChildCount(), 3);
    // With n = 3 tips up, n - 2 = 1, so this request fades only the oldest. The request itself is
    // not queued: its text must turn up on none of the three.
    tips->ShowTip("d", kStay, kMoveY);
    EXPECT_EQ(base->ChildCount(), 3) << "the new tip is not shown";
    for (const auto& tip : shown) {
        EXPECT_NE(tip->GetComponentInChildren<engine::Text>()->GetText(), "d");
    }
    // The early fade works on the canvas group and takes at most 0.3 s: partly faded after 0.15 s,
    // at zero after another 0.15 s.
    Run(0.15f);
    EXPECT_GT(GroupAlpha(shown[0].Get()), 0.0f);
    EXPECT_LT(GroupAlpha(shown[0].Get()), 1.0f);
    Run(0.15f);
    EXPECT_FLOAT_EQ(GroupAlpha(shown[0].Get()), 0);
    EXPECT_FLOAT_EQ(GroupAlpha(shown[1].Get()), 1) << "only the n - 2 oldest fade";

    // The three keep their own sequences and all go back.
    Run(3.5f);
    EXPECT_EQ(base->ChildCount(), 0);
    for (const auto& tip : shown) {
        EXPECT_EQ(tip->Parent(), Pool());
    }

    // Tips taken from the pool again, the faded one and copies of it included, show fully.
    bool reusedFaded = false;
    for (int i = 0; i < 3; ++i) {
        tips->ShowTip("again", kStay, kMoveY);
        Node* tip = base->GetChild(0);
        // The test means something only if the node whose group went to zero comes round again, so
        // the loop notes whether it did.
        reusedFaded = reusedFaded || tip == shown[0].Get();
        EXPECT_FLOAT_EQ(GroupAlpha(tip), 1);
        Run(0.3f);
        EXPECT_FLOAT_EQ(GroupAlpha(tip), 1);
        EXPECT_FLOAT_EQ(ImageAlpha(tip), 1);
        // With the 0.3 s above this makes 3.3 s, longer than a lone tip lasts, so the layer is
        // empty and GetChild(0) is the new tip in the next round.
        Run(3.0f);
    }
    EXPECT_TRUE(reusedFaded);
}

TEST_F(TipsMgrTest, ATipBeforeTheTemplateArrivesShowsNothingAndLoadsAgain) {
    // The pool filled during setup has to go too, or the new manager would find tips ready and the
    // early call would not be early.
    PoolMgr::Instance()->ClearAll();
    engine::Ref<TipsMgr> old = tips;
    tips->GetNode().Destroy();
    Frame();
    TipsMgr* fresh = TipsMgr::Instance();
    // The old manager's Ref is empty, so the one just fetched cannot be the instance that already
    // held the template.
    ASSERT_FALSE(old) << "a new manager, without the template";
    LogCapture log;
    fresh->Init();
    fresh->ShowTip("too early", kStay, kMoveY);
    EXPECT_EQ(base->ChildCount(), 0);
    RunUntilLoadsDone();
    // Init ran twice: the second pool fill finds the pool made by the first.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "该池子已存在：‘Tips’已存在，请勿重复创建"));
    fresh->ShowTip("now", kStay, kMoveY);
    // Only one tip is up: the early text was dropped, not kept until the template came.
    EXPECT_EQ(base->ChildCount(), 1);
}

class TipCanvasTest : public UiShellFixture {};

TEST_F(TipCanvasTest, LoadTipPrefabCopiesTheBuiltInCanvasAtOnce) {
    StartShell({{"TipCanvas.prefab", "template", R"({"name": "TipCanvas"})"}});
    LogCapture log;
    // No frame runs between the call and the checks, so the copy must come back from the call
    // itself and not from a queued load.
    Node* first = TipsMgr::Instance()->LoadTipPrefab();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(first->Name(), "TipCanvas");
    EXPECT_TRUE(first->InScene());
    EXPECT_EQ(first->Parent(), nullptr);
    // The first copy is still in the scene, so a different pointer does mean a second node.
    EXPECT_NE(TipsMgr::Instance()->LoadTipPrefab(), first) << "a new copy on every call";
}

TEST_F(TipCanvasTest, LoadTipPrefabWithoutABuiltInCanvasLogsAndGivesNothing) {
    StartShell();
    LogCapture log;
    EXPECT_EQ(TipsMgr::Instance()->LoadTipPrefab(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "TipsMgr.LoadTipPrefab: there is no built-in template TipCanvas"));
}

}  // namespace
}  // namespace ui_test
