// A headless picture of three tips stacked on the Tips layer as the game shows them (stay 2 s,
// rise 250), with Chinese texts in the packed font, over a plain background laid over the
// screens below. Saved as <build>/tests/screens/tips_stacked.png for people to look at; the
// checks read pixels that tell each tip's panel and text are drawn where the stack puts them,
// with the background showing between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render.h"
#include "engine/texture.h"
#include "engine/ui_controls.h"
#include "engine/ui_rect.h"
#include "ui/tips_mgr.h"
#include "ui/ui_layer.h"
#include "ui/ui_mgr.h"
#include "ui/ui_mgr_bind.h"
#include "ui/views/ui_load_view.h"
#include "views/views_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kBackground = 0x2A4D7A;  // a plain dark blue
constexpr float kStay = 2;
constexpr float kMoveY = 250;

class TipsScreenshotTest : public views_testing::ViewsFixture {
protected:
    TipsScreenshotTest() : ViewsFixture(true) {}

    std::uint32_t Rgb(int x, int designY) const {
        return frame_.At(x, engine::kDesignHeight - 1 - designY) >> 8;
    }
    static int Distance(std::uint32_t a, std::uint32_t b) {
        int most = 0;
        for (int shift : {16, 8, 0}) {
            most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                           static_cast<int>((b >> shift) & 0xFF)));
        }
        return most;
    }
    // How many pixels of the row at design y, between x0 and x1, are within 40 a channel of
    // `rgb`.
    int CountNear(int designY, int x0, int x1, std::uint32_t rgb) const {
        int count = 0;
        for (int x = x0; x < x1; ++x) {
            count += Distance(Rgb(x, designY), rgb) <= 40 ? 1 : 0;
        }
        return count;
    }

    engine::Image frame_;
};

TEST_F(TipsScreenshotTest, ThreeStackedChineseTipsAreReadableAndWhole) {
    ASSERT_TRUE(driver_->Ok());
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NE(WaitForView<uiLoadView>(), nullptr);
    ASSERT_NE(TipsMgr::Instance()->TipsCanvas(), nullptr) << "the tip template has arrived";

    // The plain background: a screen-covering image on the layer just below the tips.
    engine::Node* effect = UIMgr::GetUiBind()->GetLayerRoot(UILayer::Effect);
    ASSERT_NE(effect, nullptr);
    engine::Node* plain = engine::Node::Create("PlainBackground", effect);
    plain->AddComponent<engine::RectTransform>()->SetSizeDelta({2000, 3000});
    plain->AddComponent<engine::UiImage>()->SetColor(engine::Color::FromHex(kBackground));

    const char* const texts[] = {"暂未开放", "金币不足", "元宝不足"};
    for (const char* text : texts) {
        TipsMgr::Instance()->ShowTip(text, kStay, kMoveY);
        Frames(30);  // each tip has faded in and pushed the older ones up before the next
    }
    Frames(30);
    ASSERT_EQ(TipsMgr::Instance()->TipsBase()->ChildCount(), 3);

    const fs::path folder = views_testing::BuildDir() / "tests" / "screens";
    fs::create_directories(folder);
    Frames(1);
    frame_ = driver_->GetRender().ReadScreen();
    ASSERT_TRUE(frame_.SavePng((folder / "tips_stacked.png").string()));

    // The newest tip where the template puts a tip (in the lower part of the screen), each
    // older one 250 higher; the background between them and around them.
    engine::Node* newest = TipsMgr::Instance()->TipsBase()->GetChild(2);
    const auto* newestPanel = newest->GetChild(0)->GetComponent<engine::RectTransform>();
    ASSERT_NE(newestPanel, nullptr);
    const int centre =
        engine::kDesignHeight / 2 + static_cast<int>(newestPanel->AnchoredPosition().y);
    EXPECT_LT(centre, engine::kDesignHeight / 2) << "below the dialogs' names and prices";
    const std::uint32_t panel = Rgb(engine::kDesignWidth / 2 - 250, centre);
    EXPECT_GT(Distance(panel, kBackground), 40) << "the newest tip's panel";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(texts[2 - i]);
        const int y = centre + static_cast<int>(kMoveY) * i;
        EXPECT_LE(Distance(Rgb(engine::kDesignWidth / 2 - 250, y), panel), 24) << "panel edge";
        EXPECT_LE(Distance(Rgb(engine::kDesignWidth / 2 + 250, y), panel), 24) << "panel edge";
        // The text: a run of pixels across the middle of the panel that are not the panel.
        const int panelLike =
            CountNear(y, engine::kDesignWidth / 2 - 120, engine::kDesignWidth / 2 + 120, panel);
        EXPECT_LT(panelLike, 220) << "no text drawn across the panel";
        EXPECT_GT(panelLike, 40) << "the panel shows between the glyphs";
        // Between this tip and the next one up, and beside the panel: the background.
        EXPECT_LE(Distance(Rgb(engine::kDesignWidth / 2, y + 125), kBackground), 24);
        EXPECT_LE(Distance(Rgb(20, y), kBackground), 24);
    }
    // The oldest tip's panel ends inside the screen.
    EXPECT_LE(Distance(Rgb(engine::kDesignWidth / 2, engine::kDesignHeight - 30), kBackground), 24);
}

}  // namespace
