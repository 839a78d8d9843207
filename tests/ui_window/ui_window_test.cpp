// Opens the real windowed driver (on Xvfb under ctest) and shows a small test canvas in the
// game's look: the sky, a cream panel with rounded corners and a brown frame, a Chinese title,
// a green button with white bold text, and a raw image showing what a preview camera draws into
// a render texture. Taps the button through the real raycast, writes a screenshot and checks
// its colours where each part must be.
//
// Usage: ui_window_test SCREENSHOT.png
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/camera.h"
#include "engine/driver.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/texture.h"
#include "engine/ui.h"

namespace {

using namespace engine;

// Check is what changes these two counters; main derives the passed count and the exit code from
// them.
int failures = 0;
int checks = 0;

// A failed check does not stop the run, so one run can report several failures. Where later steps
// depend on the result, the caller has to return by itself, as main does when the driver did not
// open.
void Check(bool ok, const std::string& what) {
    ++checks;
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok) {
        ++failures;
    }
}

// The same constants paint the scene and serve as expected colours for the samples, so changing
// one moves both sides of a check together.
const Color kSkyTop = Color::FromHex(0x7EC8F0);
const Color kSkyBottom = Color::FromHex(0xCDEBFA);
const Color kCream = Color::FromHex(0xFFF6E5);
const Color kBrown = Color::FromHex(0x5B3A29);
const Color kGreen = Color::FromHex(0x5BC85B);
const Color kCoin = Color::FromHex(0xF7C843);

// Blends all four channels linearly: t = 0 gives a and t = 1 gives b. t is not clamped, so callers
// keep it within 0 to 1.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// A rounded box with an outline, drawn with a pixel of soft edge: the nine-slice source of
// panels and buttons. Borders are radius + outline.
std::shared_ptr<Sprite> RoundedBox(const std::string& name, int size, float radius, float outline,
                                   Color fill, Color edge) {
    Image pixels = Image::Filled(size, size, {0, 0, 0, 0});
    const float half = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Signed distance to the rounded square's outer edge (negative inside).
            const float px = std::fabs(x + 0.5f - half) - (half - radius);
            // Adding 0.5 measures from the pixel's centre, and the absolute value folds the four
            // quadrants into one, so one formula serves all corners.
            const float py = std::fabs(y + 0.5f - half) - (half - radius);
            // With size 64 and radius 24, pixel (0, 32) has px = 23.5 and py = -7.5, which gives
            // -0.5, just inside the edge. The corner pixel (0, 0) has 23.5 for both, and hypot
            // gives about 33.2, so it lies 9.2 outside and stays transparent.
            const float outside = std::hypot(std::max(px, 0.0f), std::max(py, 0.0f)) +
                                  std::min(std::max(px, py), 0.0f) - radius;
            // A ramp one pixel wide around the edge: a distance of -0.5 gives full cover, 0 gives
            // half and 0.5 gives none.
            const float coverage = std::clamp(0.5f - outside, 0.0f, 1.0f);
            // The same ramp moved inwards by the outline. With an outline of 4, the column at x =
            // 3 (distance -3.5) is still edge colour and the one at x = 4 (distance -4.5) is
            // already fill.
            const float inner = std::clamp(-outside - outline + 0.5f, 0.0f, 1.0f);
            Color c = Mix(edge, fill, inner);
            // Coverage replaces the mixed alpha, so the alpha of `fill` and `edge` has no effect.
            c.a = coverage;
            pixels.Set(x, y, PackRgba(c));
        }
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->texture = CreateTexture(pixels, name);
    sprite->region = {0, 0, size, size};
    // Slicing keeps the borders unstretched, so they must hold the whole corner. For 64, 24 and 4
    // each border is 28, which leaves 8 pixels in the middle to stretch; `size` has to stay above
    // twice the border.
    sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom =
        radius + outline;
    return sprite;
}

// The round, cute creature of the preview: an orange body with two eyes.
std::shared_ptr<Sprite> Creature() {
    const int size = 160;
    Image pixels = Image::Filled(size, size, {0, 0, 0, 0});
    // Pixels without cover are skipped, so earlier discs survive outside the circle. Where discs
    // overlap the later call replaces the pixel, so they must be drawn from back to front.
    auto disc = [&](float cx, float cy, float r, Color c) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                const float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
                if (cover > 0) {
                    Color out = c;
                    out.a = cover;
                    pixels.Set(x, y, PackRgba(out));
                }
            }
        }
    };
    // The brown disc is 4 pixels larger in radius than the orange one over it, which leaves an
    // outline of that width.
    disc(80, 84, 70, kBrown);
    disc(80, 84, 66, Color::FromHex(0xF59E2C));
    disc(58, 70, 12, Color::White());
    disc(102, 70, 12, Color::White());
    disc(60, 72, 6, kBrown);
    disc(104, 72, 6, kBrown);
    return SpriteFromTexture(CreateTexture(pixels, "creature"), "creature");
}

// The anchors stay at their defaults, so the position is an offset from the parent's centre; the
// sample points in main are worked out on that basis. A caller that needs other anchors sets them
// afterwards, as the sky does.
RectTransform* Place(const std::string& name, Node& parent, Vec2 position, Vec2 size) {
    Node* node = Node::Create(name, &parent);
    auto* rect = node->AddComponent<RectTransform>();
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
}

Text* Label(Node& parent, const std::string& text, int size, Color color, Vec2 position, Vec2 box) {
    auto* t = Place("Text", parent, position, box)->GetNode().AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetAlignment(TextAnchor::MiddleCenter);
    return t;
}

// A colour sampled at a design point of the screenshot (the window shows the design screen
// scaled, letterboxed if its aspect differs).
Color SampleAt(const Image& shot, Vec2 design) {
    // The smaller ratio makes the whole design screen fit, and the rest is split evenly into bars.
    // A shot of 1440 by 1280 gives scale 1 and a left bar of 360.
    const float scale = std::min(shot.width / 720.0f, shot.height / 1280.0f);
    const float left = (shot.width - 720 * scale) / 2, top = (shot.height - 1280 * scale) / 2;
    const int x = static_cast<int>(left + design.x * scale);
    // Design y grows upwards from the bottom while image rows count from the top, so y is flipped.
    // A design y of 0 lands one row past the end, which the clamp below brings back.
    const int y = static_cast<int>(top + (1280 - design.y) * scale);
    const std::uint32_t p =
        shot.At(std::clamp(x, 0, shot.width - 1), std::clamp(y, 0, shot.height - 1));
    return {((p >> 24) & 0xFF) / 255.0f, ((p >> 16) & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f,
            1};
}

// Compares channel by channel and ignores alpha; the default tolerance is about 10 steps out of
// 255.
bool Near(Color a, Color b, float tolerance = 0.04f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SCREENSHOT.png\n", argv[0]);
        return 2;
    }
    const std::string shotPath = argv[1];
    // Removing an old screenshot first means that a file which decodes later was written by this
    // run.
    std::remove(shotPath.c_str());

    Engine engine;
    WindowedDriver driver(engine);
    Check(driver.Ok(), "the window and renderer opened");
    if (!driver.Ok()) {
        return 1;
    }
    UISystem ui;
    // The engine is given a pointer to a local object, so the system has to be removed again
    // before main ends.
    engine.AddSystem(&ui);

    // The world behind: a sky camera; a preview camera drawing the creature into a texture.
    Node* skyNode = Node::Create("Main Camera");
    auto* sky = skyNode->AddComponent<Camera>();
    sky->SetMainTagged(true);
    sky->SetBackgroundColor(kSkyTop);
    auto preview = RenderTexture::Create(256, 256);
    Node* previewNode = Node::Create("PlayerShowCamer");
    // The preview camera and the creature both stand 100 units aside, and the camera draws layer 5
    // alone, the layer the creature is put on. Moving or relayering one without the other empties
    // the preview.
    previewNode->SetPosition({100, 0, 0});
    auto* previewCamera = previewNode->AddComponent<Camera>();
    previewCamera->SetOrthographicSize(1);
    previewCamera->SetBackgroundColor(kCoin);
    previewCamera->SetTargetTexture(preview);
    previewCamera->SetCullingMask(1u << 5);
    Node* creature = Node::Create("PlayerShow");
    creature->SetLayer(5);
    creature->SetPosition({100, 0, 0});
    creature->AddComponent<SpriteRenderer>()->SetSprite(Creature());

    // The canvas: the sky's lower half as a gradient, then the panel with its contents.
    Node* canvasNode = Node::Create("Canvas");
    canvasNode->AddComponent<Canvas>();
    Image gradient = Image::Filled(1, 64, kSkyTop);
    for (int y = 0; y < 64; ++y) {
        // Dividing by 63 rather than 64 makes the last row exactly kSkyBottom.
        gradient.Set(0, y, PackRgba(Mix(kSkyTop, kSkyBottom, y / 63.0f)));
    }
    RectTransform* skyRect = Place("Sky", *canvasNode, {0, 0}, {0, 0});
    // Anchors on opposite corners with a size of zero stretch the sky over the whole canvas.
    skyRect->SetAnchors({0, 0}, {1, 1});
    skyRect->GetNode().AddComponent<RawImage>()->SetTexture(CreateTexture(gradient, "sky"));

    auto panelSprite = RoundedBox("panel", 64, 24, 4, kCream, kBrown);
    // The fill is white so that the image colour can tint it: one sprite serves the green button
    // and the brown preview frame.
    auto buttonSprite = RoundedBox("button", 64, 24, 4, Color::White(), kBrown);
    RectTransform* panel = Place("Panel", *canvasNode, {0, 40}, {560, 760});
    auto* panelImage = panel->GetNode().AddComponent<UiImage>();
    panelImage->SetSprite(panelSprite);
    panelImage->SetType(ImageType::Sliced);
    panel->GetNode().AddComponent<CanvasGroup>();

    Label(panel->GetNode(), "免费领取礼包", 44, kBrown, {0, 300}, {480, 80});
    Label(panel->GetNode(), "最佳：128  金币不足", 30, kBrown, {0, 230}, {480, 50});

    RectTransform* frame = Place("PreviewFrame", panel->GetNode(), {0, -10}, {300, 300});
    auto* frameImage = frame->GetNode().AddComponent<UiImage>();
    frameImage->SetSprite(buttonSprite);
    frameImage->SetType(ImageType::Sliced);
    frameImage->SetColor(kBrown);
    // At 280 inside a frame of 300, the picture leaves 10 units of brown on each side.
    RectTransform* rawRect = Place("RoleRawImage", frame->GetNode(), {0, 0}, {280, 280});
    rawRect->GetNode().AddComponent<RawImage>()->SetTexture(preview);

    RectTransform* buttonRect = Place("StartBtn", panel->GetNode(), {0, -270}, {320, 110});
    auto* buttonImage = buttonRect->GetNode().AddComponent<UiImage>();
    buttonImage->SetSprite(buttonSprite);
    buttonImage->SetType(ImageType::Sliced);
    buttonImage->SetColor(kGreen);
    auto* button = buttonRect->GetNode().AddComponent<Button>();
    int clicks = 0;
    // The listener holds a reference to `clicks`, which must stay alive while frames run.
    button->AddListener([&clicks] { ++clicks; });
    Text* buttonText =
        Label(buttonRect->GetNode(), "免费领取", 40, Color::White(), {0, 2}, {300, 90});
    buttonText->SetBold(true);
    buttonText->SetShadow({0, 0, 0, 0.35f}, {2, -3});
    // The text lies over the button, so it is taken out of the raycast and the hit goes to the
    // button's image.
    buttonText->SetRaycastTarget(false);

    Check(driver.Run(10) == 10, "10 frames ran");
    Check(ui::Tap(*buttonRect), "the button was tapped");
    // The click is counted after further frames, which give the tap time to be processed.
    driver.Run(3);
    Check(clicks == 1, "the tap reached the button through the raycast");
    // The panel spans x 80 to 640 and y 300 to 1060, so (40, 40) lies outside it and only the sky
    // is there.
    ui::TapAt({40, 40});
    driver.Run(3);
    Check(clicks == 1, "a tap on the sky clicks nothing");

    // The request comes before the frame that is to be captured; without the following Run no file
    // would be there to load.
    driver.GetRender().RequestScreenshot(shotPath);
    driver.Run(1);
    const auto shot = Image::Load(shotPath);
    Check(shot.has_value(), "the screenshot decodes");
    if (shot) {
        std::printf("screenshot %dx%d\n", shot->width, shot->height);
        // Sample points start from the canvas centre (360, 640). The panel's centre is 40 higher,
        // and 200 above that, at y 880, is bare cream between the second label and the preview
        // frame.
        Check(Near(SampleAt(*shot, {360, 640 + 40 + 200}), kCream), "the panel is cream");
        // The panel's left edge is at x 80 and its frame is 4 wide, so x 82 falls in the middle of
        // the brown; the tolerance is wider for such a thin line.
        Check(Near(SampleAt(*shot, {360 - 280 + 2, 640 + 40}), kBrown, 0.1f),
              "the panel has its brown frame");
        Check(Near(SampleAt(*shot, {50, 1230}), kSkyTop, 0.06f), "the sky shows at the top");
        // The button covers x 200 to 520 and y 355 to 465. The point (220, 380) is inside its
        // frame and well left of the caption.
        Check(Near(SampleAt(*shot, {360 - 140, 640 + 30 - 250 - 40}), kGreen, 0.06f),
              "the button is green");
        // The point (240, 790) is near a corner of the picture, where the round body does not
        // reach and the camera's background shows.
        Check(Near(SampleAt(*shot, {360 - 120, 640 + 30 + 120}), kCoin, 0.06f),
              "the raw image shows the preview camera's texture");
        Check(Near(SampleAt(*shot, {360, 640 + 30 + 20}), Color::FromHex(0xF59E2C), 0.06f),
              "the creature is in the preview");
        // Where strokes fall depends on the font, so the title is checked by counting: 200 by 30
        // samples across its area, of which more than 100 must be close to brown.
        int ink = 0;
        for (float x = 160; x < 560; x += 2) {
            for (float y = 640 + 40 + 270; y < 640 + 40 + 330; y += 2) {
                ink += Near(SampleAt(*shot, {x, y}), kBrown, 0.15f) ? 1 : 0;
            }
        }
        Check(ink > 100, "the Chinese title is drawn in brown on the panel");
    }
    engine.RemoveSystem(&ui);
    std::printf("%d passed, %d failed\n", checks - failures, failures);
    return failures == 0 ? 0 : 1;
}
