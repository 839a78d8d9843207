// The bundle manager: the bundle list, opening with reference counts and dependencies, loads
// that complete on a later frame, the cache, and templates that reach into other bundles.
#include "resources/asset_bundle_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "resources/bundle_fixture.h"

namespace {
using engine::LogCapture;
using engine::LogLevel;
using testing_support::FixtureAsset;
using Names = std::vector<std::string>;

// Exercises the bundle manager and the load queue on packed files that the tests write to disk.
// The usual order is to write the bundles and the list of their dependencies, start up, and then
// load by path; the folder in the path selects the bundle, and the asset arrives through a
// callback on a later frame. LoadNow and CopyNow turn those callbacks into return values by
// running frames. The manager's counts, records and cached assets are static, so the test that
// rewrites a bundle calls Reset before it starts up again.
class AssetBundleMgrTest : public testing_support::ResourcesFixture {
protected:
    // Loads through the queue and runs frames until it has ended; none when it failed.
    Asset LoadNow(const std::string& path) {
        // Captured by reference, so the callback has to run before this function returns; waiting
        // for the queue to finish sees to that.
        Asset got;
        ResourcesDatabase::Load(path, [&](const Asset& asset) { got = asset; });
        RunUntilLoadsDone();
        return got;
    }
    engine::Node* CopyNow(const Asset& source) {
        engine::Node* copy = nullptr;
        ResourcesDatabase::InstantiateX(source, [&](engine::Node* node) { copy = node; });
        Frame();
        return copy;
    }
};

TEST_F(AssetBundleMgrTest, OpeningCountsUsersAndOpensEveryListedDependencyOnce) {
    const std::string text = R"({"name": "x", "components": []})";
    WriteBundles(
        {{"a/x.prefab", "template", text}, {"b/x.txt", "text", "b"}, {"c/x.txt", "text", "c"}});
    // Each line names a bundle and, after tabs, the bundles it depends on: a needs b and c, and b
    // needs c. So c can be reached from a twice, directly and through b.
    WriteBundleList(
        "a_.assetbundle\tb_.assetbundle\tc_.assetbundle\nb_.assetbundle\t"
        "c_.assetbundle\nc_.assetbundle\n");
    LogCapture log;
    AssetBundleMgr::OpenAssetBundle("a_.assetbundle");
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "AssetBundleMgr: cannot open the bundle a_.assetbundle: call "
                             "AssetBundleMgr::Initialize() first"));
    EXPECT_EQ(AssetBundleMgr::OpenBundleCount(), 0u);

    AssetBundleMgr::Initialize();
    auto counts = [] {
        return std::vector<int>{AssetBundleMgr::ReferencedCount("a_.assetbundle"),
                                AssetBundleMgr::ReferencedCount("b_.assetbundle"),
                                AssetBundleMgr::ReferencedCount("c_.assetbundle")};
    };
    AssetBundleMgr::OpenAssetBundle("a_.assetbundle");
    // c has one user although b needs it too. The list of a is followed, but the dependencies of b
    // are not followed in turn.
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(AssetBundleMgr::RecordedDependencies("a_.assetbundle"),
              (Names{"b_.assetbundle", "c_.assetbundle"}));
    // Open already: +1, and its dependencies are not visited again.
    AssetBundleMgr::OpenAssetBundle("a_.assetbundle");
    EXPECT_EQ(counts(), (std::vector<int>{2, 1, 1}));
    // A dependency opened on its own gains 1; its dependencies are not looked up again.
    AssetBundleMgr::OpenAssetBundle("b_.assetbundle");
    EXPECT_EQ(counts(), (std::vector<int>{2, 2, 1}));
    EXPECT_TRUE(AssetBundleMgr::RecordedDependencies("b_.assetbundle").empty());
    ASSERT_NE(AssetBundleMgr::GetLoadedAssetBundle("a_.assetbundle"), nullptr);

    // Closing while others still use it takes 1 off and keeps its dependencies.
    AssetBundleMgr::CloseAssetBundle("a_.assetbundle", true);
    EXPECT_EQ(counts(), (std::vector<int>{1, 2, 1}));
    // The last close closes it and, with the flag, releases each dependency once.
    AssetBundleMgr::CloseAssetBundle("a_.assetbundle", true);
    // b had a second user from being opened on its own, so it drops from 2 to 1 and stays open,
    // while c goes from 1 to 0 and closes.
    EXPECT_EQ(counts(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(AssetBundleMgr::GetLoadedAssetBundle("a_.assetbundle"), nullptr);
    EXPECT_TRUE(AssetBundleMgr::RecordedDependencies("a_.assetbundle").empty());

    // Without the flag the dependencies stay open; the record goes.
    AssetBundleMgr::OpenAssetBundle("a_.assetbundle");
    EXPECT_EQ(counts(), (std::vector<int>{1, 2, 1}));
    AssetBundleMgr::CloseAssetBundle("a_.assetbundle", false);
    EXPECT_EQ(counts(), (std::vector<int>{0, 2, 1}));
    EXPECT_TRUE(AssetBundleMgr::RecordedDependencies("a_.assetbundle").empty());

    // A bundle is got only while every recorded dependency is open.
    AssetBundleMgr::OpenAssetBundle("a_.assetbundle");
    // The close without the flag had left c at 1 and opening a again made it 2, so two closes are
    // needed to shut it. a itself still has a count of 1, yet it can neither be got nor loaded
    // from.
    AssetBundleMgr::CloseAssetBundle("c_.assetbundle", false);
    AssetBundleMgr::CloseAssetBundle("c_.assetbundle", false);
    EXPECT_EQ(AssetBundleMgr::ReferencedCount("c_.assetbundle"), 0);
    EXPECT_EQ(AssetBundleMgr::GetLoadedAssetBundle("a_.assetbundle"), nullptr);
    EXPECT_EQ(AssetBundleMgr::LoadAssetAsync("a_.assetbundle", "x"), nullptr);

    log.Clear();
    AssetBundleMgr::CloseAssetBundle("zzz_.assetbundle", true);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "AssetBundleMgr: the bundle zzz_.assetbundle is not open; nothing to "
                             "close"));
}

TEST_F(AssetBundleMgrTest, ALoadCompletesOnALaterFrameAndASecondLoadGivesTheSameObject) {
    // Three folders give three bundles. The folder path with underscores for slashes, plus the
    // ending, is the bundle name, so ui/atlas/btn.png is the asset btn in ui_atlas_.assetbundle.
    WriteBundles({{"ui/atlas/btn.png", "picture", testing_support::PngBytes(dir_, 24, 12),
                   R"({"pivot": [0.25, 0], "pixelsPerUnit": 50, "border": [1, 2, 3, 4]})"},
                  {"sounds/ui/Click.ogg", "audio", testing_support::FixtureFile("audio/tone.ogg")},
                  {"ui/fonts/main.ttc", "font",
                   testing_support::ReadFile("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")}});
    WriteBundleList("");
    StartUp();

    auto request = AssetBundleMgr::LoadAssetAsync("ui_atlas_.assetbundle", "btn");
    ASSERT_NE(request, nullptr);
    // A request is still pending in the frame that started it, so callers cannot read the asset
    // straight away; one frame later it is done.
    EXPECT_FALSE(request->IsDone());
    EXPECT_FALSE(request->GetAsset());
    Frame();
    ASSERT_TRUE(request->IsDone());
    const Asset picture = request->GetAsset();
    EXPECT_EQ(picture.GetKind(), Asset::Kind::Sprite);
    EXPECT_EQ(picture.Path(), "ui/atlas/btn.png");
    const auto sprite = picture.AsSprite();
    ASSERT_TRUE(sprite && sprite->texture);
    EXPECT_EQ(sprite->texture->Width(), 24);
    // The sprite data gives no region, so the sprite covers the whole 24 by 12 picture.
    EXPECT_EQ(sprite->region, (engine::RectI{0, 0, 24, 12}));
    EXPECT_EQ(sprite->pivot, (engine::Vec2{0.25f, 0}));
    EXPECT_FLOAT_EQ(sprite->pixelsPerUnit, 50);
    EXPECT_FLOAT_EQ(sprite->borderTop, 4);
    EXPECT_EQ(picture.AsTexture(), sprite->texture);

    // Through the queue, and again after the bundle was closed: the same objects.
    EXPECT_EQ(LoadNow("ui/atlas/btn.png").AsSprite(), sprite);
    // Paths are matched ignoring letter case, as bundle names are.
    EXPECT_EQ(LoadNow("UI/Atlas/BTN.png").AsSprite(), sprite);
    // Closes until the count is 0 rather than a fixed number of times, so the test does not depend
    // on how many users the earlier loads added. Getting the same sprite afterwards shows that a
    // loaded asset outlives the closing of its bundle.
    while (AssetBundleMgr::ReferencedCount("ui_atlas_.assetbundle") > 0) {
        AssetBundleMgr::CloseAssetBundle("ui_atlas_.assetbundle", true);
    }
    EXPECT_EQ(LoadNow("ui/atlas/btn.png").AsSprite(), sprite);

    const Asset clip = LoadNow("sounds/ui/Click.ogg");
    ASSERT_TRUE(clip.AsAudioClip());
    EXPECT_GT(clip.AsAudioClip()->Length(), 0);
    EXPECT_EQ(LoadNow("sounds/ui/Click.ogg").AsAudioClip(), clip.AsAudioClip());
    const Asset font = LoadNow("ui/fonts/main.ttc");
    ASSERT_TRUE(font.AsFont());
    EXPECT_TRUE(font.AsFont()->ProvidesGlyph(U'开'));
}

// A view template whose controls refer to each other and to assets of two other bundles.
constexpr const char* kPanel = R"({
  "name": "uiPanel",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "CanvasGroup", "alpha": 0.5}],
  "children": [
    {"name": "OkBtn", "rect": {"sizeDelta": [240, 120]},
     "components": [{"type": "Button", "targetGraphic": "OkBtn/Icon"},
                    {"type": "AudioSource", "clip": "sounds/ui/Click.ogg"}],
     "children": [
       {"name": "Icon", "components": [{"type": "Image", "sprite": "ui/atlas/btn.png"}]},
       {"name": "Label", "components": [{"type": "Text", "text": "开始", "fontSize": 40}]}]},
    {"name": "Coin", "transform": {"position": [1, 2]},
     "components": [{"type": "SpriteRenderer", "sprite": "ui/atlas/btn.png", "sortingOrder": 3},
                    {"type": "Animator", "controller": "ui/anim/coin.json"}]}]
})";
// Packed as a text asset, not as a kind of its own. An Animator names it by path and receives the
// parsed controller.
constexpr const char* kController = R"({"name": "coin", "states": [{"name": "Idle"}]})";

TEST_F(AssetBundleMgrTest, ATemplateArrivesWithItsComponentsAssetsAndInnerReferences) {
    WriteBundles(
        {{"ui/prefabs/uiPanel.prefab", "template", kPanel},
         {"ui/prefabs/uiOther.prefab", "template",
          R"({"name": "uiOther", "components": [
                        {"type": "Animator", "controller": "ui/anim/coin.json"}]})"},
         {"ui/atlas/btn.png", "picture", testing_support::PngBytes(dir_, 8, 8)},
         {"ui/anim/coin.json", "text", kController},
         {"sounds/ui/Click.ogg", "audio", testing_support::FixtureFile("audio/tone.ogg")}});
    // The template bundle lists the three bundles its components point into, so they are opened
    // along with it. The next test covers a list that leaves one out.
    WriteBundleList(
        "sounds_ui_.assetbundle\nui_anim_.assetbundle\nui_atlas_.assetbundle\n"
        "ui_prefabs_.assetbundle\tsounds_ui_.assetbundle\tui_anim_.assetbundle\t"
        "ui_atlas_.assetbundle\n");
    StartUp();
    LogCapture log;
    const Asset panel = LoadNow("ui/prefabs/uiPanel.prefab");
    ASSERT_TRUE(panel) << (log.Entries().empty() ? "" : log.Entries()[0].message);
    EXPECT_EQ(log.Entries().size(), 0u);
    // Two components use this picture, yet its bundle has one user: the dependency list opened it,
    // and resolving the references added nothing to the count.
    EXPECT_EQ(AssetBundleMgr::ReferencedCount("ui_atlas_.assetbundle"), 1);
    EXPECT_EQ(LoadNow("ui/prefabs/uiPanel.prefab"), panel);

    engine::Node* copy = CopyNow(panel);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "uiPanel");
    EXPECT_FLOAT_EQ(copy->GetComponent<engine::CanvasGroup>()->Alpha(), 0.5f);
    engine::Node* ok = copy->Find("OkBtn");
    ASSERT_NE(ok, nullptr);
    // The template gives targetGraphic as OkBtn/Icon, a path counted from the template's root and
    // not from the button that holds it.
    auto* button = ok->GetComponent<engine::Button>();
    auto* icon = copy->Find("OkBtn/Icon")->GetComponent<engine::UiImage>();
    ASSERT_TRUE(button && icon);
    // The copy's button shows the copy's icon, not the template's.
    EXPECT_EQ(button->TargetGraphic(), icon);
    // Loading the picture by itself gives the very object the components already hold, which shows
    // that the references share one sprite instead of making one each.
    const auto sprite = LoadNow("ui/atlas/btn.png").AsSprite();
    EXPECT_EQ(icon->GetSprite(), sprite);
    EXPECT_EQ(copy->Find("Coin")->GetComponent<engine::SpriteRenderer>()->GetSprite(), sprite);
    EXPECT_EQ(copy->Find("Coin")->GetComponent<engine::SpriteRenderer>()->SortingOrder(), 3);
    EXPECT_EQ(ok->GetComponent<engine::AudioSource>()->Clip(),
              LoadNow("sounds/ui/Click.ogg").AsAudioClip());
    EXPECT_EQ(copy->Find("OkBtn/Label")->GetComponent<engine::Text>()->GetText(), "开始");

    // The controller is read once, from its text asset, and shared by every template using it.
    const auto controller = copy->Find("Coin")->GetComponent<engine::Animator>()->Controller();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->states.size(), 1u);
    const Asset other = LoadNow("ui/prefabs/uiOther.prefab");
    ASSERT_TRUE(other);
    // AsNode() is the template itself, so this compares the controller held by a copy of one
    // template with the one held by another template.
    EXPECT_EQ(other.AsNode()->GetComponent<engine::Animator>()->Controller(), controller);
}

TEST_F(AssetBundleMgrTest, AReferenceIntoABundleTheListMissedOpensThatBundle) {
    WriteBundles({{"art/Coin.prefab", "template",
                   R"({"name": "Coin", "components": [
                        {"type": "SpriteRenderer", "sprite": "pics/coin.png"}]})"},
                  {"pics/coin.png", "picture", testing_support::PngBytes(dir_, 4, 4)},
                  {"pics/notes.txt", "text", "not a picture"}});
    // The line for art names no dependency although its template uses a picture from pics. Opening
    // art therefore does not open pics; resolving the reference does.
    WriteBundleList("art_.assetbundle\npics_.assetbundle\n");
    StartUp();
    const Asset coin = LoadNow("art/Coin.prefab");
    ASSERT_TRUE(coin);
    EXPECT_EQ(AssetBundleMgr::ReferencedCount("pics_.assetbundle"), 1);
    EXPECT_TRUE(coin.AsNode()->GetComponent<engine::SpriteRenderer>()->GetSprite());

    // A reference to an asset of the wrong kind is refused, naming both.
    WriteBundles({{"art/Bad.prefab", "template",
                   R"({"name": "Bad", "components": [
                        {"type": "SpriteRenderer", "sprite": "pics/notes.txt"}]})"},
                  {"art/Coin.prefab", "template", "{}"}});
    LogCapture log;
    // The art bundle was rewritten on disk after the manager had loaded from the earlier file.
    // Reset drops the old state, so the load below reads the new one. The pics bundle was not
    // written again and still holds notes.txt from the first call.
    AssetBundleMgr::Reset();
    StartUp();
    EXPECT_FALSE(LoadNow("art/Bad.prefab"));
    // The errors run from cause to place: first the asset of the wrong kind, then the template and
    // component that asked for it. The second is compared by its start, which is what rfind with
    // position 0 does.
    ASSERT_GE(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].message, "pics/notes.txt is a text asset, not a picture");
    EXPECT_EQ(log.Entries()[1].message.rfind("Template art/Bad.prefab: Bad.components[0]", 0), 0u)
        << log.Entries()[1].message;
}

TEST_F(AssetBundleMgrTest, BadBundlesFailTheirOwnRequestsOnlyWithAClearMessage) {
    const std::string good = R"({"name": "Good"})";
    WriteBundles({{"good/Good.prefab", "template", good},
                  {"broken/Unknown.prefab", "template",
                   R"({"name": "Unknown", "components": [{"type": "Wobble"}]})"},
                  {"dep/Needy.prefab", "template", good}});
    testing_support::WriteFile(BundleFile("notzip_.assetbundle"), "this is not a zip archive");
    testing_support::WriteZip(BundleFile("nomanifest_.assetbundle"), {{"x", "bytes"}});
    {
        // A bundle that ends early: its manifest cannot be read whole.
        testing_support::WriteZip(BundleFile("cut_.assetbundle"),
                                  {{"manifest.json", testing_support::NoisyBytes(20000)}});
        // A zip archive keeps its directory at the end, and noisy bytes hardly compress. Keeping
        // the first 9000 of some 20000 bytes leaves a file that begins like an archive but cannot
        // be opened.
        std::string bytes = testing_support::ReadFile(BundleFile("cut_.assetbundle"));
        testing_support::WriteFile(BundleFile("cut_.assetbundle"), bytes.substr(0, 9000));
    }
    // missing is named as a dependency, but no file is written for it, so loading dep/Needy fails
    // although its own bundle is intact.
    WriteBundleList(
        "dep_.assetbundle\tmissing_.assetbundle\ngood_.assetbundle\n"
        "broken_.assetbundle\n../outside_.assetbundle\n");
    StartUp();
    struct Case {
        std::string path;
        std::string cause;  // the first error, by its start
    };
    const Case cases[] = {
        {"notzip/A.prefab", "Bundle notzip_.assetbundle: cannot open " +
                                BundleFile("notzip_.assetbundle") + ": Not a zip archive"},
        {"nomanifest/A.prefab", "Bundle nomanifest_.assetbundle: manifest.json is missing"},
        {"cut/A.prefab", "Bundle cut_.assetbundle: cannot open"},
        {"dep/Needy.prefab", "Bundle missing_.assetbundle: cannot open"},
        {"broken/Unknown.prefab",
         "Template broken/Unknown.prefab: Unknown.components[0].type: unknown component type "
         "'Wobble'"},
    };
    // A new capture for each case makes entry 0 the first error of that case, the cause, while the
    // last entry is the general failure message with the path. The cause is compared by its start,
    // because the rest may hold text from the system or the archive library.
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(LoadNow(c.path)) << c.path;
        ASSERT_FALSE(log.Entries().empty()) << c.path;
        EXPECT_EQ(log.Entries()[0].message.substr(0, c.cause.size()), c.cause) << c.path;
        EXPECT_EQ(log.Entries().back().message, "加载的资源失败 resource:" + c.path);
        // One bad bundle must not block the queue or spoil the manager, so an intact bundle is
        // loaded after every failure.
        const Asset later = LoadNow("good/Good.prefab");
        ASSERT_TRUE(later) << c.path;
        EXPECT_EQ(later.AsNode()->Name(), "Good");
    }
    // A name that would reach outside the folder of packed files is refused.
    LogCapture log;
    // This name also stands in the bundle list, so being listed does not get it past the check.
    AssetBundleMgr::OpenAssetBundle("../outside_.assetbundle");
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "GetAbPath refused the bundle name \"../outside_.assetbundle\": it "
                             "would reach outside the folder of packed files"));
    EXPECT_EQ(AssetBundleMgr::ReferencedCount("../outside_.assetbundle"), 0);
}

TEST_F(AssetBundleMgrTest, WithoutABundleListBundlesStillOpenAndLoad) {
    WriteBundles({{"art/Coin.prefab", "template", R"({"name": "Coin"})"}});
    // The capture has to exist before StartUp, because the absent list is reported there. That
    // error does not stop the start: the manager still counts as initialised.
    LogCapture log;
    StartUp();
    EXPECT_TRUE(AssetBundleMgr::IsInitialized());
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "AssetBundleMgr: no bundle list could be read from "
                             "streamingassets.assetbundle; bundles open without their "
                             "dependencies"));
    EXPECT_TRUE(LoadNow("art/Coin.prefab"));
}

TEST_F(AssetBundleMgrTest, ManifestEntriesThatCannotBeUsedAreLeftOutAndTheRestLoads) {
    // The archive is put together directly so that its manifest can hold bad entries beside a good
    // one. It contains just the manifest and Coin. An asset's name is the archive entry to read,
    // and "../x" is not among them.
    testing_support::WriteZip(BundleFile("art_.assetbundle"), {{"manifest.json", R"({"assets": [
            {"name": "Coin", "path": "art/Coin.prefab", "kind": "template"},
            {"name": "../x", "path": "art/x.txt", "kind": "text"},
            {"name": "Odd", "path": "art/Odd.bin", "kind": "blob"},
            {"name": "Pic", "path": "art/Pic.png", "kind": "picture", "sprite": {"pivot": 3}},
            "junk"]})"},
                                                               {"Coin", R"({"name": "Coin"})"}});
    StartUp();
    // The capture starts after StartUp, which reports the absent bundle list as an error;
    // otherwise that message would end up in the exact comparison below.
    LogCapture log;
    EXPECT_TRUE(LoadNow("art/Coin.prefab"));
    std::vector<std::string> messages;
    for (const engine::LogEntry& entry : log.Entries()) {
        EXPECT_EQ(entry.level, LogLevel::Error);
        messages.push_back(entry.message);
    }
    const std::string left = "Bundle art_.assetbundle: manifest.json asset ";
    // Assets are numbered from 0, so Coin is 0 and the four unusable ones are 1 to 4. They are
    // reported in manifest order with one message each, and loading Coin adds no message.
    EXPECT_EQ(messages,
              (Names{left + "1 is left out: its name \"../x\" is not an entry of the bundle",
                     left + "2 is left out: its kind is not one of template, picture, audio, font, "
                            "text",
                     left + "3 is left out: its sprite pivot is not two numbers",
                     left + "4 is left out: it is not an object"}));
}

}  // namespace
