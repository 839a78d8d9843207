// Drawing only some frames (DrawPolicy::WhenAsked, DrawPolicy::WhenChanged) must leave the scene
// as drawing would: the canvases' layout still runs on a frame that is not drawn.
#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/driver.h"
#include "engine/node.h"
#include "engine/render.h"
#include "engine/ui.h"

namespace {

using engine::Camera;
using engine::DrawPolicy;
using engine::Node;

// Drawing walks the canvases and that walk moves nodes: a canvas in a camera's space is put
// where its camera looks, a rect follows its parent's. A frame that is not drawn must move them
// just the same, or a run would depend on which of its frames were drawn.
class DrawPolicyLayoutTest : public ::testing::TestWithParam<DrawPolicy> {};

TEST_P(DrawPolicyLayoutTest, ACanvasFollowsItsCameraAndARectItsParentOnEveryFrame) {
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    ASSERT_TRUE(driver.Ok());
    driver.GetRender().SetPolicy(GetParam());
    Node* cameraNode = Node::Create("Camera");
    auto* camera = cameraNode->AddComponent<Camera>();
    camera->SetOrthographicSize(6.4f);
    Node* canvasNode = Node::Create("Canvas");
    canvasNode->AddComponent<engine::Canvas>()->SetCamera(camera);
    Node* panelNode = Node::Create("Panel", canvasNode);
    auto* panel = panelNode->AddComponent<engine::RectTransform>();
    panel->SetSizeDelta({200, 100});
    Node* cornerNode = Node::Create("Corner", panelNode);
    auto* corner = cornerNode->AddComponent<engine::RectTransform>();
    corner->SetAnchors({1, 1}, {1, 1});
    corner->SetSizeDelta({10, 10});
    ASSERT_TRUE(driver.Step());
    const engine::Vec3 cornerAt = cornerNode->LocalPosition();

    cameraNode->SetPosition({5, -2, -10});
    panel->SetSizeDelta({300, 100});
    ASSERT_TRUE(driver.Step());
    // Read without asking the layout: the raw placements the walk left.
    EXPECT_FLOAT_EQ(canvasNode->Position().x, 5);
    EXPECT_FLOAT_EQ(canvasNode->Position().y, -2);
    EXPECT_FLOAT_EQ(cornerNode->LocalPosition().x, cornerAt.x + 50);
    EXPECT_FLOAT_EQ(cornerNode->LocalPosition().y, cornerAt.y);
}

INSTANTIATE_TEST_SUITE_P(Policies, DrawPolicyLayoutTest,
                         ::testing::Values(DrawPolicy::EveryFrame, DrawPolicy::WhenAsked,
                                           DrawPolicy::WhenChanged),
                         [](const ::testing::TestParamInfo<DrawPolicy>& policy) {
                             switch (policy.param) {
                                 case DrawPolicy::EveryFrame:
                                     return "EveryFrame";
                                 case DrawPolicy::WhenAsked:
                                     return "WhenAsked";
                                 case DrawPolicy::WhenChanged:
                                     return "WhenChanged";
                             }
                             return "";
                         });

}  // namespace
