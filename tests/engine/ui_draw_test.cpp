// What canvases draw, read back from the headless software renderer: nine-slice panels, sibling
// and canvas order, group alpha, rect masks, raw images showing a render texture, pictures with
// opaque and clear parts, and what an opaque full-screen image hides.
#include <cmath>
#include <cstdlib>
#include <functional>

#include "engine/driver.h"
#include "engine/texture.h"
#include "engine/ui_test_support.h"

namespace uitest {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

::testing::AssertionResult PixelNear(const Image& image, int x, int designY, Color expected) {
    const int y = kDesignHeight - 1 - designY;  // screen rows count from the top
    const std::uint32_t got = image.At(x, y);
    const std::uint32_t want = PackRgba(expected);
    for (int shift : {24, 16, 8}) {
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) -
                     static_cast<int>((want >> shift) & 0xFF)) > 4) {
            return ::testing::AssertionFailure() << "design pixel " << x << "," << designY << " is "
                                                 << std::hex << got << ", want " << want;
        }
    }
    return ::testing::AssertionSuccess();
}

class UiDraw : public UiTest {
protected:
    UiImage* MakeImage(const std::string& name, Node& parent, Vec2 position, Vec2 size,
                       Color color) {
        RectTransform* rect = MakeRect(name, parent, position, size);
        auto* image = rect->GetNode().AddComponent<UiImage>();
        image->SetColor(color);
        return image;
    }
    Image Draw() {
        engine.RunFrame(kDt);
        return driver.GetRender().ReadScreen();
    }
    HeadlessDriver driver{engine};
};

TEST_F(UiDraw, NineSlicePanelsKeepTheirBordersAndStackInOrder) {
    ASSERT_TRUE(driver.Ok());
    // A 30x30 picture: a red frame 10 pixels wide round a green centre.
    Image pixels = Image::Filled(30, 30, kRed);
    for (int y = 10; y < 20; ++y) {
        for (int x = 10; x < 20; ++x) {
            pixels.Set(x, y, PackRgba(kGreen));
        }
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "panel";
    sprite->texture = CreateTexture(pixels, "panel");
    sprite->region = {0, 0, 30, 30};
    sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = 10;

    Canvas* canvas = MakeCanvas();
    // Sliced 200x100 at (100..300, 100..200); the same sprite simple at (400..600, 100..200).
    UiImage* sliced =
        MakeImage("Sliced", canvas->GetNode(), {-160, -490}, {200, 100}, Color::White());
    sliced->SetSprite(sprite);
    sliced->SetType(ImageType::Sliced);
    UiImage* simple =
        MakeImage("Simple", canvas->GetNode(), {140, -490}, {200, 100}, Color::White());
    simple->SetSprite(sprite);
    // Two overlapping plain images: the later sibling covers the earlier.
    MakeImage("Under", canvas->GetNode(), {-100, 0}, {200, 200}, kRed);
    MakeImage("Over", canvas->GetNode(), {0, 0}, {200, 200}, kBlue);

    const Image frame = Draw();
    EXPECT_TRUE(PixelNear(frame, 105, 150, kRed));    // inside the 10-unit frame
    EXPECT_TRUE(PixelNear(frame, 120, 150, kGreen));  // past it: the centre stretches
    EXPECT_TRUE(PixelNear(frame, 200, 195, kRed));    // top border
    EXPECT_TRUE(PixelNear(frame, 420, 150, kRed));    // simple: the frame stretches too
    EXPECT_TRUE(PixelNear(frame, 500, 150, kGreen));
    EXPECT_TRUE(PixelNear(frame, 200, 250, {0, 0, 0, 1}));  // above both
    EXPECT_TRUE(PixelNear(frame, 250, 640, kRed));
    EXPECT_TRUE(PixelNear(frame, 300, 640, kBlue));
}

// A nine-slice panel scaled as a dialog zooms in: its nine pieces meet without a gap, so no
// pixel inside the panel shows the light ground beneath.
class NineSliceScaled : public UiDraw, public ::testing::WithParamInterface<float> {};

TEST_P(NineSliceScaled, LeavesNoGapBetweenItsPieces) {
    ASSERT_TRUE(driver.Ok());
    const Color brown = Color::FromHex(0x5B3A29);
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "panel";
    sprite->texture = CreateTexture(Image::Filled(30, 30, brown), "panel");
    sprite->region = {0, 0, 30, 30};
    sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = 12;

    Canvas* canvas = MakeCanvas();
    MakeImage("Ground", canvas->GetNode(), {0, 0}, {720, 1280}, Color::White());
    RectTransform* zoom = MakeRect("Zoom", canvas->GetNode(), {0.3f, 0.7f}, {0, 0});
    const float scale = GetParam();
    zoom->GetNode().SetLocalScale({scale, scale, 1});
    // Several panels side by side, each at its own fraction of a pixel.
    constexpr Vec2 kSize{301, 207};
    const float offsets[] = {-250.4f, 17.77f, 260.35f};
    for (float offset : offsets) {
        UiImage* panel =
            MakeImage("Panel", zoom->GetNode(), {offset, offset * 0.5f}, kSize, Color::White());
        panel->SetSprite(sprite);
        panel->SetType(ImageType::Sliced);
    }

    const Image frame = Draw();
    int gaps = 0;
    for (float offset : offsets) {
        // The panel's design rect, one pixel in from its edges.
        const float cx = 360.3f + offset * scale, cy = 640.7f + offset * 0.5f * scale;
        const int x0 = static_cast<int>(std::ceil(cx - kSize.x * 0.5f * scale)) + 1;
        const int x1 = static_cast<int>(std::floor(cx + kSize.x * 0.5f * scale)) - 1;
        const int y0 = static_cast<int>(std::ceil(cy - kSize.y * 0.5f * scale)) + 1;
        const int y1 = static_cast<int>(std::floor(cy + kSize.y * 0.5f * scale)) - 1;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (!PixelNear(frame, x, y, brown) && ++gaps <= 3) {
                    ADD_FAILURE() << "a gap at scale " << scale << ": "
                                  << PixelNear(frame, x, y, brown).message();
                }
            }
        }
    }
    EXPECT_EQ(gaps, 0);
}

INSTANTIATE_TEST_SUITE_P(ZoomingIn, NineSliceScaled, ::testing::Values(0.37f, 0.5f, 0.61f, 0.83f));

TEST_F(UiDraw, GroupsFadeMasksClipAndLaterCanvasesCoverEarlierOnes) {
    ASSERT_TRUE(driver.Ok());
    Canvas* back = MakeCanvas("Back", 0);
    Canvas* front = MakeCanvas("Front", 3);
    // Created first but ordered in front: covers the back canvas's blue square.
    MakeImage("Cover", front->GetNode(), {-250, 400}, {100, 100}, kRed);
    MakeImage("Behind", back->GetNode(), {-250, 400}, {100, 100}, kBlue);

    // Half alpha from two groups: 0.5 * 1 over black.
    UiImage* faded = MakeImage("Faded", back->GetNode(), {0, 400}, {100, 100}, Color::White());
    faded->GetNode().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    // Ignoring parents: a group at 0 above does not hide it.
    RectTransform* hidden = MakeRect("Hidden", back->GetNode(), {250, 400}, {100, 100});
    hidden->GetNode().AddComponent<CanvasGroup>()->SetAlpha(0);
    UiImage* own = MakeImage("Own", hidden->GetNode(), {0, 0}, {100, 100}, kGreen);
    own->GetNode().AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);

    // A 100x100 mask with a 300x300 child: only the mask's square shows.
    RectTransform* mask = MakeRect("Mask", back->GetNode(), {0, -300}, {100, 100});
    mask->GetNode().AddComponent<RectMask>();
    MakeImage("Big", mask->GetNode(), {0, 0}, {300, 300}, kGreen);

    const Image frame = Draw();
    EXPECT_TRUE(PixelNear(frame, 110, 1040, kRed));
    EXPECT_TRUE(PixelNear(frame, 360, 1040, {0.5f, 0.5f, 0.5f, 1}));
    EXPECT_TRUE(PixelNear(frame, 610, 1040, kGreen));
    EXPECT_TRUE(PixelNear(frame, 360, 340, kGreen));
    EXPECT_TRUE(PixelNear(frame, 360 + 60, 340, {0, 0, 0, 1}));
    EXPECT_TRUE(PixelNear(frame, 360, 340 + 60, {0, 0, 0, 1}));
}

// A preview on a screen faded out (as hidden views are) is not drawn into; it is again, in time
// for the frame, once the screen shows.
TEST_F(UiDraw, APreviewUnderAFadedOutGroupIsNotDrawnUntilTheGroupShows) {
    ASSERT_TRUE(driver.Ok());
    auto target = RenderTexture::Create(16, 16);
    auto* camera = Node::Create("PreviewCamera")->AddComponent<Camera>();
    camera->SetTargetTexture(target);
    camera->SetBackgroundColor(kRed);
    Canvas* canvas = MakeCanvas();
    RectTransform* screen = MakeRect("Screen", canvas->GetNode(), {0, 0}, {720, 1280});
    auto* group = screen->GetNode().AddComponent<CanvasGroup>();
    RectTransform* rect = MakeRect("Preview", screen->GetNode(), {0, 0}, {200, 200});
    rect->GetNode().AddComponent<RawImage>()->SetTexture(target);

    Draw();
    group->SetAlpha(0);
    camera->SetBackgroundColor(kGreen);
    Draw();
    EXPECT_TRUE(PixelNear(driver.GetRender().ReadTexture(*target), 8, kDesignHeight - 1 - 8, kRed));

    group->SetAlpha(1);
    const Image frame = Draw();
    EXPECT_TRUE(PixelNear(frame, 360, 640, kGreen));
}

TEST_F(UiDraw, ARawImageShowsWhatACameraDrewIntoItsRenderTexture) {
    ASSERT_TRUE(driver.Ok());
    auto target = RenderTexture::Create(64, 64);
    Node* cameraNode = Node::Create("PreviewCamera");
    auto* camera = cameraNode->AddComponent<Camera>();
    camera->SetTargetTexture(target);
    camera->SetBackgroundColor(Color::FromHex(0xF7C843));
    // A blue square in the upper half of the preview: the picture must not be upside down.
    Node* mark = Node::Create("Mark");
    mark->SetPosition({0, 2.5f, 0});
    mark->AddComponent<SpriteRenderer>()->SetSprite(
        SpriteFromTexture(CreateTexture(Image::Filled(100, 200, kBlue)), "mark"));

    Canvas* canvas = MakeCanvas();
    RectTransform* rect = MakeRect("Preview", canvas->GetNode(), {0, 0}, {0, 0});
    auto* raw = rect->GetNode().AddComponent<RawImage>();
    raw->SetTexture(target);
    raw->SetNativeSize();
    EXPECT_EQ(rect->Size(), Vec2(64, 64));
    rect->SetSizeDelta({200, 200});

    const Image frame = Draw();
    EXPECT_TRUE(PixelNear(frame, 360, 640 + 60, kBlue));
    EXPECT_TRUE(PixelNear(frame, 360, 640 - 60, Color::FromHex(0xF7C843)));
    EXPECT_TRUE(PixelNear(frame, 360 + 90, 640 - 90, Color::FromHex(0xF7C843)));
}

TEST_F(UiDraw, OpaqueAndClearPartsOfAPictureDrawOverWhatIsBelowAsBlendingWould) {
    ASSERT_TRUE(driver.Ok());
    // A 30x30 picture: an opaque red centre, a clear frame, and a half-clear blue top-left
    // corner; the centre is drawn without blending, the rest blended.
    Image pixels = Image::Filled(30, 30, {0, 0, 0, 0});
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            if (x >= 10 && x < 20 && y >= 10 && y < 20) {
                pixels.Set(x, y, PackRgba(kRed));
            } else if (x < 10 && y < 10) {
                pixels.Set(x, y, PackRgba({0, 0, 1, 0.5f}));
            }
        }
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "framed";
    sprite->texture = CreateTexture(pixels, "framed");
    sprite->region = {0, 0, 30, 30};
    sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = 10;

    Canvas* canvas = MakeCanvas();
    MakeImage("Ground", canvas->GetNode(), {0, 0}, {720, 1280}, kGreen);
    // Sliced 300x300 over (210..510, 490..790); simple 90x90 over (315..405, 200..290).
    UiImage* sliced = MakeImage("Sliced", canvas->GetNode(), {0, 0}, {300, 300}, Color::White());
    sliced->SetSprite(sprite);
    sliced->SetType(ImageType::Sliced);
    UiImage* simple = MakeImage("Simple", canvas->GetNode(), {0, -395}, {90, 90}, Color::White());
    simple->SetSprite(sprite);

    const Image frame = Draw();
    EXPECT_TRUE(PixelNear(frame, 360, 640, kRed));                // the stretched centre
    EXPECT_TRUE(PixelNear(frame, 215, 640, kGreen));              // the clear left border
    EXPECT_TRUE(PixelNear(frame, 505, 640, kGreen));              // the clear right border
    EXPECT_TRUE(PixelNear(frame, 215, 785, {0, 0.5f, 0.5f, 1}));  // half blue over green
    EXPECT_TRUE(PixelNear(frame, 360, 245, kRed));
    EXPECT_TRUE(PixelNear(frame, 320, 245, kGreen));
    EXPECT_TRUE(PixelNear(frame, 320, 285, {0, 0.5f, 0.5f, 1}));
}

// A cover on a canvas above another canvas and a world camera, and whether it hides them.
struct CoverCase {
    const char* name;
    bool hides;
    std::function<void(UiImage& cover, RectTransform& rect)> make;
};

class ScreenCover : public UiDraw, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(ScreenCover, OnlyAnOpaqueImageOverTheWholeScreenHidesWhatIsBeneath) {
    ASSERT_TRUE(driver.Ok());
    Node* cameraNode = Node::Create("Camera");
    auto* camera = cameraNode->AddComponent<Camera>();
    camera->SetOrthographicSize(6.4f);
    camera->SetBackgroundColor(kGreen);
    Node::Create("Brick")->AddComponent<SpriteRenderer>()->SetSprite(
        SpriteFromTexture(CreateTexture(Image::Filled(50, 50, kRed)), "brick"));
    // The canvas beneath follows the camera, which moves: it is placed even while hidden.
    Canvas* below = MakeCanvas("Below", 0);
    below->SetCamera(camera);
    MakeImage("Menu", below->GetNode(), {0, 0}, {100, 100}, kRed);
    Canvas* above = MakeCanvas("Above", 1);
    RectTransform* rect = MakeRect("Cover", above->GetNode(), {0, 0}, {720, 1280});
    auto* cover = rect->GetNode().AddComponent<UiImage>();
    cover->SetColor(kBlue);
    GetParam().make(*cover, *rect);

    cameraNode->SetPosition({2, 3, 0});
    const Image frame = Draw();
    EXPECT_EQ(driver.GetRender().DrawnLastFrame() == 0, GetParam().hides);
    EXPECT_EQ(below->GetNode().Position(), Vec3(2, 3, 0));
    if (GetParam().hides) {
        for (Vec2 at : {Vec2{360, 640}, Vec2{0, 0}, Vec2{719, 1279}}) {
            EXPECT_TRUE(PixelNear(frame, static_cast<int>(at.x), static_cast<int>(at.y), kBlue));
        }
    }
}

std::shared_ptr<Sprite> PictureSprite(bool oneClearPixel) {
    Image pixels = Image::Filled(8, 8, Color::White());
    if (oneClearPixel) {
        pixels.Set(7, 7, 0);
    }
    return SpriteFromTexture(CreateTexture(pixels, "cover"), "cover");
}

INSTANTIATE_TEST_SUITE_P(
    Covers, ScreenCover,
    ::testing::Values(
        CoverCase{"OpaqueFill", true, [](UiImage&, RectTransform&) {}},
        CoverCase{"OpaquePicture", true,
                  [](UiImage& cover, RectTransform&) { cover.SetSprite(PictureSprite(false)); }},
        CoverCase{"PictureWithAClearPixel", false,
                  [](UiImage& cover, RectTransform&) { cover.SetSprite(PictureSprite(true)); }},
        CoverCase{"TranslucentFill", false,
                  [](UiImage& cover, RectTransform&) { cover.SetAlpha(0.98f); }},
        CoverCase{"FadedGroup", false,
                  [](UiImage& cover, RectTransform&) {
                      cover.GetNode().AddComponent<CanvasGroup>()->SetAlpha(0.98f);
                  }},
        CoverCase{"NarrowerThanTheScreen", false,
                  [](UiImage&, RectTransform& rect) {
                      rect.SetSizeDelta({719, 1280});
                  }},
        CoverCase{"Turned", false,
                  [](UiImage&, RectTransform& rect) {
                      rect.SetSizeDelta({2000, 2000});
                      rect.GetNode().SetLocalRotation(1);
                  }},
        CoverCase{"ClippedByAMask", false,
                  [](UiImage&, RectTransform& rect) {
                      RectTransform* window =
                          UiTest::MakeRect("Window", *rect.GetNode().Parent(), {0, 0}, {700, 1280});
                      window->GetNode().AddComponent<RectMask>();
                      rect.GetNode().SetParent(&window->GetNode(), false);
                  }}),
    [](const ::testing::TestParamInfo<CoverCase>& param) { return param.param.name; });

}  // namespace
}  // namespace uitest
