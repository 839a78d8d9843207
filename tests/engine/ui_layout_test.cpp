// Rect layout: where anchors, pivot, anchored position and size delta put a rect, how it follows
// its parent's rect, and how direct moves of the node and re-parenting read back.
#include <cmath>

#include "engine/ui_test_support.h"

namespace uitest {
namespace {

// One row of the placement table. Rect() is measured from the pivot, so its minimum is minus pivot
// times size, while localPosition is where the pivot lands, measured from the parent's centre. The
// two expectations are independent: moving a rect changes localPosition and leaves rect alone.
struct LayoutCase {
    // Also becomes the suffix of the generated test's name, so it must be unique in the table and
    // hold only letters, digits or underscores.
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    UiRect rect;         // expected Rect() in local space
    Vec2 localPosition;  // expected node position in the 400x200 parent (centre pivot)
};
// Test names show the case by its name.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layout : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

// Builds a child from one row, then reads the same placement back four ways: as a local rect, as
// the node's position, as the anchored position that was put in, and as world corners. A mismatch
// in just one of them tells which conversion is off.
TEST_P(Layout, PlacesTheRectAgainstItsParent) {
    const LayoutCase& c = GetParam();
    Canvas* canvas = MakeCanvas();
    RectTransform* parent = MakeRect("Parent", canvas->GetNode(), {0, 0}, {400, 200});
    Node* node = Node::Create("Child", &parent->GetNode());
    auto* rect = node->AddComponent<RectTransform>();
    rect->SetAnchors(c.anchorMin, c.anchorMax);
    rect->SetPivot(c.pivot);
    rect->SetSizeDelta(c.sizeDelta);
    rect->SetAnchoredPosition(c.anchoredPosition);

    EXPECT_EQ(rect->Rect(), c.rect);
    EXPECT_EQ(node->LocalPosition(), Vec3(c.localPosition.x, c.localPosition.y, 0));
    EXPECT_EQ(rect->AnchoredPosition(), c.anchoredPosition);
    // The canvas sits at the design screen's centre, the parent at the canvas centre.
    const auto corners = rect->GetWorldCorners();
    // Corner 0 is the bottom left and corner 2 the top right. For TopLeftCorner the pivot is at
    // (360 - 195, 640 + 95) = (165, 735), and the rect hangs below it, so these corners are (165,
    // 685) and (265, 735).
    EXPECT_EQ(corners[0], Vec3(360 + c.localPosition.x + c.rect.XMin(),
                               640 + c.localPosition.y + c.rect.YMin(), 0));
    EXPECT_EQ(corners[2], Vec3(360 + c.localPosition.x + c.rect.XMax(),
                               640 + c.localPosition.y + c.rect.YMax(), 0));
}

// Size is the anchor span times the parent's size, plus the size delta. TopBarStretchedAcross
// spans the full 400 across and nothing in height, so it is 400 - 20 = 380 by 0 + 60 = 60. Its
// pivot starts on the parent's top edge at y = 100 and moves by -10 to 90. With the pivot at (0.5,
// 1), the local rect begins at (-190, -60).
INSTANTIATE_TEST_SUITE_P(Cases, Layout,
                         ::testing::Values(LayoutCase{"Centred",
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {10, 20},
                                                      {100, 50},
                                                      {-50, -25, 100, 50},
                                                      {10, 20}},
                                           LayoutCase{"TopLeftCorner",
                                                      {0, 1},
                                                      {0, 1},
                                                      {0, 1},
                                                      {5, -5},
                                                      {100, 50},
                                                      {0, -50, 100, 50},
                                                      {-195, 95}},
                                           LayoutCase{"BottomRightCorner",
                                                      {1, 0},
                                                      {1, 0},
                                                      {1, 0},
                                                      {-10, 10},
                                                      {50, 30},
                                                      {-50, 0, 50, 30},
                                                      {190, -90}},
                                           LayoutCase{"StretchFull",
                                                      {0, 0},
                                                      {1, 1},
                                                      {0.5f, 0.5f},
                                                      {0, 0},
                                                      {0, 0},
                                                      {-200, -100, 400, 200},
                                                      {0, 0}},
                                           LayoutCase{"StretchInset",
                                                      {0, 0},
                                                      {1, 1},
                                                      {0.5f, 0.5f},
                                                      {0, 0},
                                                      {-40, -20},
                                                      {-180, -90, 360, 180},
                                                      {0, 0}},
                                           LayoutCase{"TopBarStretchedAcross",
                                                      {0, 1},
                                                      {1, 1},
                                                      {0.5f, 1},
                                                      {0, -10},
                                                      {-20, 60},
                                                      {-190, -60, 380, 60},
                                                      {0, 90}},
                                           LayoutCase{"LeftColumnPivotOffCentre",
                                                      {0, 0},
                                                      {0, 1},
                                                      {0.25f, 0.5f},
                                                      {30, 0},
                                                      {80, -40},
                                                      {-20, -80, 80, 160},
                                                      {-170, 0}}),
                         [](const auto& param) { return std::string(param.param.name); });

// The anchored position is the value that holds through a parent resize, and the node's local
// position is derived from it again.
TEST_F(UiTest, ChildrenFollowTheirParentsRectWhileTheirAnchoredPositionHolds) {
    Canvas* canvas = MakeCanvas();
    RectTransform* parent = MakeRect("Parent", canvas->GetNode(), {0, 0}, {400, 200});
    RectTransform* top = MakeRect("Top", parent->GetNode(), {0, 0}, {50, 50});
    top->SetAnchors({0.5f, 1}, {0.5f, 1});
    top->SetAnchoredPosition({0, -30});
    // The parent's top edge is 200 / 2 = 100 above its centre, less 30. Asserted because the later
    // steps mean nothing if the start is wrong.
    ASSERT_EQ(top->GetNode().LocalPosition(), Vec3(0, 70, 0));

    parent->SetSizeDelta({400, 600});
    EXPECT_EQ(top->AnchoredPosition(), Vec2(0, -30));
    // Half of 600 is 300, less the same 30.
    EXPECT_EQ(top->GetNode().LocalPosition(), Vec3(0, 270, 0));
    // The canvas's layout pass moves it too, without anyone reading it first.
    parent->SetSizeDelta({400, 100});
    canvas->UpdateLayout();
    // Half of 100 is 50, less 30. The node is read directly here, with no call on the rect in
    // between, so the layout pass alone must have moved it.
    EXPECT_EQ(top->GetNode().LocalPosition(), Vec3(0, 20, 0));
}

TEST_F(UiTest, ACopiedTreeKeepsItsAnchoredPositionsWhenItsRootTakesItsParentsSize) {
    // A template's stretched root has no size until it has a parent: its children were laid
    // out against an empty rect, and a copy must keep their anchored positions, not their spot.
    auto tree = Node::CreateDetached("View");
    auto* root = tree->AddComponent<RectTransform>();
    root->SetAnchors({0, 0}, {1, 1});
    // Full stretch with a zero delta means the size is entirely the parent's, which is zero while
    // the tree is detached.
    root->SetSizeDelta({0, 0});
    Node* panel = Node::Create("Panel", tree.get());
    panel->AddComponent<RectTransform>()->SetSizeDelta({0, 0});
    panel->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    // The panel is copied while inactive and switched on only under the canvas, so its subtree
    // must still be laid out correctly after that late activation.
    panel->SetActive(false);
    RectTransform* top = MakeRect("Top", *panel, {0, 0}, {50, 50});
    top->SetAnchors({0.5f, 1}, {0.5f, 1});
    top->SetAnchoredPosition({0, -30});

    Canvas* canvas = MakeCanvas();
    Node* copy = tree->Clone(&canvas->GetNode());
    Node* copyPanel = copy->Find("Panel");
    copyPanel->SetActive(true);
    canvas->UpdateLayout();
    auto* copyTop = copyPanel->Find("Top")->GetComponent<RectTransform>();
    EXPECT_EQ(copyTop->AnchoredPosition(), Vec2(0, -30));
    // Root and panel both stretch to the canvas's 1280, so the top edge is at 640. Keeping the
    // template's spot instead would leave the node at -30, as it was placed against a rect of no
    // height.
    EXPECT_EQ(copyTop->GetNode().LocalPosition(), Vec3(0, 640 - 30, 0));
}

TEST_F(UiTest, DirectMovesOfTheNodeShowInTheAnchoredPosition) {
    Canvas* canvas = MakeCanvas();
    RectTransform* parent = MakeRect("Parent", canvas->GetNode(), {0, 0}, {400, 200});
    RectTransform* rect = MakeRect("Tip", parent->GetNode(), {0, 0}, {50, 50});
    rect->SetAnchors({0, 0}, {0, 0});
    // The parent's bottom-left corner is (-200, -100) from its centre, so the node starts at local
    // (-190, -90).
    rect->SetAnchoredPosition({10, 10});

    // A tween of local y, as the tips rise.
    Node& node = rect->GetNode();
    Vec3 p = node.LocalPosition();
    // Local y goes from -90 to 160, which is 260 above the parent's bottom edge. The anchored
    // position must take up the move, or the next layout would undo it.
    node.SetLocalPosition({p.x, p.y + 250, p.z});
    EXPECT_EQ(rect->AnchoredPosition(), Vec2(10, 260));

    // Re-parented keeping its world place: its anchored position is read against the new
    // parent's anchors, and its world place stays.
    const Vec3 world = node.Position();
    RectTransform* other = MakeRect("Other", canvas->GetNode(), {100, 0}, {200, 200});
    node.SetParent(&other->GetNode(), true);
    EXPECT_EQ(node.Position(), world);
    // The world place is (170, 800). The new parent is centred at (460, 640) with its bottom-left
    // corner 100 further down and left, at (360, 540), which gives (-190, 260).
    EXPECT_EQ(rect->AnchoredPosition(), Vec2(world.x - 360 - 100 + 100, world.y - 640 + 100));
    // Growing the parent shifts its bottom-left corner, so this checks that the value worked out
    // on re-parenting now holds like one that was set.
    other->SetSizeDelta({300, 300});
    EXPECT_EQ(rect->AnchoredPosition(), Vec2(world.x - 360 - 100 + 100, world.y - 640 + 100));
}

TEST_F(UiTest, WorldCornersHonourNodeScaleAndRotation) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rect = MakeRect("View", canvas->GetNode(), {0, 0}, {100, 40});
    rect->GetNode().SetLocalScale({1.2f, 1.2f, 1});
    auto corners = rect->GetWorldCorners();
    // Scaling works about the centred pivot: 100x40 becomes 120x48, so the edges are 60 and 24
    // from the centre.
    EXPECT_NEAR(corners[0].x, 360 - 60, 1e-3);
    EXPECT_NEAR(corners[2].y, 640 + 24, 1e-3);

    // Scale goes back to 1 first so that the rotated corners use the plain half sizes of 50 and
    // 20.
    rect->GetNode().SetLocalScale({1, 1, 1});
    rect->GetNode().SetLocalRotation(90);
    corners = rect->GetWorldCorners();
    // Bottom-left (-50, -20) turned a quarter to the left lands at (20, -50).
    EXPECT_NEAR(corners[0].x, 360 + 20, 1e-3);
    EXPECT_NEAR(corners[0].y, 640 - 50, 1e-3);
}

TEST_F(UiTest, ACanvasCoversTheDesignScreenOrItsCamerasView) {
    Canvas* canvas = MakeCanvas();
    auto corners = canvas->GetComponent<RectTransform>()->GetWorldCorners();
    EXPECT_EQ(corners[0], Vec3(0, 0, 0));
    EXPECT_EQ(corners[2], Vec3(720, 1280, 0));

    Node* cameraNode = Node::Create("UICamera");
    // Placed off the origin so that a canvas which ignored the camera's position would fail the
    // checks below.
    cameraNode->SetPosition({3, 4, -10});
    auto* camera = cameraNode->AddComponent<Camera>();
    // This is half the view's height: 12.8 world units show 1280 canvas units, or 0.01 each. The
    // 720 across then make 7.2, half of which is the 3.6 expected below.
    camera->SetOrthographicSize(6.4f);
    canvas->SetCamera(camera);
    RectTransform* rect = MakeRect("Mark", canvas->GetNode(), {100, 0}, {10, 10});
    canvas->UpdateLayout();
    corners = canvas->GetComponent<RectTransform>()->GetWorldCorners();
    EXPECT_NEAR(corners[0].x, 3 - 3.6f, 1e-4);
    EXPECT_NEAR(corners[2].y, 4 + 6.4f, 1e-4);
    // A world point converts to a canvas point through the camera (a tip over the world).
    const Vec3 markWorld = rect->GetNode().Position();
    // 100 canvas units are 1 world unit, added to the camera's x of 3.
    EXPECT_NEAR(markWorld.x, 4, 1e-4);
    const Vec2 design = ui::WorldToDesignPoint(*camera, markWorld);
    // The way back: 1 world unit right of the camera is 100 design units right of the screen's
    // centre at 360.
    EXPECT_NEAR(design.x, 460, 1e-3);
    EXPECT_NEAR(design.y, 640, 1e-3);
    Vec2 local;
    // Asserted because local is only worth reading when the conversion succeeds. The result is
    // relative to the canvas's centre, so 460 comes back as the 100 the mark was placed at,
    // closing the round trip.
    ASSERT_TRUE(ui::DesignPointToLocal(*canvas->GetComponent<RectTransform>(), design, local));
    EXPECT_NEAR(local.x, 100, 1e-3);
    EXPECT_NEAR(local.y, 0, 1e-3);
}

}  // namespace
}  // namespace uitest
