// Scroll content and scrollbars, image sizes, and the UI tweens of anchored position and opacity.
#include "engine/ui_test_support.h"

namespace uitest {
namespace {

// A 300x400 viewport at the canvas centre with a 300x1000 content anchored to its top, and a
// scrollbar whose handle lives in a 20x400 sliding area.
class ScrollTest : public UiTest {
protected:
    ScrollTest() {
        canvas = MakeCanvas();
        RectTransform* viewport = MakeRect("Viewport", canvas->GetNode(), {0, 0}, {300, 400});
        viewport->GetNode().AddComponent<UiImage>();
        viewport->GetNode().AddComponent<RectMask>();
        scroll = viewport->GetNode().AddComponent<ScrollContent>();
        content = MakeRect("Content", viewport->GetNode(), {0, 0}, {0, 1000});
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetAnchoredPosition({0, 0});
        scroll->SetContent(content);
        item = MakeButton("Item", content->GetNode(), {0, -100}, {200, 80}, &itemClicks);
        item->GetComponent<RectTransform>()->SetAnchors({0.5f, 1}, {0.5f, 1});

        RectTransform* area = MakeRect("Sliding", canvas->GetNode(), {200, 0}, {20, 400});
        bar = area->GetNode().AddComponent<Scrollbar>();
        RectTransform* handle = MakeRect("Handle", area->GetNode(), {0, 0}, {0, 0});
        handle->GetNode().AddComponent<UiImage>();
        bar->SetHandle(handle);
        scroll->SetVerticalScrollbar(bar);
        Frame();
    }

    Canvas* canvas;
    ScrollContent* scroll;
    RectTransform* content;
    Button* item;
    Scrollbar* bar;
    int itemClicks = 0;
};

TEST_F(ScrollTest, AVerticalDragMovesTheContentWithinTheViewport) {
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
    EXPECT_FLOAT_EQ(bar->Size(), 0.4f);
    EXPECT_FLOAT_EQ(bar->Value(), 1);

    // A drag that starts on an item scrolls and does not click it.
    Press({360, 640 + 100});
    MoveTo({360, 640 + 150});
    MoveTo({360, 640 + 400});
    Release({360, 640 + 400});
    EXPECT_EQ(itemClicks, 0);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 300);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.5f, 1e-5);
    EXPECT_NEAR(bar->Value(), 0.5f, 1e-5);

    // Dragging far past the end stops with the content's bottom at the viewport's bottom.
    Press({360, 640});
    MoveTo({360, 640 + 20});
    MoveTo({360, 1270});
    Release({360, 1270});
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 600);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0);

    // And the other way past the top.
    Press({360, 640});
    MoveTo({360, 620});
    MoveTo({360, 10});
    Release({360, 10});
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0);

    // A tap without movement still clicks the item under it.
    TapAt({360, 640 + 100});
    EXPECT_EQ(itemClicks, 1);
}

TEST_F(ScrollTest, ShortContentStaysAtTheTopAndDraggingTheBarScrolls) {
    content->SetSizeDelta({0, 1000});
    bar->SetValue(0);  // the bar's listener moves the content to the bottom
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 600);

    content->SetSizeDelta({0, 200});
    scroll->Refresh();
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0);
    EXPECT_FLOAT_EQ(bar->Size(), 1);
}

TEST_F(ScrollTest, ItemsOutsideTheViewportTakeNoPresses) {
    // The item 100 below the content's top, scrolled 300 up, sits above the viewport.
    content->SetAnchoredPosition({0, 300});
    Frame();
    TapAt({360, 640 + 200 + 200});
    EXPECT_EQ(itemClicks, 0);
}

TEST_F(UiTest, AScrollbarOfSizeZeroStillPlacesAndMovesItsHandle) {
    Canvas* canvas = MakeCanvas();
    RectTransform* area = MakeRect("Sliding", canvas->GetNode(), {0, 0}, {20, 400});
    auto* bar = area->GetNode().AddComponent<Scrollbar>();
    RectTransform* handle = MakeRect("Handle", area->GetNode(), {0, 0}, {0, 10});
    handle->GetNode().AddComponent<UiImage>();
    bar->SetHandle(handle);
    std::vector<float> heard;
    bar->AddValueListener([&](float v) { heard.push_back(v); });

    bar->SetSize(0);
    bar->SetValue(0.25f);
    EXPECT_EQ(handle->AnchorMin(), Vec2(0, 0.25f));
    EXPECT_EQ(handle->AnchorMax(), Vec2(1, 0.25f));
    EXPECT_FLOAT_EQ(handle->Size().y, 10);  // the handle keeps only its own size delta

    // With nothing covered the handle can travel the whole area: dragging it by 100 of 400
    // adds a quarter.
    Frame();
    const Vec2 at{360, 640 - 200 + 100};
    Press(at);
    MoveTo({360, at.y + 20});
    MoveTo({360, at.y + 100});
    Release({360, at.y + 100});
    EXPECT_NEAR(bar->Value(), 0.5f, 1e-4);

    bar->SetSize(-3);
    EXPECT_FLOAT_EQ(bar->Size(), 0);
    bar->SetSize(7);
    EXPECT_FLOAT_EQ(bar->Size(), 1);
    bar->SetValue(2);
    EXPECT_FLOAT_EQ(bar->Value(), 1);
    ASSERT_FALSE(heard.empty());
    EXPECT_FLOAT_EQ(heard.back(), 1);
}

TEST_F(UiTest, NativeSizeFollowsThePixelsPerUnitOfTheSprite) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rect = MakeRect("Icon", canvas->GetNode(), {0, 0}, {10, 10});
    auto* image = rect->GetNode().AddComponent<UiImage>();
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "coin2";
    sprite->region = {0, 0, 64, 32};
    sprite->pixelsPerUnit = 200;
    image->SetSprite(sprite);
    EXPECT_EQ(image->SpriteName(), "coin2");
    EXPECT_EQ(image->NativeSize(), Vec2(32, 16));
    image->SetNativeSize();
    EXPECT_EQ(rect->Size(), Vec2(32, 16));

    // A stretched rect keeps its anchors; the size delta makes up the difference.
    rect->SetAnchors({0, 0}, {1, 0});
    image->SetNativeSize();
    EXPECT_EQ(rect->Size(), Vec2(32, 16));
    EXPECT_EQ(rect->SizeDelta(), Vec2(32 - 720, 16));
}

TEST_F(UiTest, TweensMoveAnchoredPositionsAndFadeGraphicsAndGroups) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rect = MakeRect("Panel", canvas->GetNode(), {0, 0}, {100, 100});
    rect->SetAnchors({0, 1}, {0, 1});
    rect->SetAnchoredPosition({50, -50});
    auto* image = rect->GetNode().AddComponent<UiImage>();
    RectTransform* label = MakeRect("Label", rect->GetNode(), {0, 0}, {100, 40});
    auto* text = label->GetNode().AddComponent<Text>();
    auto* group = rect->GetNode().AddComponent<CanvasGroup>();

    tween::NewSequence()
        .Append(tween::AnchorPosX(*rect, 150, 1).SetEase(Ease::Linear))
        .Join(tween::AnchorPosY(*rect, -250, 1).SetEase(Ease::Linear))
        .Join(tween::Fade(*image, 0, 1).SetEase(Ease::Linear))
        .Join(tween::Fade(*text, 0.5f, 1).SetEase(Ease::Linear))
        .Join(tween::Fade(*group, 0, 1).SetEase(Ease::Linear))
        .Append(tween::AnchorPos(*rect, {0, 0}, 0.5f).SetEase(Ease::Linear));
    Frame();  // made this frame: starts advancing next frame
    engine.RunFrame(0.5f);
    EXPECT_NEAR(rect->AnchoredPosition().x, 100, 1e-3);
    EXPECT_NEAR(rect->AnchoredPosition().y, -150, 1e-3);
    EXPECT_NEAR(image->Alpha(), 0.5f, 1e-5);
    EXPECT_NEAR(text->Alpha(), 0.75f, 1e-5);
    EXPECT_NEAR(group->Alpha(), 0.5f, 1e-5);
    // The node itself moved: anchored at the canvas's top-left corner (-360, 640).
    EXPECT_NEAR(rect->GetNode().LocalPosition().x, -260, 1e-3);
    engine.RunFrame(0.5f);
    EXPECT_FLOAT_EQ(image->Alpha(), 0);
    EXPECT_FLOAT_EQ(group->Alpha(), 0);
    EXPECT_FLOAT_EQ(text->Alpha(), 0.5f);
    engine.RunFrame(0.25f);
    EXPECT_NEAR(rect->AnchoredPosition().x, 75, 1e-3);
    engine.RunFrame(0.25f);
    EXPECT_EQ(rect->AnchoredPosition(), Vec2(0, 0));
}

TEST_F(UiTest, AFadeWhoseGraphicIsDestroyedEndsSilently) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rect = MakeRect("Tip", canvas->GetNode(), {0, 0}, {100, 100});
    auto* image = rect->GetNode().AddComponent<UiImage>();
    bool completed = false;
    Ref<Sequence> sequence =
        &tween::Play(tween::Fade(*image, 0, 1)).OnComplete([&] { completed = true; });
    Frame();
    engine.RunFrame(0.25f);
    rect->GetNode().Destroy();
    engine.RunFrames(10, 0.25f);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(sequence);
}

}  // namespace
}  // namespace uitest
