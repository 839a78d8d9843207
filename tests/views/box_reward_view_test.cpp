// The reward box dialog and the new-role dialog through the real controls: the countdown text,
// a first opening that grants a role, makes it current, presents it and starts the 12-hour
// countdown (stored with the role), presses during the countdown, a box whose role is owned
// already, an empty offer and a box the table no longer has, the pulse that never stacks and
// the panels that zoom in from nothing on every show.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/skeleton.h"
#include "engine/store.h"
#include "game/collection/box_reward_mgr.h"
#include "game/collection/role_mgr.h"
#include "ui/views/ui_box_rewar_view.h"
#include "ui/views/ui_get_new_role_view.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "views_fixture.h"

namespace {

// Tests compare these texts exactly, so the space inside the suffix is part of what BoxTimeText
// has to return.
constexpr const char* kFree = "免费领取";
constexpr const char* kSuffix = "后免 费打开礼包";
constexpr int kTwelveHours = 12 * 3600;

// Here text is a std::string because most expected values are joined from a clock and kSuffix. The
// name becomes the end of the test's name, so it must be unique in the suite and hold letters and
// digits.
struct BoxTextCase {
    const char* name;
    int secs;
    std::string text;
};
// GoogleTest finds this overload through the argument's type and prints the case name in its
// messages instead of the struct's raw bytes.
void PrintTo(const BoxTextCase& c, std::ostream* os) {
    *os << c.name;
}

class BoxRewardTextTest : public ::testing::TestWithParam<BoxTextCase> {};

TEST_P(BoxRewardTextTest, ReadsFreeOrTheCountdownFollowedByTheText) {
    EXPECT_EQ(uiBoxRewarView::BoxTimeText(GetParam().secs), GetParam().text);
}

// Hours are padded to two digits but do not wrap into days: 5 * 3600 + 3 * 60 + 9 = 18189 seconds
// reads 05:03:09, and 100 hours reads 100:00:00. Zero and negative values both read free, without
// the suffix.
INSTANTIATE_TEST_SUITE_P(
    Countdown, BoxRewardTextTest,
    ::testing::Values(BoxTextCase{"TwelveHours", kTwelveHours, std::string("12:00:00") + kSuffix},
                      BoxTextCase{"ASecondLater", kTwelveHours - 1,
                                  std::string("11:59:59") + kSuffix},
                      BoxTextCase{"HoursMinutesSeconds", 5 * 3600 + 3 * 60 + 9,
                                  std::string("05:03:09") + kSuffix},
                      BoxTextCase{"FiftyNineSeconds", 59, std::string("00:00:59") + kSuffix},
                      BoxTextCase{"HundredHours", 100 * 3600, std::string("100:00:00") + kSuffix},
                      BoxTextCase{"Zero", 0, kFree}, BoxTextCase{"Past", -30, kFree}),
    [](const auto& param) { return std::string(param.param.name); });

class BoxRewardViewTest : public views_testing::ViewsFixture {
protected:
    // The box dialog opened the way the menu's box button opens it, zoomed in.
    uiBoxRewarView* OpenBox() {
        // The game boots once per test; later calls reuse the menu. A failed boot returns null,
        // which callers have to assert on before they use the box.
        if (!menu_) {
            menu_ = BootToMenu<uiMainView, uiLoadView>();
            if (!menu_) {
                return nullptr;
            }
        }
        // The handler is called directly because the menu leaves its box button inactive after a
        // show.
        menu_->OnBoxBtn();
        uiBoxRewarView* box = WaitForView<uiBoxRewarView>();
        if (box) {
            EXPECT_LT(BgScale(*box), 0.5f) << "it zooms in from nothing";
            // At 60 frames a second the half-second zoom takes 30 frames; one more lets it land on
            // exactly 1.
            Frames(31);
            EXPECT_FLOAT_EQ(BgScale(*box), 1.0f);
        }
        return box;
    }

    static float BgScale(uiBoxRewarView& box) { return box.Bind()->Bg->LocalScale().x; }
    static std::string Text(uiBoxRewarView& box) { return box.Bind()->Time->GetText(); }

    // The countdown text once refreshed: `secs` left, or a second less if one ticked by.
    ::testing::AssertionResult ReadsCountdown(uiBoxRewarView& box, int secs) {
        // Waiting a full refresh interval ensures that the text read below is not one left from
        // before the call. With 59 seconds left, both 00:00:59 and 00:00:58 pass, since the wall
        // clock can cross a second during the wait.
        Frames(uiBoxRewarView::kBoxTimeFrames);
        const std::string text = Text(box);
        if (text == uiBoxRewarView::BoxTimeText(secs) ||
            text == uiBoxRewarView::BoxTimeText(secs - 1)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "reads \"" << text << "\"";
    }

    // These helpers read the store itself and not the managers, so the tests see what has been
    // saved and not just what is held in memory.
    int StoredBoxTime() { return engine::Store::Current().GetInt(BoxRewardMgr::_BoxTimeKey); }
    bool BoxTimeStored() { return engine::Store::Current().HasKey(BoxRewardMgr::_BoxTimeKey); }
    std::string StoredOffer() { return engine::Store::Current().GetText(BoxRewardMgr::_BoxKey); }
    std::string StoredRoles() { return engine::Store::Current().GetText(RoleMgr::_roleKeys); }

    // The skin the preview character wears.
    std::string PreviewSkin() {
        // With no preview node, no character below it or no skeleton on it the result is an empty
        // string, so a comparison with a skin name fails instead of crashing.
        engine::Node* show = controller_->PlayerShow.Get();
        if (!show || show->ChildCount() == 0) {
            return {};
        }
        auto* skeleton = show->GetChild(0)->GetComponent<engine::SkeletonAnimation>();
        return skeleton ? skeleton->Skeleton().SkinName() : std::string();
    }

    // Null until the first OpenBox succeeds; a test that presses the menu itself must call OpenBox
    // before that.
    uiMainView* menu_ = nullptr;
};

// The stages build on each other: the role granted first is the one that later presses must leave
// alone, and the last opening needs the countdown started by the first.
TEST_F(BoxRewardViewTest, AFirstOpeningGrantsARoleShowsItAndStartsTheCountdown) {
    engine::LogCapture log;
    uiBoxRewarView* box = OpenBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Text(*box), kFree) << "a first start: nothing stored, free";
    EXPECT_FALSE(BoxTimeStored());
    RoleMgr& roles = *controller_->RoleMgr;
    ASSERT_EQ(roles.OwnRoleCount(), 1);

    Tap(box->Bind()->RewardBtn);
    ASSERT_EQ(roles.OwnRoleCount(), 2);
    // The test does not fix which role comes out, so it reads the id back from the current role
    // and compares everything below with it.
    const int granted = roles.CurRoleConfig()->Id;
    EXPECT_NE(granted, RoleMgr::kStartRoleId);
    EXPECT_TRUE(roles.IsOwnRole(granted));
    // Stored together: the countdown, the role and the offer without its box.
    const int residue = controller_->BoxRewardMgr->ResidueTime();
    EXPECT_TRUE(residue == kTwelveHours || residue == kTwelveHours - 1) << residue;
    // The comma closes the number, so a search for role 2 cannot be satisfied by role 21.
    EXPECT_NE(StoredRoles().find("\"Id\":" + std::to_string(granted) + ","), std::string::npos);
    const int grantedBox = controller_->BoxRewardMgr->GetBoxCofigByRoleId(granted)->Id;
    for (const BoxRewardConfig& offered : controller_->BoxRewardMgr->CurRoleBox()) {
        EXPECT_NE(offered.Id, grantedBox) << "its box leaves the offer";
    }
    EXPECT_EQ(StoredOffer().find("{\"Id\":" + std::to_string(grantedBox) + ","), std::string::npos);
    EXPECT_EQ(PreviewSkin(), RoleMgr::SkinName(roles.GetRole(granted)->RolePrefab));
    EXPECT_TRUE(controller_->PlayerShowCamer->Enabled());

    uiGetNewRoleView* newRole = WaitForView<uiGetNewRoleView>();
    ASSERT_NE(newRole, nullptr);
    EXPECT_EQ(newRole->RoleId(), granted);
    EXPECT_EQ(newRole->Bind()->RoleName->GetText(), roles.GetRole(granted)->RoleName);
    // The dialog shows the controller's render texture and not a picture of its own, so the role
    // itself is checked through the preview character's skin.
    EXPECT_EQ(newRole->Bind()->RoleImage->GetTexture(), controller_->renderTexture);
    EXPECT_LT(newRole->Bind()->BgTile->LocalScale().x, 0.5f) << "its first show zooms in too";
    EXPECT_TRUE(ReadsCountdown(*box, kTwelveHours));
    ASSERT_TRUE(FramesUntil([&] { return !box->IsActive(); }, 31)) << "it zooms out and hides";
    EXPECT_EQ(BgScale(*box), 0.0f);
    Frames(5);  // the new-role dialog came a load later
    EXPECT_FLOAT_EQ(newRole->Bind()->BgTile->LocalScale().x, 1.0f);

    // Confirming zooms the new-role panel out over half a second, then hides it.
    Tap(newRole->Bind()->ConfrimBtn);
    // Half of the 30 frames: the panel must still be up here, and the 16 frames allowed next bring
    // the total to 31.
    Frames(15);
    EXPECT_TRUE(newRole->IsActive());
    ASSERT_TRUE(FramesUntil([&] { return !newRole->IsActive(); }, 16));
    EXPECT_EQ(newRole->Bind()->BgTile->LocalScale().x, 0.0f);

    // During the countdown the open button changes nothing.
    box = OpenBox();
    ASSERT_NE(box, nullptr);
    const int storedTime = StoredBoxTime();
    const std::string offer = StoredOffer();
    for (int press = 0; press < 3; ++press) {
        Tap(box->Bind()->RewardBtn);
    }
    // Gives a zoom-out wrongly started by one of the presses time to finish, so that the check for
    // an active box would notice it.
    Frames(31);
    EXPECT_EQ(roles.OwnRoleCount(), 2);
    EXPECT_EQ(roles.CurRoleConfig()->Id, granted);
    EXPECT_EQ(StoredBoxTime(), storedTime);
    EXPECT_EQ(StoredOffer(), offer);
    EXPECT_TRUE(box->IsActive());
    EXPECT_FALSE(newRole->IsActive());

    // 59 seconds left reads so, and at the end of the countdown the box is free again.
    engine::Store::Current().SetInt(BoxRewardMgr::_BoxTimeKey,
                                    controller_->BoxRewardMgr->CurrentTime() + 59);
    // The store holds the moment the countdown ends, in seconds, so now plus 59 leaves 59 to go,
    // and writing the present moment leaves none, which reads free.
    EXPECT_TRUE(ReadsCountdown(*box, 59));
    engine::Store::Current().SetInt(BoxRewardMgr::_BoxTimeKey,
                                    controller_->BoxRewardMgr->CurrentTime());
    Frames(uiBoxRewarView::kBoxTimeFrames);
    EXPECT_EQ(Text(*box), kFree);
    Tap(box->Bind()->RewardBtn);
    EXPECT_EQ(roles.OwnRoleCount(), 3);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(ViewErrors(log).empty()) << ViewErrors(log).front();
}

TEST_F(BoxRewardViewTest, ABoxOfARoleOwnedAlreadyStillPresentsItAndMakesItCurrent) {
    // Role 2 is owned and its box (1) is still on offer, alone.
    engine::Store::Current().SetText(RoleMgr::_roleKeys, "[{\"Id\":1},{\"Id\":2}]");
    engine::Store::Current().SetText(BoxRewardMgr::_BoxKey, "[{\"Id\":1,\"RoleId\":2}]");
    // The roles and the offer are stored before this call because it boots the game, and the
    // managers have to start from them.
    uiBoxRewarView* box = OpenBox();
    ASSERT_NE(box, nullptr);
    RoleMgr& roles = *controller_->RoleMgr;
    // Role 1 is current although role 2 is owned too, so the change to 2 below can only come from
    // the press.
    ASSERT_EQ(roles.CurRoleConfig()->Id, 1);

    Tap(box->Bind()->RewardBtn);
    EXPECT_EQ(roles.OwnRoleCount(), 2) << "nothing new owned";
    EXPECT_EQ(roles.CurRoleConfig()->Id, 2);
    EXPECT_TRUE(BoxTimeStored());
    uiGetNewRoleView* newRole = WaitForView<uiGetNewRoleView>();
    ASSERT_NE(newRole, nullptr);
    EXPECT_EQ(newRole->Bind()->RoleName->GetText(), "胖橘");
    EXPECT_EQ(PreviewSkin(), RoleMgr::SkinName(roles.GetRole(2)->RolePrefab));
}

struct EmptyOfferCase {
    const char* name;
    const char* offer;
    const char* warning;
};
void PrintTo(const EmptyOfferCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class BoxNothingToGrantTest : public BoxRewardViewTest,
                              public ::testing::WithParamInterface<EmptyOfferCase> {};

TEST_P(BoxNothingToGrantTest, GrantsNothingKeepsTheBoxFreeAndOpensNoDialog) {
    const EmptyOfferCase& c = GetParam();
    engine::Store::Current().SetText(BoxRewardMgr::_BoxKey, c.offer);
    engine::LogCapture log;
    uiBoxRewarView* box = OpenBox();
    ASSERT_NE(box, nullptr);
    Tap(box->Bind()->RewardBtn);
    // Loads and half a second of animation are run out first; otherwise the checks that nothing
    // opened or closed could pass merely because they came too early.
    SettleLoads();
    Frames(31);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warning));
    EXPECT_EQ(controller_->RoleMgr->OwnRoleCount(), 1);
    EXPECT_EQ(controller_->RoleMgr->CurRoleConfig()->Id, RoleMgr::kStartRoleId);
    EXPECT_FALSE(BoxTimeStored()) << "the countdown is not started";
    EXPECT_EQ(Text(*box), kFree);
    EXPECT_TRUE(box->IsActive());
    EXPECT_EQ(UIMgr::TryGetInstance<uiGetNewRoleView>(), nullptr);
    // A missing instance alone could mean a dialog still on its way, so a pending load is ruled
    // out as well.
    EXPECT_FALSE(UIMgr::IsLoading(UIMgr::FormatUiPath(uiGetNewRoleView::kEntry.prefab)));
    EXPECT_TRUE(ViewErrors(log).empty()) << ViewErrors(log).front();
}

// The two cases stop at different points: an empty offer has no box to draw, while box 99 is drawn
// and then not found in the table, even though it names a role that exists.
INSTANTIATE_TEST_SUITE_P(
    Offer, BoxNothingToGrantTest,
    ::testing::Values(EmptyOfferCase{"Empty", "[]", "RandomBoxId: no box is left on offer"},
                      EmptyOfferCase{
                          "UnknownBox", "[{\"Id\":99,\"RoleId\":2}]",
                          "uiBoxRewarView: box 99 is not in the box table; nothing is granted"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(BoxRewardViewTest, TheGiftPulsesWithoutEndAndASecondShowDoesNotStackAPulse) {
    uiBoxRewarView* box = OpenBox();
    ASSERT_NE(box, nullptr);
    engine::Node& gift = box->Bind()->SupImage->GetNode();
    // 31 frames after the show: the pulse is past its peak on the way down.
    EXPECT_GT(gift.LocalScale().x, 1.0f);
    EXPECT_LT(gift.LocalScale().x, uiBoxRewarView::kPulseScale);
    float peak = 0;
    // The scale is sampled on every frame because the peak lasts only briefly; the tolerance below
    // covers a peak that falls between two frames.
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        peak = std::max(peak, gift.LocalScale().x);
    }
    EXPECT_NEAR(peak, uiBoxRewarView::kPulseScale, 0.01f) << "still pulsing two seconds on";
    // The count covers all running tweens and not just the pulse, so later counts are compared
    // with this one and not with 1.
    const std::size_t running = engine_.GetTweens().RunningCount();

    menu_->OnBoxBtn();  // shown again while it is up
    // The zoom-in has to end before counting, or its own tween would be counted as a second pulse.
    Frames(31);
    EXPECT_EQ(engine_.GetTweens().RunningCount(), running);
    ASSERT_NE(box->Pulse(), nullptr);
    Tap(box->Bind()->CloseBtn);
    ASSERT_TRUE(FramesUntil([&] { return !box->IsActive(); }, 31));
    menu_->OnBoxBtn();
    Frames(31);
    EXPECT_EQ(engine_.GetTweens().RunningCount(), running) << "one pulse after a reopening too";
}

}  // namespace
