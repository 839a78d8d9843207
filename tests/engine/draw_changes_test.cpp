// Drawing only the frames whose picture changed (DrawPolicy::WhenChanged): a still scene is
// drawn once, and every kind of change to what shows draws again; a frame that something reads
// (a screenshot) or that the window lost (an expose) is always drawn. Headless driver.
#include <SDL.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/animation.h"
#include "engine/camera.h"
#include "engine/driver.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "engine/ui_test_support.h"

namespace uitest {
namespace {

constexpr int kPreviewLayer = 8;

std::shared_ptr<Sprite> Plain(int width, int height, Color color, const std::string& name) {
    return SpriteFromTexture(CreateTexture(Image::Filled(width, height, color)), name);
}

// A brick under the main camera, a character seen only through a texture camera (as the role
// preview is), a canvas with the preview, a label and a panel, and a pooled character parked
// far off screen that keeps moving.
class DrawChanges : public UiTest {
public:
    DrawChanges() {
        driver.GetRender().SetPolicy(DrawPolicy::WhenChanged);
        Node* cameraNode = Node::Create("Main Camera");
        camera = cameraNode->AddComponent<Camera>();
        camera->SetOrthographicSize(6.4f);
        camera->SetCullingMask(Camera::kAllLayers & ~(1u << kPreviewLayer));
        camera->SetBackgroundColor(Color::FromHex(0x7EC8F0));

        brick = Node::Create("Brick");
        brickSprite = brick->AddComponent<SpriteRenderer>();
        brickSprite->SetSprite(Plain(200, 80, Color::FromHex(0xE8894A), "brick"));

        parked = Node::Create("Parked");
        parked->SetPosition({-1000, 0, 0});
        parked->AddComponent<SpriteRenderer>()->SetSprite(
            Plain(50, 50, Color::FromHex(0x22AA22), "parked"));

        preview = RenderTexture::Create(64, 64);
        Node* previewCameraNode = Node::Create("Preview Camera");
        previewCameraNode->SetPosition({500, 0, -10});
        previewCamera = previewCameraNode->AddComponent<Camera>();
        previewCamera->SetOrthographicSize(1);
        previewCamera->SetCullingMask(1u << kPreviewLayer);
        previewCamera->SetTargetTexture(preview);
        character = Node::Create("Character");
        character->SetLayer(kPreviewLayer);
        character->SetPosition({500, 0, 0});
        character->AddComponent<SpriteRenderer>()->SetSprite(
            Plain(60, 100, Color::FromHex(0xF0D040), "character"));

        Canvas* canvas = MakeCanvas();
        RawImage* shown = MakeRect("Preview", canvas->GetNode(), {0, 200}, {128, 128})
                              ->GetNode()
                              .AddComponent<RawImage>();
        shown->SetTexture(preview);
        panel = MakeRect("Panel", canvas->GetNode(), {0, -300}, {400, 200})
                    ->GetNode()
                    .AddComponent<UiImage>();
        label = MakeRect("Label", canvas->GetNode(), {0, 400}, {300, 80})
                    ->GetNode()
                    .AddComponent<Text>();
        label->SetText("01:02:05");
        label->SetFontSize(32);
    }

    // Runs one frame; whether it was drawn.
    bool Drew() {
        EXPECT_TRUE(driver.Step());
        return driver.GetRender().DrewLastFrame();
    }

    HeadlessDriver driver{engine};
    Camera* camera;
    Camera* previewCamera;
    std::shared_ptr<RenderTexture> preview;
    Node* brick;
    SpriteRenderer* brickSprite;
    Node* parked;
    Node* character;
    UiImage* panel;
    Text* label;
};

std::shared_ptr<const AnimatorController> Bob() {
    return LoadAnimatorController(R"({
  "name": "bob",
  "clips": [{"name": "bob", "length": 0.2,
             "curves": [{"property": "position.y", "keys": [[0, 0], [0.2, 1]]}]}],
  "states": [{"name": "Bob", "clip": "bob"}]
})",
                                  "bob");
}

TEST_F(DrawChanges, AStillSceneIsDrawnAndPresentedOnceThoughItsOffScreenPartsMove) {
    ASSERT_TRUE(driver.Ok());
    EXPECT_TRUE(Drew());
    const long long presented = driver.PresentedFrames();
    for (int i = 0; i < 5; ++i) {
        parked->SetPosition({-1000, static_cast<float>(i), 0});
        EXPECT_FALSE(Drew()) << "frame " << i;
    }
    EXPECT_EQ(driver.PresentedFrames(), presented);
    EXPECT_EQ(driver.GetRender().DrawnLastFrame(), 0);
}

struct Change {
    const char* name;
    std::function<void(DrawChanges&)> make;
    int movingFrames;    // frames after the change that must all draw
    int firstFrame = 0;  // a sequence made between frames first moves on the second
};

class EachChange : public DrawChanges, public ::testing::WithParamInterface<Change> {};

TEST_P(EachChange, DrawsAgainThenStopsWhenStill) {
    ASSERT_TRUE(driver.Ok());
    ASSERT_TRUE(Drew());
    ASSERT_FALSE(Drew());
    GetParam().make(*this);
    for (int i = 0; i < GetParam().firstFrame; ++i) {
        driver.Step();
    }
    for (int i = 0; i < GetParam().movingFrames; ++i) {
        EXPECT_TRUE(Drew()) << "frame " << i << " after the change";
    }
    for (int i = 0; i < 30; ++i) {
        driver.Step();
    }
    EXPECT_FALSE(Drew()) << "still again";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, EachChange,
    ::testing::Values(
        Change{"MovedNode",
               [](DrawChanges& f) {
                   f.brick->SetPosition({0.5f, 0, 0});
               },
               1},
        Change{"SpriteColour",
               [](DrawChanges& f) {
                   f.brickSprite->SetColor({1, 1, 1, 0.5f});
               },
               1},
        // The same size and place, another texture: only the texture's identity tells them apart.
        Change{"SpriteOfTheSameSize",
               [](DrawChanges& f) {
                   f.brickSprite->SetSprite(Plain(200, 80, Color::FromHex(0x4A89E8), "blue brick"));
               },
               1},
        Change{"UiColour", [](DrawChanges& f) { f.panel->SetColor(Color::FromHex(0x336699)); }, 1},
        // Digits of one width: the new text's texture has the old one's size and place, and may
        // even be allocated where the old one was.
        Change{"TextString", [](DrawChanges& f) { f.label->SetText("01:02:04"); }, 1},
        Change{"Tween", [](DrawChanges& f) { tween::Play(tween::LocalMoveX(*f.brick, 2, 0.1f)); },
               5, 1},
        Change{"Animation", [](DrawChanges& f) { f.brick->AddComponent<Animator>(Bob()); }, 5},
        Change{"CameraShake",
               [](DrawChanges& f) {
                   f.camera->SetShakeOffset({0.1f, 0, 0});
               },
               1},
        Change{"CameraBackground",
               [](DrawChanges& f) {
                   f.camera->SetBackgroundColor({0, 0, 0, 1});
               },
               1},
        // Seen only through the preview texture's camera.
        Change{"PreviewCharacter",
               [](DrawChanges& f) {
                   f.character->SetPosition({500, 0.25f, 0});
               },
               1},
        Change{"WindowResize",
               [](DrawChanges& f) {
                   SDL_SetWindowSize(SDL_RenderGetWindow(f.driver.GetRender().NativeRenderer()),
                                     600, 1000);
               },
               1},
        Change{"WindowExposed",
               [](DrawChanges& f) {
                   SDL_Event event{};
                   event.type = SDL_WINDOWEVENT;
                   event.window.event = SDL_WINDOWEVENT_EXPOSED;
                   f.driver.HandleEvent(event);
               },
               1},
        Change{"DrawRequested", [](DrawChanges& f) { f.driver.GetRender().RequestDraw(); }, 1}),
    [](const ::testing::TestParamInfo<Change>& change) { return std::string(change.param.name); });

TEST_F(DrawChanges, AScreenshotAskedOfAStillFrameIsDrawnAndWritten) {
    ASSERT_TRUE(driver.Ok());
    ASSERT_TRUE(Drew());
    ASSERT_FALSE(Drew());
    const std::string path =
        (std::filesystem::temp_directory_path() / "brickhop_still_screenshot.png").string();
    std::filesystem::remove(path);
    driver.GetRender().RequestScreenshot(path);
    EXPECT_TRUE(Drew());
    const auto shot = Image::Load(path);
    ASSERT_TRUE(shot.has_value());
    // The sky, not a blank buffer: the frame was drawn before it was read.
    EXPECT_EQ(shot->At(5, 5), PackRgba(Color::FromHex(0x7EC8F0)));
    std::filesystem::remove(path);
}

TEST_F(DrawChanges, ATextureCameraThatDrawsOverItsOldPictureDrawsEveryFrame) {
    ASSERT_TRUE(driver.Ok());
    previewCamera->SetClearMode(CameraClear::Nothing);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Drew()) << "frame " << i;
    }
    previewCamera->SetClearMode(CameraClear::SolidColor);
    EXPECT_TRUE(Drew());
    EXPECT_FALSE(Drew());
}

}  // namespace
}  // namespace uitest
