// How a run answers the player on screen: a fall stays in view and clear of the controls until
// the revive dialog opens, the brick under the character warns before it drops (and drops when
// its timer says all the same), and a collected coin flies into the coin counter, which bumps
// when it arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/ui_canvas.h"
#include "engine/ui_controls.h"
#include "game/cell_base.h"
#include "game/handle.h"
#include "game/maps_mgr.h"
#include "game/player_fall.h"
#include "game/user_mgr.h"
#include "ui/ui_mgr_bind.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/ui_resurgence_view.h"
#include "views_fixture.h"

namespace {

using views_testing::kFrameTime;

struct Box {
    float xMin, yMin, xMax, yMax;  // design pixels, y up
    bool Overlaps(const Box& o) const {
        return xMin < o.xMax && o.xMin < xMax && yMin < o.yMax && o.yMin < yMax;
    }
};

class RunFeelTest : public views_testing::ViewsFixture {
protected:
    // A run in endless mode, standing on brick 1.
    uiGameView* StartRun() {
        uiMainView* menu = BootToMenu<uiMainView, uiLoadView>();
        if (!menu) {
            return nullptr;
        }
        Tap(menu->Bind()->EndlessModelBtn);
        uiGameView* run = WaitForView<uiGameView>();
        if (!run || !Handle::instance()) {
            ADD_FAILURE() << "no in-run screen or no step control";
            return nullptr;
        }
        Settle();
        return run;
    }

    // The same with its tutorial done (its one- and two-step presses are the run's first two
    // steps), standing on brick 4.
    uiGameView* Run() {
        uiGameView* run = StartRun();
        if (run) {
            StepAndLand([run] { run->OnOneStepBtn(); });
            StepAndLand([run] { run->TwoStepBtn(); });
        }
        return run;
    }

    MapsMgr& Maps() { return *controller_->MapsMgr; }

    // Until the character may step again, standing.
    void Settle() {
        ASSERT_TRUE(FramesUntil(
            [this] { return Handle::instance()->IsCanStep && !Maps().IsInCell(); }, 240));
    }

    template <class Press>
    void StepAndLand(Press press) {
        const int from = Maps().CurCellId();
        press();
        ASSERT_TRUE(FramesUntil([&] { return Maps().CurCellId() != from; }, 120));
        Settle();
    }

    // The character's box (its collider) as the camera shows it.
    Box CharacterOnScreen() {
        engine::Node& player = *controller_->Player;
        const auto& box = *player.GetComponent<engine::BoxCollider2D>();
        const engine::Vec3 scale = player.LossyScale();
        const engine::Vec3 at = player.Position();
        const float halfW = box.Size().x * 0.5f * scale.x;
        const float bottom = at.y + (box.Offset().y - box.Size().y * 0.5f) * scale.y;
        const float top = at.y + (box.Offset().y + box.Size().y * 0.5f) * scale.y;
        const engine::Camera& camera = *controller_->UICamera;
        const engine::Vec2 a = engine::ui::WorldToDesignPoint(camera, {at.x - halfW, bottom, 0});
        const engine::Vec2 b = engine::ui::WorldToDesignPoint(camera, {at.x + halfW, top, 0});
        return {a.x, a.y, b.x, b.y};
    }

    // Every control on screen: the buttons below the UI layers that are active and not faded.
    std::vector<Box> ControlsOnScreen() {
        std::vector<engine::Button*> buttons;
        controller_->UiMgrBind->GetNode().GetComponentsInChildren(buttons);
        std::vector<Box> boxes;
        for (engine::Button* button : buttons) {
            if (engine::GroupStateOf(button->GetNode()).alpha <= 0) {
                continue;
            }
            const auto corners =
                button->GetNode().GetComponent<engine::RectTransform>()->GetWorldCorners();
            boxes.push_back({corners[0].x, corners[0].y, corners[2].x, corners[2].y});
        }
        return boxes;
    }

    // Design pixels per world unit of the camera.
    float PixelsPerUnit() { return 1280.0f / (2 * controller_->UICamera->OrthographicSize()); }
};

bool DialogUp() {
    uiResurgenceView* dialog = UIMgr::TryGetInstance<uiResurgenceView>();
    return dialog && dialog->IsActive();
}

TEST_F(RunFeelTest, AFallStaysOnScreenAndClearOfTheControlsUntilTheReviveDialog) {
    ASSERT_NE(Run(), nullptr);
    // Brick 6 drops away under a character that stays on it.
    StepAndLand([] { Handle::instance()->OneStep(); });
    StepAndLand([] { Handle::instance()->OneStep(); });
    ASSERT_GE(Maps().CurCellId(), CellBase::kFirstDroppingId);
    engine::Node* brick = Maps().GetCellBase(Maps().CurCellId())->GetNode().Parent();
    auto* stand =
        brick->GetChild(CellBase::kStandColliderChild)->GetComponent<engine::BoxCollider2D>();
    ASSERT_TRUE(FramesUntil([&] { return stand->PassThrough(); }, 600)) << "the brick drops";

    // The world is big on screen (at least 40 pixels a unit, 1.5 times what a 24-unit camera
    // showed), with the whole third cell ahead of the character in view.
    EXPECT_GE(PixelsPerUnit(), 40);
    const float halfBrick = stand->Size().x * 0.5f * stand->GetNode().LossyScale().x;
    const engine::Vec2 thirdAhead = engine::ui::WorldToDesignPoint(
        *controller_->UICamera, {3 * Maps().Spacing() + halfBrick, 0, 0});
    EXPECT_LE(thirdAhead.x, 720);
    auto* fall = controller_->Player->GetComponent<PlayerFall>();
    ASSERT_NE(fall, nullptr);
    float lowest = 0;
    bool tumbled = false;
    int frames = 0;
    while (!DialogUp() && frames < 120) {
        Frames(1);
        ++frames;
        if (!controller_->Player->ActiveSelf()) {
            continue;  // hidden as the dialog comes up
        }
        SCOPED_TRACE(testing::Message() << "frame " << frames << " of the fall");
        lowest = std::min(lowest, controller_->Player->Position().y);
        tumbled = tumbled || fall->Tumble() != 0;
        const Box character = CharacterOnScreen();
        EXPECT_GE(character.xMin, 0);
        EXPECT_LE(character.xMax, 720);
        EXPECT_GE(character.yMin, 0);
        EXPECT_LE(character.yMax, 1280);
        for (const Box& control : ControlsOnScreen()) {
            EXPECT_FALSE(character.Overlaps(control))
                << "the character is under a control at y " << character.yMin;
        }
    }
    EXPECT_TRUE(DialogUp());
    EXPECT_LT(lowest, Handle::kFailHeight) << "the character fell far enough to fail";
    EXPECT_TRUE(tumbled);
}

TEST_F(RunFeelTest, TheBrickUnderTheCharacterWarnsForItsLastPointFourSecondsAndDropsOnTime) {
    ASSERT_NE(Run(), nullptr);
    const float dropTime = Maps().CurTimeDrop();
    StepAndLand([] { Handle::instance()->OneStep(); });
    StepAndLand([] { Handle::instance()->OneStep(); });
    // The landing that started the timer: the frame the current brick changed, a little before
    // Settle returned.
    CellBase* cell = Maps().GetCellBase(Maps().CurCellId());
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->IsDropping()) << "brick " << cell->Id << " times its drop";
    ASSERT_EQ(Maps().CurTimeDrop(), dropTime) << "the score stays in the same band";
    const double landed = Now() - cell->CurTime();
    auto* sprite = cell->GetComponent<engine::SpriteRenderer>();
    const engine::Color plain = sprite->GetColor();
    engine::Node* brick = cell->GetNode().Parent();
    auto* stand =
        brick->GetChild(CellBase::kStandColliderChild)->GetComponent<engine::BoxCollider2D>();

    double warnedAt = -1;
    while (!stand->PassThrough() && Now() - landed < dropTime + 0.5) {
        Frames(1);
        const float level = cell->WarningLevel();
        if (level > 0 && warnedAt < 0) {
            warnedAt = Now();
        }
        if (warnedAt < 0) {
            EXPECT_EQ(sprite->GetColor(), plain) << "no warning yet at " << Now() - landed;
        } else if (!stand->PassThrough()) {
            EXPECT_GT(level, 0) << "the warning does not stop before the drop";
            EXPECT_LT(sprite->GetColor().g, plain.g) << "the brick reddens";
        }
    }
    ASSERT_TRUE(stand->PassThrough());
    const double droppedAt = Now();
    EXPECT_NEAR(droppedAt - landed, dropTime, 1.5 * kFrameTime) << "the drop keeps its time";
    ASSERT_GE(warnedAt, 0) << "no warning before the drop";
    EXPECT_NEAR(droppedAt - warnedAt, CellBase::kWarnTime, 1.5 * kFrameTime);
    Frames(2);
    EXPECT_EQ(cell->WarningLevel(), 1) << "red as it drops";
}

TEST_F(RunFeelTest, ACollectedCoinFliesIntoTheCounterWhichBumpsWhenItArrives) {
    uiGameView* run = StartRun();
    ASSERT_NE(run, nullptr);
    UserMgr& user = *controller_->UserMgr;
    // The first coin lies on one of bricks 2 to 6, all solid: one-cell steps reach it. Each
    // step is followed to its landing, the frame a coin on that brick is picked up.
    const int coins = user.Coin();
    for (int i = 0; i < 5 && user.Coin() == coins; ++i) {
        Settle();
        const int from = Maps().CurCellId();
        Handle::instance()->OneStep();
        ASSERT_TRUE(FramesUntil([&] { return Maps().CurCellId() != from; }, 120));
    }
    ASSERT_EQ(user.Coin(), coins + 1) << "a coin was collected";
    EXPECT_EQ(run->Bind()->SilverNum->GetText(), std::to_string(coins + 1));
    ASSERT_TRUE(run->CoinInFlight());
    auto flying = std::find_if(run->FlyCoins().begin(), run->FlyCoins().end(),
                               [](const engine::Ref<engine::Node>& c) { return c->ActiveSelf(); });
    engine::Node& coin = **flying;
    engine::Node& counter = *run->CoinCounter();
    const auto centre = [](engine::Node& node) {
        engine::Vec2 at;
        EXPECT_TRUE(engine::ui::DesignCentreOf(*node.GetComponent<engine::RectTransform>(), at));
        return at;
    };
    const engine::Vec2 goal = centre(*run->CoinTarget());
    // It sets off from the character, at the left of the screen, far from the counter.
    const engine::Vec2 start = centre(coin);
    EXPECT_LT(start.x, 240);
    EXPECT_GT(std::hypot(goal.x - start.x, goal.y - start.y), 300);

    engine::Vec2 last = start;
    int frames = 0;
    while (coin.ActiveSelf() && frames < 120) {
        last = centre(coin);
        EXPECT_FLOAT_EQ(counter.LocalScale().x, 1) << "no bump before the coin arrives";
        Frames(1);
        ++frames;
    }
    EXPECT_FALSE(coin.ActiveSelf()) << "the flight ends";
    EXPECT_NEAR(frames * kFrameTime, uiGameView::kFlyTime, 2.5 * kFrameTime);
    EXPECT_LT(std::hypot(goal.x - last.x, goal.y - last.y), 40) << "it ends at the counter";
    // The bump: the counter grows, then settles back.
    Frames(3);
    EXPECT_GT(counter.LocalScale().x, 1.05f);
    Frames(30);
    EXPECT_FLOAT_EQ(counter.LocalScale().x, 1);
    EXPECT_FALSE(run->CoinInFlight());
}

TEST_F(RunFeelTest, EveryStepPopsTheScore) {
    uiGameView* run = StartRun();
    ASSERT_NE(run, nullptr);
    engine::Node& score = run->Bind()->NumText->GetNode();
    for (int step = 1; step <= 2; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        Settle();
        EXPECT_FLOAT_EQ(score.LocalScale().x, 1);
        Handle::instance()->OneStep();
        ASSERT_TRUE(FramesUntil(
            [&] { return run->Bind()->NumText->GetText() == std::to_string(step); }, 30));
        Frames(3);
        EXPECT_GT(score.LocalScale().x, 1.1f);
        Frames(20);
        EXPECT_FLOAT_EQ(score.LocalScale().x, 1);
    }
}

TEST_F(RunFeelTest, TheMenuGetsOutOfTheWayAtOnceWhenARunStartsAndComesBackWhole) {
    uiMainView* menu = BootToMenu<uiMainView, uiLoadView>();
    ASSERT_NE(menu, nullptr);
    Frames(40);  // the slide-in
    const std::vector<engine::CanvasGroup*> groups = menu->LeavingGroups();
    ASSERT_EQ(groups.size(), 5u) << "the title art, three side buttons and the panel";
    const float titleY = menu->Title()->LocalPosition().y;
    auto mostShown = [&] {
        float alpha = 0;
        for (engine::CanvasGroup* group : groups) {
            alpha = std::max(alpha, group->Alpha());
        }
        return alpha;
    };
    EXPECT_EQ(mostShown(), 1);

    Tap(menu->Bind()->EndlessModelBtn);
    Frames(5);  // 0.1 s after the tap
    EXPECT_LT(mostShown(), 0.1f);
    EXPECT_GT(menu->Title()->LocalPosition().y, titleY) << "the title art rises as it goes";
    Frames(12);  // 0.3 s
    EXPECT_EQ(mostShown(), 0);
    EXPECT_TRUE(menu->IsActive()) << "the menu itself still hides when its panel has slid out";

    uiMainView::Show();  // home again
    Frames(2);
    for (engine::CanvasGroup* group : groups) {
        EXPECT_EQ(group->Alpha(), 1);
    }
    EXPECT_EQ(menu->Title()->LocalPosition().y, titleY);
}

}  // namespace
