// UIUtility and SpriteList: picture sets by name, the group visibility switch, the hit test and
// the currency icons.
#include "ui/ui_utility.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "ui/sprite_list.h"
#include "ui_shell_fixture.h"

namespace ui_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Node;

// The sprite carries only a name and a square region, with no texture, since the lookups under
// test compare names and pointers and never draw.
std::shared_ptr<const engine::Sprite> MakeSprite(const std::string& name, int width = 10) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = name;
    sprite->region = {0, 0, width, width};
    return sprite;
}

// The requested name is appended straight after this text, so the trailing spaces are part of what
// the log must contain.
constexpr const char* kMissingSprite =
    "外部设置的精灵图片为空,请检查SpriteName是否正确,或者是否增加图片之后没有重新生成prefab!  ";

TEST(UIUtilityTest, CurrencyIcons) {
    // Only 2 and 3 have an icon of their own here; 0, 1 and the out-of-range 7 all give "coin2",
    // so an unknown currency falls back to it.
    const std::pair<int, const char*> table[] = {
        {2, "video"}, {3, "coin1"}, {1, "coin2"}, {0, "coin2"}, {7, "coin2"}};
    for (const auto& [currency, icon] : table) {
        EXPECT_EQ(UIUtility::GetCurrencySprite(currency), icon) << currency;
    }
}

TEST(SpriteListTest, IndexesByFileNameFirstOfANameWinsAndMissingNamesLog) {
    engine::Engine engine;
    auto first = MakeSprite("ui/atlas/icon/coin1.png", 10);
    auto second = MakeSprite("ui/atlas/other/coin1.png", 20);
    auto list = std::make_unique<SpriteList>();
    // The key is the file name without folder and extension, so `first` and `second` both claim
    // "coin1" and the earlier one must win. The leading null checks that Init skips empty entries,
    // and "video" has nothing to strip.
    list->Sprites = {nullptr, first, second, MakeSprite("video")};
    list->Init();
    // Comparing pointers tells the two "coin1" sprites apart, which a comparison of keys could not
    // do.
    EXPECT_EQ(list->GetSprite("coin1"), first);
    EXPECT_NE(list->GetSprite("video"), nullptr);

    // Added sprites are found only after the next Init, which keeps the names it had.
    auto later = MakeSprite("ui/atlas/icon/on.png");
    list->AddSprite(later);
    // This name also reduces to "coin1", so the second Init meets a key it already holds and must
    // not replace `first`.
    list->AddSprite(MakeSprite("coin1.png"));
    LogCapture log;
    EXPECT_EQ(list->GetSprite("on"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string(kMissingSprite) + "on"));
    list->Init();
    EXPECT_EQ(list->GetSprite("on"), later);
    EXPECT_EQ(list->GetSprite("coin1"), first);
}

class UIUtilityHelpersTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the engine exists before the body creates
    // nodes and goes after it ends.
    engine::Engine engine;
};

TEST_F(UIUtilityHelpersTest, IsInTouchIncludesTheEdgesOfTheRect) {
    Node* node = Node::Create("Rect");
    auto* rect = node->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta({100, 50});  // centred pivot: x -50..50, y -25..25
    struct Case {
        engine::Vec3 point;
        bool inside;
    };
    // Two opposite corners lie exactly on the limits and count as inside, while 50.01 and -25.5
    // fall just beyond them. The z of 7 shows that depth plays no part in the hit test.
    const Case cases[] = {{{50, 25, 0}, true},
                          {{-50, -25, 7}, true},
                          {{0, 0, 0}, true},
                          {{50.01f, 0, 0}, false},
                          {{0, -25.5f, 0}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(UIUtility::IsInTouch(rect, c.point), c.inside) << c.point.x << "," << c.point.y;
    }
}

TEST_F(UIUtilityHelpersTest, SetactiveAndTheGroupSwitchOnlyChangeWhatDiffers) {
    UIUtility::Setactive(nullptr, true);  // nothing, no crash
    Node* node = Node::Create("View");
    UIUtility::Setactive(node, false);
    EXPECT_FALSE(node->ActiveSelf());

    auto* group = node->AddComponent<engine::CanvasGroup>();
    // This acts as a marker: if showing rewrote a group whose alpha is already 1, the flag would
    // come back as true.
    group->SetInteractable(false);  // shown (alpha 1) but not interactable
    UIUtility::SetActiveByCanvasGroup(group, true);
    EXPECT_TRUE(node->ActiveSelf()) << "showing activates the node";
    EXPECT_EQ(group->Alpha(), 1);
    EXPECT_FALSE(group->Interactable()) << "already shown: the group is left as it is";

    UIUtility::SetActiveByCanvasGroup(group, false);
    EXPECT_EQ(group->Alpha(), 0);
    EXPECT_FALSE(group->BlocksRaycasts());
    EXPECT_TRUE(node->ActiveSelf()) << "hiding never deactivates";
    // The state is read from the group and not from the node, which is still active at this point.
    EXPECT_FALSE(UIUtility::GetActiveState(group));
    // Now alpha is 0, so the switch does write the group. Interactable ends as true although the
    // test had set it to false, because hiding does not remember the earlier value.
    UIUtility::SetActiveByCanvasGroup(group, true);
    EXPECT_EQ(group->Alpha(), 1);
    EXPECT_TRUE(group->BlocksRaycasts());
    EXPECT_TRUE(group->Interactable());
}

class PictureSetTest : public UiShellFixture {
protected:
    void SetUp() override {
        // Both pictures share one 40 by 20 image; the unequal sides let the native size check
        // notice swapped width and height.
        const std::string png = testing_support::PngBytes(dir_, 40, 20);
        const std::string sprite = R"({"pivot": [0.5, 0.5], "pixelsPerUnit": 100})";
        // StartShell writes the bundles before it starts the resource layer, so every asset a test
        // needs must be in this list. It adds the view templates A, B and C itself.
        StartShell({
            {"ui/atlas/icon/coin1.png", "picture", png, sprite},
            {"ui/atlas/icon/video.png", "picture", png, sprite},
            {"ui/prefabs/external/icon.prefab", "template",
             R"({"name": "icon", "components": [{"type": "SpriteList", "Sprites":
                 ["ui/atlas/icon/coin1.png", "ui/atlas/icon/video.png"]}]})"},
            // A set without a SpriteList is ignored.
            {"ui/prefabs/external/Role.prefab", "template", R"({"name": "Role"})"},
        });
        image = Node::Create("Image")->AddComponent<engine::UiImage>();
    }

    engine::UiImage* image = nullptr;
};

TEST_F(PictureSetTest, SetsArriveLaterAndLookupsBeforeOrWithoutThemLog) {
    LogCapture log;
    // Preloading only starts the loads. The lookup right after it must therefore fail with a log
    // entry, and the set becomes usable once RunUntilLoadsDone has returned.
    UIUtility::PreloadExternalIcon();
    UIUtility::SetSprite(image, EImagePath::icon, "coin1", false);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "load image error：icon"));
    EXPECT_EQ(image->GetSprite(), nullptr);

    RunUntilLoadsDone();
    ASSERT_TRUE(UIUtility::IsLoaded(EImagePath::icon));
    EXPECT_FALSE(UIUtility::IsLoaded(EImagePath::Role)) << "no SpriteList on that template";

    // The last argument asks for the native size, which resizes the rect to the 40 by 20 picture.
    UIUtility::SetSprite(image, EImagePath::icon, "coin1", true);
    ASSERT_NE(image->GetSprite(), nullptr);
    EXPECT_EQ(SpriteList::NameOf(*image->GetSprite()), "coin1");
    EXPECT_EQ(image->Rect().SizeDelta(), engine::Vec2(40, 20)) << "native size";
    // SetSpriteBall hands back the sprite without touching an image; the sprite keeps its full
    // path as its name, though it is looked up by the short one.
    EXPECT_EQ(UIUtility::SetSpriteBall(EImagePath::icon, "video", false)->name,
              "ui/atlas/icon/video.png");

    // Clearing makes sure that the checks below are met by messages logged from here on.
    log.Clear();
    UIUtility::SetSprite(image, EImagePath::Role2D, "coin1", false);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "load image error：Role2D"));
    EXPECT_NE(image->GetSprite(), nullptr) << "a set not loaded leaves the image as it was";

    // Unlike a set that is not loaded, a loaded set without this name clears the image.
    UIUtility::SetSprite(image, EImagePath::icon, "nope", false);
    EXPECT_EQ(image->GetSprite(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string(kMissingSprite) + "nope"));

    // A picture is put back first, so that the null afterwards proves that the empty name cleared
    // it.
    UIUtility::SetSprite(image, EImagePath::icon, "coin1", false);
    UIUtility::SetSprite(image, EImagePath::icon, "", false);
    EXPECT_EQ(image->GetSprite(), nullptr) << "an empty name clears the image";
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "XUI_Image SetSprite 不要为空! path:icon spriteName:"));
    // Role is not loaded either, yet the message expected here is the one about the empty name.
    EXPECT_EQ(UIUtility::SetSpriteBall(EImagePath::Role, "", false), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sprite 不要为空! path:Role spriteName:"));

    // The sets are reached through static calls and not held by the fixture, so the test drops
    // them itself.
    UIUtility::DestoryPool();
    EXPECT_FALSE(UIUtility::IsLoaded(EImagePath::icon));
}

}  // namespace
}  // namespace ui_test
