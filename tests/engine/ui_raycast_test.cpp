// Pointer raycasts and clicks through canvas groups, sibling order, canvases and node scale.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui_test_support.h"

namespace uitest {
namespace {

// Two overlapping buttons: Back (240x200 at the centre) and Front (100x100, 50 to the right),
// Front in its own group node drawn after Back. The taps land where both overlap.
struct Scene {
    // Pointers to what the test built, filled before a case's arrange runs. A case reaches the
    // holder node through frontGroup, since the group sits on that node and not on the button.
    Canvas* canvas;
    Button* back;
    Button* front;
    CanvasGroup* frontGroup;
    // The buttons' listeners write here through the addresses given to MakeButton, so the Scene
    // must stay in place for as long as taps can arrive.
    int backClicks = 0, frontClicks = 0;
};

// One tap on the scene after one change to it. arrange runs before the first frame, and both
// counts are checked, so 0 and 0 means that neither button clicked.
struct RaycastCase {
    const char* name;
    // The fixture is passed in so that a case can make further canvases.
    std::function<void(UiTest&, Scene&)> arrange;
    Vec2 tap;
    int backClicks, frontClicks;
};
// Test names show the case by its name.
void PrintTo(const RaycastCase& c, std::ostream* os) {
    *os << c.name;
}

// x 420 lies in Back (240 to 480) and in Front (360 to 460); y 640 is the centre line of both.
constexpr Vec2 kOverlap{360 + 60, 640};
// x 465: Front ends at 460, or at 410 + 60 = 470 when scaled. Back reaches 480, so a miss on Front
// lands on Back.
constexpr Vec2 kFrontScaledEdge{360 + 50 + 55, 640};  // outside Front at scale 1, inside at 1.2

class Raycast : public UiTest, public ::testing::WithParamInterface<RaycastCase> {};

TEST_P(Raycast, PicksTheFrontMostTargetItsGroupsLetThrough) {
    const RaycastCase& c = GetParam();
    Scene s;
    s.canvas = MakeCanvas();
    s.back = MakeButton("Back", s.canvas->GetNode(), {0, 0}, {240, 200}, &s.backClicks);
    // The holder has Front's size and carries the group, so a case can change the group apart from
    // the button, or give the button a second group of its own.
    RectTransform* holder = MakeRect("FrontView", s.canvas->GetNode(), {50, 0}, {100, 100});
    s.frontGroup = holder->GetNode().AddComponent<CanvasGroup>();
    s.front = MakeButton("Front", holder->GetNode(), {0, 0}, {100, 100}, &s.frontClicks);
    c.arrange(*this, s);
    // Runs a frame with the arranged scene before the pointer arrives; TapAt then runs one more
    // before the counts are read.
    Frame();
    TapAt(c.tap);
    EXPECT_EQ(s.backClicks, c.backClicks);
    EXPECT_EQ(s.frontClicks, c.frontClicks);
}

// The last argument turns the name field into the test's name. GoogleTest needs these to be unique
// and made of letters, digits or underscores, so a case name takes no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Raycast,
    ::testing::Values(
        RaycastCase{"LaterSiblingIsInFront", [](UiTest&, Scene&) {}, kOverlap, 0, 1},
        RaycastCase{"EarlierSiblingIsBehind",
                    [](UiTest&, Scene& s) { s.frontGroup->GetNode().SetAsFirstSibling(); },
                    kOverlap, 1, 0},
        RaycastCase{"BlocksRaycastsOffLetsThePressThrough",
                    [](UiTest&, Scene& s) { s.frontGroup->SetBlocksRaycasts(false); }, kOverlap, 1,
                    0},
        RaycastCase{"InteractableOffGivesNoClickAndStillBlocks",
                    [](UiTest&, Scene& s) { s.frontGroup->SetInteractable(false); }, kOverlap, 0,
                    0},
        RaycastCase{"OwnInteractableOffGivesNoClick",
                    [](UiTest&, Scene& s) { s.front->SetInteractable(false); }, kOverlap, 0, 0},
        RaycastCase{"HiddenGroupWithBlockingOffReceivesNothing",
                    [](UiTest&, Scene& s) {
                        // Alpha alone does not let a press through, as the next case shows. It is
                        // the blocking flag that hands this tap to Back.
                        s.frontGroup->SetAlpha(0);
                        s.frontGroup->SetBlocksRaycasts(false);
                        s.frontGroup->SetInteractable(false);
                    },
                    kOverlap, 1, 0},
        RaycastCase{"TransparentButBlockingStillReceives",
                    [](UiTest&, Scene& s) { s.frontGroup->SetAlpha(0); }, kOverlap, 0, 1},
        RaycastCase{"ParentGroupOffIsIgnoredByAGroupThatIgnoresParents",
                    [](UiTest&, Scene& s) {
                        // This group is above both buttons and shuts out Back. Front's own group
                        // stops the lookup at itself, so neither this group nor the holder's
                        // counts for Front.
                        s.canvas->GetNode().AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
                        s.front->GetNode().AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
                    },
                    kOverlap, 0, 1},
        RaycastCase{"ParentGroupOffBlocksBoth",
                    [](UiTest&, Scene& s) {
                        // The same parent group without the exception: with nothing on Front to
                        // cut it off, the tap reaches neither button.
                        s.canvas->GetNode().AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
                    },
                    kOverlap, 0, 0},
        RaycastCase{"InactiveNodeIsNoTarget",
                    [](UiTest&, Scene& s) { s.front->GetNode().SetActive(false); }, kOverlap, 1, 0},
        RaycastCase{
            "NoRaycastTargetIsNoTarget",
            [](UiTest&, Scene& s) { s.front->GetComponent<Graphic>()->SetRaycastTarget(false); },
            kOverlap, 1, 0},
        RaycastCase{"ALaterCanvasIsInFront",
                    [](UiTest& fixture, Scene& s) {
                        // Order 5 against the 0 that MakeCanvas gives by default. The tap point
                        // stays the same, so Front must still lie under it after the change of
                        // parent.
                        Canvas* top = fixture.MakeCanvas("Top", 5);
                        s.frontGroup->GetNode().SetParent(&top->GetNode(), true);
                    },
                    kOverlap, 0, 1},
        RaycastCase{"ACanvasOfLowerOrderIsBehind",
                    [](UiTest& fixture, Scene& s) {
                        // Order -5 puts this canvas behind the scene's own, so Back wins although
                        // Front was drawn after it before.
                        Canvas* below = fixture.MakeCanvas("Below", -5);
                        s.frontGroup->GetNode().SetParent(&below->GetNode(), true);
                    },
                    kOverlap, 1, 0},
        RaycastCase{"NodeScaleWidensTheHitRect",
                    [](UiTest&, Scene& s) {
                        // Scaling about the centre at 410 makes Front 120 wide, from 350 to 470,
                        // which takes in x 465. The last case taps the same point without the
                        // scale.
                        s.frontGroup->GetNode().SetLocalScale({1.2f, 1.2f, 1});
                    },
                    kFrontScaledEdge, 0, 1},
        RaycastCase{"UnscaledItMisses", [](UiTest&, Scene&) {}, kFrontScaledEdge, 1, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(UiTest, PressOnOneButtonAndReleaseOnAnotherClicksNeither) {
    Canvas* canvas = MakeCanvas();
    int a = 0, b = 0;
    // A covers x 160 to 260 and B 460 to 560, so the two share no point and each pointer position
    // below is the centre of one of them.
    MakeButton("A", canvas->GetNode(), {-150, 0}, {100, 100}, &a);
    MakeButton("B", canvas->GetNode(), {150, 0}, {100, 100}, &b);
    Frame();
    Press({360 - 150, 640});
    // Press, MoveTo and Release each run a frame, so the move is handled as a step of its own
    // before the release.
    MoveTo({360 + 150, 640});
    Release({360 + 150, 640});
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);

    // Leaving and coming back before the release still clicks: the release decides.
    Press({360 - 150, 640});
    // The counters run on from the first half: a goes from 0 to 1 here, and B is only passed over.
    MoveTo({360 + 150, 640});
    MoveTo({360 - 150, 640});
    Release({360 - 150, 640});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(UiTest, ButtonListenersRunInOrderAndCanAllBeRemoved) {
    Canvas* canvas = MakeCanvas();
    std::vector<int> calls;
    // With a null counter MakeButton adds no listener, so the calls recorded are those of the
    // three below.
    Button* button = MakeButton("Btn", canvas->GetNode(), {0, 0}, {100, 100}, nullptr);
    button->AddListener([&] { calls.push_back(1); });
    // AddListener returns the handle that RemoveListener takes. Removing the middle one shows that
    // the others keep their order.
    const int second = button->AddListener([&] { calls.push_back(2); });
    button->AddListener([&] { calls.push_back(3); });
    button->RemoveListener(second);
    Frame();
    ASSERT_TRUE(ui::Tap(*button->GetComponent<RectTransform>()));
    Frame();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));

    button->RemoveAllListeners();
    // The result is not checked: what matters is that calls still holds the two entries from the
    // first tap.
    ui::Tap(*button->GetComponent<RectTransform>());
    Frame();
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(UiTest, AListenerMayDestroyItsOwnButton) {
    Canvas* canvas = MakeCanvas();
    int later = 0;
    Button* button = MakeButton("Btn", canvas->GetNode(), {0, 0}, {100, 100}, nullptr);
    // Taken before the tap and captured by value, so the listener needs neither the button nor
    // this function's locals to find the node.
    Node* node = &button->GetNode();
    button->AddListener([node] { node->Destroy(); });
    // Added after the destroying listener, so it counts only if the rest of the list still runs
    // once Destroy has been called.
    button->AddListener([&] { ++later; });
    Frame();
    TapAt({360, 640});
    Frame();
    EXPECT_EQ(later, 1);  // destruction waits for the end of the frame
    // The node is gone by now, and a tap on the same spot leaves the count at 1.
    TapAt({360, 640});
    EXPECT_EQ(later, 1);
}

// The click observer hears a tap and a Click() from code alike, around the listeners; a button
// that cannot take the click (not interactable, its group not either) is not heard.
TEST_F(UiTest, TheClickObserverHearsEveryClickAroundItsListeners) {
    Canvas* canvas = MakeCanvas();
    std::vector<std::string> calls;
    Button* button = MakeButton("Btn", canvas->GetNode(), {0, 0}, {100, 100}, nullptr);
    button->AddListener([&] { calls.push_back("listener"); });
    // The observer belongs to the Button class, not to this button. The first callback runs before
    // the listeners and gets a reference; the second runs after them and gets a pointer, which is
    // tested for null here.
    Button::SetClickObserver(
        {[&](Button& b) { calls.push_back("before " + b.GetNode().Name()); },
         [&](Button* b) { calls.push_back(b ? "after " + b->GetNode().Name() : "after"); }});
    Frame();
    TapAt({360, 640});
    // Click needs no pointer and no frame: its three entries are compared right after it returns.
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(calls, (std::vector<std::string>{"before Btn", "listener", "after Btn", "before Btn",
                                               "listener", "after Btn"}));
    calls.clear();
    button->SetInteractable(false);
    EXPECT_FALSE(button->Click());
    // Switched back on so that the group added next is the only reason for the refusal.
    button->SetInteractable(true);
    button->GetNode().AddComponent<CanvasGroup>()->SetInteractable(false);
    EXPECT_FALSE(button->Click());
    TapAt({360, 640});
    EXPECT_TRUE(calls.empty());
    // The callbacks hold a reference to the local calls, so they must be gone before this function
    // returns.
    Button::ClearClickObserver();
}

TEST_F(UiTest, PressedButtonShowsItAndTapsReportWhatIsUnderThePointer) {
    Canvas* canvas = MakeCanvas();
    Button* button = MakeButton("Btn", canvas->GetNode(), {0, 0}, {100, 100}, nullptr);
    Frame();
    // The pointer stays down until Release, and the checks between the two see the held state.
    Press({360, 640});
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(button->GetComponent<Graphic>()->StateTint(), Button::kPressedTint);
    EXPECT_TRUE(ui::IsPointerOverUI());
    // A raycast returns the Graphic that was hit, here the image MakeButton put on the node, and
    // not the Button.
    EXPECT_EQ(ui::Raycast({360, 640}), button->GetComponent<Graphic>());
    Release({360, 640});
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(button->GetComponent<Graphic>()->StateTint(), Color::White());
    // The button covers 310 to 410 by 590 to 690, so this point has no target.
    MoveTo({10, 10});
    EXPECT_FALSE(ui::IsPointerOverUI());
    EXPECT_EQ(ui::Raycast({10, 10}), nullptr);

    // The tint is read with no frame in between, so it must follow the flag at once.
    button->SetInteractable(false);
    EXPECT_EQ(button->GetComponent<Graphic>()->StateTint(), Button::kDisabledTint);
}

TEST_F(UiTest, TappingAControlOnNoCanvasIsReported) {
    // Created without a parent, so there is no canvas above it.
    Node* loose = Node::Create("Loose");
    auto* rect = loose->AddComponent<RectTransform>();
    // Must exist before the tap to catch its error line.
    LogCapture capture;
    EXPECT_FALSE(ui::Tap(*rect));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "UI tap: 'Loose' is on no live canvas"));
}

}  // namespace
}  // namespace uitest
