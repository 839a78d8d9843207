// The packed font holds only the characters the game shows. A text with another one (a
// player's name) is drawn in the system's full font, exactly as that font draws it; without the
// system font the text keeps its own font's missing-glyph box and the game goes on. Each case
// is logged once. Drawn with the headless driver from the font as the build packed it.
#include <filesystem>
#include <string>

#include "engine/driver.h"
#include "engine/ui_test_support.h"
#include "resources/asset_bundle_mgr.h"
#include "resources/path_utility.h"
#include "support/temp_dir.h"

namespace uitest {
namespace {

// Not in any text of the game, but in the system font.
constexpr const char* kOutsideText = "鑫";
constexpr char32_t kOutside = U'鑫';

// Whether a message of `level` holds `part`.
bool LogHolds(const LogCapture& log, LogLevel level, std::string_view part) {
    for (const LogEntry& e : log.Entries()) {
        if (e.level == level && e.message.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class FontFallback : public UiTest {
protected:
    FontFallback() {
        const std::string build =
            std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().string();
        PathUtility::Configure(build + "/brickhop.zip", build + "/streamingassets",
                               dir.File("data"));
        AssetBundleMgr::Reset();
        AssetBundleMgr::Initialize();
        packed = AssetBundleMgr::ResolveResource("ui/fonts/wqy-microhei.ttf", BundleAssetKind::Font)
                     .AsFont();
        ui::SetSystemFontPath(kDefaultFontPath);
        canvas = MakeCanvas();
    }
    ~FontFallback() override {
        ui::SetSystemFontPath(kDefaultFontPath);
        AssetBundleMgr::Reset();
        PathUtility::Configure("", "", "");
    }

    // A text of `font` at (x, 0), 100x100, white on the cleared screen.
    void Label(const std::shared_ptr<Font>& font, float x) {
        RectTransform* rect = MakeRect("Label", canvas->GetNode(), {x, 0}, {100, 100});
        auto* text = rect->GetNode().AddComponent<Text>();
        text->SetFont(font);
        text->SetFontSize(64);
        text->SetAlignment(TextAnchor::MiddleCenter);
        text->SetColor(Color::White());
        text->SetText(kOutsideText);
    }

    // Whether the labels at x = -150 and x = 150 drew the same pixels, and some of them.
    bool SameInk() {
        engine.RunFrame(kDt);
        const Image frame = driver.GetRender().ReadScreen();
        int ink = 0;
        for (int y = 590; y < 690; ++y) {
            for (int x = 160; x < 260; ++x) {
                if (frame.At(x, y) != frame.At(x + 300, y)) {
                    return false;
                }
                ink += (frame.At(x, y) >> 24) > 128 ? 1 : 0;
            }
        }
        return ink > 0;
    }

    testing_support::TempDir dir{"brickhop-font-fallback"};
    HeadlessDriver driver{engine};
    std::shared_ptr<Font> packed;
    Canvas* canvas;
};

TEST_F(FontFallback, ACharacterOutsideThePackedFontIsDrawnInTheSystemFontOnce) {
    ASSERT_TRUE(driver.Ok());
    ASSERT_TRUE(packed) << "the build packs ui/fonts/wqy-microhei.ttf";
    ASSERT_FALSE(packed->ProvidesGlyph(kOutside)) << "the packed font is cut to the game's texts";
    ASSERT_TRUE(packed->ProvidesGlyph(U'金') && packed->ProvidesGlyph(U'7'));
    std::shared_ptr<Font> system = ui::SystemFont();
    ASSERT_TRUE(system && system->ProvidesGlyph(kOutside));

    LogCapture log;
    Label(packed, -150);
    Label(system, 150);
    EXPECT_TRUE(SameInk()) << "the packed font's text is drawn as the system font draws it";
    Label(packed, -150);  // a second text that needs the fallback: nothing more is said
    engine.RunFrame(kDt);
    EXPECT_EQ(log.CountOf(LogLevel::Info), 1u);
    EXPECT_TRUE(LogHolds(log, LogLevel::Info, "drawn in the system font"));
    EXPECT_EQ(log.CountOf(LogLevel::Warning) + log.CountOf(LogLevel::Error), 0u);
}

TEST_F(FontFallback, WithoutTheSystemFontTheGlyphIsMissingAndTheGameGoesOn) {
    ASSERT_TRUE(driver.Ok());
    ASSERT_TRUE(packed);
    const std::shared_ptr<Font> system = ui::SystemFont();
    ASSERT_TRUE(system);
    ui::SetSystemFontPath("/no/such/font.ttc");

    LogCapture log;
    Label(packed, -150);
    Label(system, 150);
    EXPECT_FALSE(SameInk()) << "a box, not the glyph";
    Label(packed, -150);
    engine.RunFrames(2, kDt);
    EXPECT_EQ(log.CountOf(LogLevel::Warning), 1u);
    EXPECT_TRUE(LogHolds(log, LogLevel::Warning, "cannot be read"));
    EXPECT_EQ(log.CountOf(LogLevel::Error), 1u) << "the unreadable file, once";
}

}  // namespace
}  // namespace uitest
