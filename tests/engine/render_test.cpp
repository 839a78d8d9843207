// Drawing, checked on the pixels the headless software renderer produces: where sprites land,
// in which order they cover each other, what a camera with a target texture culls, overlays,
// textures from PNG bytes and screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/camera.h"
#include "engine/driver.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render.h"
#include "engine/texture.h"
#include "support/temp_dir.h"

namespace {

using engine::Camera;
using engine::Color;
using engine::Image;
using engine::Node;
using engine::SpriteRenderer;
using engine::Vec2;
using engine::Vec3;

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kBlack{0, 0, 0, 1};

// Channels within a small tolerance (the software renderer rounds blends).
::testing::AssertionResult PixelIs(const Image& image, int x, int y, Color expected) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " outside image";
    }
    const std::uint32_t got = image.At(x, y);
    const std::uint32_t want = engine::PackRgba(expected);
    for (int shift : {24, 16, 8}) {
        const int a = static_cast<int>((got >> shift) & 0xFF);
        const int b = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(a - b) > 3) {
            return ::testing::AssertionFailure()
                   << "pixel " << x << "," << y << " is " << std::hex << got << ", want " << want;
        }
    }
    return ::testing::AssertionSuccess();
}

class RenderTest : public ::testing::Test {
protected:
    // A screen camera at the origin showing 100 pixels per world unit (1280 / (2 * 6.4)).
    Camera* MakeCamera(Vec3 position = {}, Color background = kBlack) {
        Node* node = Node::Create("Camera");
        node->SetPosition(position);
        auto* camera = node->AddComponent<Camera>();
        camera->SetOrthographicSize(6.4f);
        camera->SetBackgroundColor(background);
        return camera;
    }

    static std::shared_ptr<engine::Texture> Solid(Color color, int w = 100, int h = 100) {
        return engine::CreateTexture(Image::Filled(w, h, color));
    }

    SpriteRenderer* MakeSprite(std::shared_ptr<engine::Texture> texture, Vec3 position,
                               int layer = 0, int order = 0, Vec2 pivot = {0.5f, 0.5f}) {
        Node* node = Node::Create("Sprite");
        node->SetLayer(layer);
        node->SetPosition(position);
        auto* renderer = node->AddComponent<SpriteRenderer>();
        renderer->SetSprite(engine::SpriteFromTexture(std::move(texture), "sprite", 100, pivot));
        renderer->SetSortingOrder(order);
        return renderer;
    }

    Image DrawFrame() {
        engine.RunFrame(1.0f / 60.0f);
        return driver.GetRender().ReadScreen();
    }

    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
};

TEST_F(RenderTest, HeadlessScreenIsTheDesignSize) {
    ASSERT_TRUE(driver.Ok());
    MakeCamera();
    const Image frame = DrawFrame();
    EXPECT_EQ(frame.width, 720);
    EXPECT_EQ(frame.height, 1280);
}

// One sprite placed in several ways; each case probes pixels inside and just outside the
// rectangle it must cover (screen pixels, y down; the camera maps world (0,0) to (360,640)).
struct PlacementCase {
    const char* name;
    Vec3 position;
    Vec2 pivot;
    float rotation;
    Vec3 scale;
    int textureWidth, textureHeight;
    // Expected covered box on screen: left, top, right, bottom (exclusive).
    int left, top, right, bottom;
};
// Test names show the case by its name.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class SpritePlacement : public RenderTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(SpritePlacement, CoversExactlyItsRectangle) {
    const PlacementCase& c = GetParam();
    MakeCamera();
    SpriteRenderer* sprite =
        MakeSprite(Solid(kRed, c.textureWidth, c.textureHeight), c.position, 0, 0, c.pivot);
    sprite->GetNode().SetLocalRotation(c.rotation);
    sprite->GetNode().SetLocalScale(c.scale);
    const Image frame = DrawFrame();

    const int midX = (c.left + c.right) / 2, midY = (c.top + c.bottom) / 2;
    EXPECT_TRUE(PixelIs(frame, midX, midY, kRed));
    EXPECT_TRUE(PixelIs(frame, c.left + 2, c.top + 2, kRed));
    EXPECT_TRUE(PixelIs(frame, c.right - 3, c.bottom - 3, kRed));
    EXPECT_TRUE(PixelIs(frame, c.left - 3, midY, kBlack));
    EXPECT_TRUE(PixelIs(frame, c.right + 2, midY, kBlack));
    EXPECT_TRUE(PixelIs(frame, midX, c.top - 3, kBlack));
    EXPECT_TRUE(PixelIs(frame, midX, c.bottom + 2, kBlack));
}

INSTANTIATE_TEST_SUITE_P(
    Render, SpritePlacement,
    ::testing::Values(
        // 1 x 1 unit centred on world (1, 2): pixels 410..510 x 390..490.
        PlacementCase{
            "Centred", {1, 2, 0}, {0.5f, 0.5f}, 0, {1, 1, 1}, 100, 100, 410, 390, 510, 490},
        // Pivot at the bottom-left corner: the picture extends right and up from the node.
        PlacementCase{
            "BottomLeftPivot", {1, 2, 0}, {0, 0}, 0, {1, 1, 1}, 100, 100, 460, 340, 560, 440},
        // Non-uniform scale: 2 units wide, half a unit high.
        PlacementCase{"ScaledNonUniformly",
                      {-1, -1, 0},
                      {0.5f, 0.5f},
                      0,
                      {2, 0.5f, 1},
                      100,
                      100,
                      160,
                      715,
                      360,
                      765},
        // A 2 x 0.5 unit bar turned a quarter: 0.5 wide, 2 high.
        PlacementCase{"RotatedQuarterTurn",
                      {0, 0, 0},
                      {0.5f, 0.5f},
                      90,
                      {1, 1, 1},
                      200,
                      50,
                      335,
                      540,
                      385,
                      740}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(RenderTest, FlipXMirrorsAboutThePivotAndColourTints) {
    MakeCamera();
    // Left half red, right half green.
    Image picture = Image::Filled(100, 100, kRed);
    for (int y = 0; y < 100; ++y) {
        for (int x = 50; x < 100; ++x) {
            picture.Set(x, y, engine::PackRgba(kGreen));
        }
    }
    SpriteRenderer* flipped = MakeSprite(engine::CreateTexture(picture), {-2, 0, 0});
    flipped->SetFlipX(true);
    MakeSprite(engine::CreateTexture(picture), {2, 0, 0});
    SpriteRenderer* tinted = MakeSprite(Solid(Color::White()), {0, 3, 0});
    tinted->SetColor(kBlue);
    SpriteRenderer* faded = MakeSprite(Solid(Color::White()), {0, -3, 0});
    faded->SetColor({1, 1, 1, 0.5f});
    const Image frame = DrawFrame();

    // Flipped at x = -2 (pixels 110..210): green on the left now.
    EXPECT_TRUE(PixelIs(frame, 130, 640, kGreen));
    EXPECT_TRUE(PixelIs(frame, 190, 640, kRed));
    // Unflipped at x = 2 (pixels 510..610).
    EXPECT_TRUE(PixelIs(frame, 530, 640, kRed));
    EXPECT_TRUE(PixelIs(frame, 590, 640, kGreen));
    EXPECT_TRUE(PixelIs(frame, 360, 340, kBlue));
    EXPECT_TRUE(PixelIs(frame, 360, 940, {0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(RenderTest, CameraPositionIsTheViewCentre) {
    Camera* camera = MakeCamera({10, -5, 0});
    MakeSprite(Solid(kGreen), {10, -5, 0});
    const Image frame = DrawFrame();
    EXPECT_TRUE(PixelIs(frame, 360, 640, kGreen));
    EXPECT_EQ(camera->WorldToPixel({11, -4, 0}), (Vec2{460, 540}));
    EXPECT_EQ(camera->PixelToWorld({460, 540}), (Vec3{11, -4, 0}));
}

// Three overlapping sprites; the probe shows the colour that ends up on top.
struct SortCase {
    const char* name;
    int redOrder, greenOrder, blueOrder;  // scene order: red, green, blue
    Color onTop;
};
// Test names show the case by its name.
void PrintTo(const SortCase& c, std::ostream* os) {
    *os << c.name;
}

class SortingOrder : public RenderTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortingOrder, HigherOrderDrawsInFrontAndTiesKeepSceneOrder) {
    const SortCase& c = GetParam();
    MakeCamera();
    MakeSprite(Solid(kRed), {0, 0, 0}, 0, c.redOrder);
    MakeSprite(Solid(kGreen), {0.2f, 0, 0}, 0, c.greenOrder);
    MakeSprite(Solid(kBlue), {0.4f, 0, 0}, 0, c.blueOrder);
    EXPECT_TRUE(PixelIs(DrawFrame(), 385, 640, c.onTop));  // where all three overlap
}

INSTANTIATE_TEST_SUITE_P(Render, SortingOrder,
                         ::testing::Values(SortCase{"AllEqualLastInSceneWins", 0, 0, 0, kBlue},
                                           SortCase{"RedHighest", 5, 0, 0, kRed},
                                           SortCase{"GreenHighest", -1, 3, 2, kGreen},
                                           SortCase{"TieAboveBlue", 2, 2, 1, kGreen},
                                           SortCase{"NegativeOrders", -3, -2, -5, kGreen}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(RenderTest, TargetCameraDrawsOnlyItsLayersAndItsTextureShowsElsewhere) {
    constexpr int kPreviewLayer = 8;
    Camera* main = MakeCamera();
    main->SetCullingMask(1u << 0);

    // The preview camera looks at x = 100, two units high, into a 200x200 texture.
    auto preview = engine::RenderTexture::Create(200, 200);
    Node* previewNode = Node::Create("PreviewCamera");
    previewNode->SetPosition({100, 0, 0});
    auto* previewCamera = previewNode->AddComponent<Camera>();
    previewCamera->SetOrthographicSize(1);
    previewCamera->SetCullingMask(1u << kPreviewLayer);
    previewCamera->SetBackgroundColor({0, 0, 0, 0});
    previewCamera->SetTargetTexture(preview);
    previewCamera->SetDepth(10);  // target cameras go first whatever their depth

    MakeSprite(Solid(kGreen, 50, 50), {100, 0, 0}, kPreviewLayer);
    MakeSprite(Solid(kRed, 50, 50), {100.6f, 0, 0}, 0);   // in view, wrong layer
    MakeSprite(Solid(kBlue), {-2, 0, 0}, kPreviewLayer);  // main camera must skip it
    MakeSprite(preview, {0, 0, 0}, 0);                    // the texture on screen

    const Image frame = DrawFrame();
    const Image texture = driver.GetRender().ReadTexture(*preview);
    ASSERT_EQ(texture.width, 200);
    EXPECT_TRUE(PixelIs(texture, 100, 100, kGreen));
    EXPECT_EQ(texture.At(160, 100) & 0xFF, 0u) << "the red sprite's layer is culled";

    EXPECT_TRUE(PixelIs(frame, 360, 640, kGreen));  // the preview, this same frame
    EXPECT_TRUE(PixelIs(frame, 420, 640, kBlack));  // transparent where nothing was drawn
    EXPECT_TRUE(PixelIs(frame, 160, 640, kBlack));  // the blue preview-layer sprite is culled
    EXPECT_EQ(Camera::Main(), main);
}

TEST_F(RenderTest, MainCameraPrefersTheTagAndSkipsTargetsAndDisabledCameras) {
    auto target = engine::RenderTexture::Create(8, 8);
    Camera* offscreen = MakeCamera();
    offscreen->SetTargetTexture(target);
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* first = MakeCamera();
    Camera* tagged = MakeCamera();
    EXPECT_EQ(Camera::Main(), first);
    tagged->SetMainTagged(true);
    EXPECT_EQ(Camera::Main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), first);
}

TEST_F(RenderTest, ScreenCamerasStackByDepthAndMayKeepWhatIsBelow) {
    Camera* back = MakeCamera({}, kBlue);
    back->SetDepth(0);
    back->SetCullingMask(1u << 0);
    Camera* front = MakeCamera({}, kRed);
    front->SetDepth(1);
    front->SetCullingMask(1u << 1);
    front->SetClearMode(engine::CameraClear::Nothing);
    MakeSprite(Solid(kGreen), {0, 0, 0}, 1);
    const Image frame = DrawFrame();
    EXPECT_TRUE(PixelIs(frame, 360, 640, kGreen));
    EXPECT_TRUE(PixelIs(frame, 100, 100, kBlue));  // the front camera did not clear
}

// Draws a square in design pixels, with an optional clip, as a UI canvas would.
class SquareOverlay : public engine::Overlay {
public:
    SquareOverlay(Color color, float x, float y, float size)
        : color_(color), x_(x), y_(y), size_(size) {}
    std::optional<engine::DesignRect> clip;

    void DrawOverlay(engine::OverlayContext& context) override {
        if (clip) {
            context.SetClip(&*clip);
        }
        const engine::Vertex v[4] = {{{x_, y_}, {}, color_},
                                     {{x_ + size_, y_}, {}, color_},
                                     {{x_ + size_, y_ + size_}, {}, color_},
                                     {{x_, y_ + size_}, {}, color_}};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        context.DrawTriangles(nullptr, v, indices);
    }

private:
    Color color_;
    float x_, y_, size_;
};

TEST_F(RenderTest, OverlaysDrawOverTheWorldInDesignPixelsWithYUp) {
    MakeCamera();
    MakeSprite(Solid(kRed, 720, 1280), {0, 0, 0});  // the whole screen red
    Node* ui = Node::Create("Canvas");
    auto* front = ui->AddComponent<SquareOverlay>(kBlue, 0, 0, 100);
    front->SetOverlayOrder(2);
    auto* behind = ui->AddComponent<SquareOverlay>(kGreen, 50, 0, 100);
    behind->SetOverlayOrder(1);
    auto* clipped = ui->AddComponent<SquareOverlay>(kGreen, 600, 1160, 120);
    clipped->clip = engine::DesignRect{660, 1160, 60, 120};
    const Image frame = DrawFrame();

    EXPECT_TRUE(PixelIs(frame, 20, 1260, kBlue));  // bottom-left corner of the screen
    EXPECT_TRUE(PixelIs(frame, 80, 1260, kBlue));  // order 2 over order 1
    EXPECT_TRUE(PixelIs(frame, 130, 1260, kGreen));
    EXPECT_TRUE(PixelIs(frame, 20, 1170, kRed));   // above the squares: the world
    EXPECT_TRUE(PixelIs(frame, 700, 20, kGreen));  // inside the clip (top-right)
    EXPECT_TRUE(PixelIs(frame, 620, 20, kRed));    // clipped away
}

TEST_F(RenderTest, TexturesDecodeFromPngBytesAndBadBytesFailSafely) {
    testing_support::TempDir dir;
    Image picture = Image::Filled(40, 20, kBlue);
    ASSERT_TRUE(picture.SavePng(dir.File("blue.png")));
    std::ifstream file(dir.File("blue.png"), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    auto texture = engine::DecodeTexture(bytes, "blue.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 40);
    EXPECT_EQ(texture->Height(), 20);
    auto fromFile = engine::LoadTexture(dir.File("blue.png"));
    ASSERT_TRUE(fromFile);
    MakeCamera();
    MakeSprite(texture, {-1, 0, 0});
    MakeSprite(fromFile, {1, 0, 0});
    const Image frame = DrawFrame();
    EXPECT_TRUE(PixelIs(frame, 260, 640, kBlue));
    EXPECT_TRUE(PixelIs(frame, 460, 640, kBlue));
    EXPECT_TRUE(PixelIs(frame, 260, 655, kBlack));  // 20 pixels high only

    engine::LogCapture log;
    const std::uint8_t garbage[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_FALSE(engine::DecodeTexture(garbage, "broken.png"));
    EXPECT_FALSE(engine::LoadTexture(dir.File("missing.png")));
    EXPECT_FALSE(engine::DecodeTexture({}, "empty.png"));
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 3u);
    EXPECT_NE(log.Entries().at(0).message.find("broken.png"), std::string::npos);
}

TEST_F(RenderTest, ScreenshotOfAFrameDecodesToTheScreen) {
    testing_support::TempDir dir;
    MakeCamera({}, kBlue);
    MakeSprite(Solid(kRed), {0, 0, 0});
    engine::LogCapture log;
    driver.GetRender().RequestScreenshot(dir.File("shot.png"));
    DrawFrame();
    const auto shot = Image::Load(dir.File("shot.png"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 720);
    EXPECT_EQ(shot->height, 1280);
    EXPECT_TRUE(PixelIs(*shot, 360, 640, kRed));
    EXPECT_TRUE(PixelIs(*shot, 10, 10, kBlue));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                             "Screenshot written: " + dir.File("shot.png") + " (720x1280)"));

    // Asked once: the next frame writes nothing. A folder that does not exist fails safely.
    std::filesystem::remove(dir.File("shot.png"));
    DrawFrame();
    EXPECT_FALSE(std::filesystem::exists(dir.File("shot.png")));
    EXPECT_FALSE(driver.GetRender().SaveScreenshot(dir.File("no/such/dir/shot.png")));
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 1u);
}

TEST_F(RenderTest, BadTrianglesAreRefusedWithAMessage) {
    MakeCamera();
    class BadMesh : public engine::Renderable {
    public:
        void Render(engine::RenderContext& context) override {
            const engine::Vertex v[3] = {};
            const int outOfRange[3] = {0, 1, 3};
            context.DrawTriangles(nullptr, v, outOfRange);
            const int partial[2] = {0, 1};
            context.DrawTriangles(nullptr, v, partial);
        }
    };
    Node::Create("Mesh")->AddComponent<BadMesh>();
    engine::LogCapture log;
    DrawFrame();
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "Render: triangle index 3 outside 3 vertices"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "Render: 2 triangle indices is not a whole number of triangles"));
}

}  // namespace

namespace {

// A camera into a texture costs a whole extra picture a frame, so it draws only while
// something shows its texture; the texture keeps its last picture meanwhile.
TEST_F(RenderTest, ATargetCameraDrawsOnlyWhileSomethingShowsItsTexture) {
    MakeCamera();
    auto texture = engine::RenderTexture::Create(16, 16);
    Node* previewNode = Node::Create("PreviewCamera");
    auto* preview = previewNode->AddComponent<Camera>();
    preview->SetTargetTexture(texture);
    preview->SetBackgroundColor(kRed);
    SpriteRenderer* shower = MakeSprite(texture, {0, 0, 0});

    DrawFrame();
    EXPECT_TRUE(PixelIs(driver.GetRender().ReadTexture(*texture), 8, 8, kRed));

    preview->SetBackgroundColor(kGreen);
    shower->GetNode().SetActive(false);
    DrawFrame();
    EXPECT_TRUE(PixelIs(driver.GetRender().ReadTexture(*texture), 8, 8, kRed)) << "not drawn";

    shower->SetColor({1, 1, 1, 0});  // shown again, but fully transparent
    shower->GetNode().SetActive(true);
    DrawFrame();
    EXPECT_TRUE(PixelIs(driver.GetRender().ReadTexture(*texture), 8, 8, kRed)) << "not drawn";

    shower->SetColor(engine::Color::White());
    const Image frame = DrawFrame();
    EXPECT_TRUE(PixelIs(driver.GetRender().ReadTexture(*texture), 8, 8, kGreen));
    EXPECT_TRUE(PixelIs(frame, 360, 640, kGreen)) << "drawn in time for this frame";
}

// Drawing only when asked: a frame nothing asks for is not drawn (the screen keeps the last
// picture), a requested draw or a screenshot draws that frame, and either way the frame runs.
TEST_F(RenderTest, WhenAskedDrawsOnlyTheFramesAskedForAndTheGameRunsTheSame) {
    testing_support::TempDir dir;
    MakeCamera({}, kBlue);
    SpriteRenderer* sprite = MakeSprite(Solid(kRed), {0, 0, 0});
    engine::RenderSystem& render = driver.GetRender();
    render.SetPolicy(engine::DrawPolicy::WhenAsked);
    const int frameBefore = engine.GetClock().frame;
    DrawFrame();
    EXPECT_FALSE(render.DrewLastFrame());
    EXPECT_EQ(render.DrawnLastFrame(), 0);
    EXPECT_EQ(engine.GetClock().frame, frameBefore + 1) << "the frame ran all the same";

    render.RequestDraw();
    Image drawn = DrawFrame();
    EXPECT_TRUE(render.DrewLastFrame());
    EXPECT_TRUE(PixelIs(drawn, 360, 640, kRed));

    // Moved while nobody looks: the next screenshot shows where it is now.
    sprite->GetNode().SetPosition({-1000, 0, 0});
    DrawFrame();
    EXPECT_FALSE(render.DrewLastFrame());
    render.RequestScreenshot(dir.File("shot.png"));
    DrawFrame();
    EXPECT_TRUE(render.DrewLastFrame());
    const auto shot = Image::Load(dir.File("shot.png"));
    ASSERT_TRUE(shot);
    EXPECT_TRUE(PixelIs(*shot, 360, 640, kBlue));

    render.SetPolicy(engine::DrawPolicy::EveryFrame);
    DrawFrame();
    EXPECT_TRUE(render.DrewLastFrame());
}

}  // namespace
