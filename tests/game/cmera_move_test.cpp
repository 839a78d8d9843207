// The camera follow in the main scene: the camera eases toward its place right of the character
// after the frame's updates and carries the menu background with it, and stays put while the
// character is hidden.
#include "game/cmera_move.h"

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/physics.h"
#include "run_fixture.h"

namespace {

class CmeraMoveTest : public run_testing::RunFixture {};

TEST_F(CmeraMoveTest, FollowsTheCharacterAndKeepsTheMenuBackgroundCentred) {
    GameController* controller = LoadMainScene();
    ASSERT_NE(controller, nullptr);
    Frames(1);
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->GetComponent<CmeraMove>(), nullptr);
    engine::Node& cameraNode = camera->GetNode();
    const engine::Vec3 start = cameraNode.Position();

    // Hidden character: the camera does not move.
    cameraNode.SetPosition({0, start.y, start.z});
    Frames(5);
    EXPECT_EQ(cameraNode.Position().x, 0);

    controller->GameSate(true);
    controller->Player->GetComponent<engine::RigidBody2D>()->SetSimulated(false);
    controller->Player->SetPosition({0, 3, 0});
    Frames(1);
    // One sixth of the way (frame time x 10) in one frame, y and z as they were.
    EXPECT_NEAR(cameraNode.Position().x, CmeraMove::kCharacterOffset / 6, 1e-4f);
    EXPECT_EQ(cameraNode.Position().y, start.y);
    EXPECT_EQ(cameraNode.Position().z, start.z);
    EXPECT_EQ(controller->Bg->Position(),
              (engine::Vec3{cameraNode.Position().x, cameraNode.Position().y, 0}));

    Frames(120);
    EXPECT_NEAR(cameraNode.Position().x, CmeraMove::kCharacterOffset, 1e-3f);
    EXPECT_EQ(controller->Bg->Position(),
              (engine::Vec3{cameraNode.Position().x, cameraNode.Position().y, 0}));
}

}  // namespace
