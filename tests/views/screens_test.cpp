// Headless pictures of every screen as the player meets them in a first session: the start
// screen, the main menu, the in-run screen under the tutorial and without it, the revive dialog
// and the result screen. Each is saved under <build>/tests/screens/ for people to look at; the
// checks read a few pixels that tell each screen's main pieces are drawn where they belong.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/physics.h"
#include "engine/render.h"
#include "engine/texture.h"
#include "game/handle.h"
#include "game/maps_mgr.h"
#include "game/user_mgr.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/ui_novice_guide_view.h"
#include "ui/views/ui_result_view.h"
#include "ui/views/ui_resurgence_view.h"
#include "views_fixture.h"

namespace {

namespace fs = std::filesystem;

// The art's colours: button faces, the panels' cream.
constexpr std::uint32_t kGreen = 0x5BC85B;
constexpr std::uint32_t kOrange = 0xF59E2C;
constexpr std::uint32_t kCream = 0xFFF6E5;

class ScreensTest : public views_testing::ViewsFixture {
protected:
    ScreensTest() : ViewsFixture(true) {}

    // Draws one more frame, saves it as <name>.png and keeps its pixels.
    void Shot(const std::string& name) {
        const fs::path folder = views_testing::BuildDir() / "tests" / "screens";
        fs::create_directories(folder);
        const fs::path file = folder / (name + ".png");
        Frames(1);
        frame_ = driver_->GetRender().ReadScreen();
        EXPECT_TRUE(frame_.SavePng(file.string())) << file;
    }

    // Whether the design pixel (x, y up) of the last shot is `rgb`, within `tolerance` a channel.
    ::testing::AssertionResult Pixel(int x, int designY, std::uint32_t rgb, int tolerance = 24) {
        const std::uint32_t got = frame_.At(x, engine::kDesignHeight - 1 - designY) >> 8;
        for (int shift : {16, 8, 0}) {
            const int a = static_cast<int>((got >> shift) & 0xFF);
            const int b = static_cast<int>((rgb >> shift) & 0xFF);
            if (std::abs(a - b) > tolerance) {
                return ::testing::AssertionFailure()
                       << "design pixel " << x << "," << designY << " is " << std::hex << got
                       << ", not " << rgb;
            }
        }
        return ::testing::AssertionSuccess();
    }
    // The brightness (sum of channels) of a design pixel of the last shot.
    int Brightness(int x, int designY) {
        const std::uint32_t got = frame_.At(x, engine::kDesignHeight - 1 - designY) >> 8;
        return static_cast<int>((got >> 16) & 0xFF) + static_cast<int>((got >> 8) & 0xFF) +
               static_cast<int>(got & 0xFF);
    }

    // With no brick under it the character would fall into the revive dialog mid-picture: it is
    // held where a brick would hold it.
    void HoldCharacterWithoutBricks() {
        if (controller_->MapsMgr->CellBases().empty()) {
            controller_->Player->GetComponent<engine::RigidBody2D>()->SetSimulated(false);
            controller_->Player->SetPosition({0, 0, 0});
        }
    }

    engine::Image frame_;
};

TEST_F(ScreensTest, EveryScreenOfAFirstSession) {
    ASSERT_TRUE(driver_->Ok());
    ASSERT_NE(Boot(), nullptr);
    uiLoadView* load = WaitForView<uiLoadView>();
    ASSERT_NE(load, nullptr);
    Shot("1_start");
    EXPECT_TRUE(Pixel(200, 370, kGreen)) << "the start button";

    Tap(load->Bind()->StartBtn);
    uiMainView* menu = WaitForView<uiMainView>();
    ASSERT_NE(menu, nullptr);
    controller_->UserMgr->OnAddCurrency(128, RewardType::coin);
    menu->UpdateCoin();
    Frames(40);  // the slide-in
    Shot("2_menu");
    EXPECT_TRUE(Pixel(140, 450, kGreen)) << "endless mode";
    EXPECT_TRUE(Pixel(140, 300, kOrange)) << "the mode not open";
    EXPECT_TRUE(Pixel(60, 200, kCream)) << "the menu panel";

    Tap(menu->Bind()->EndlessModelBtn);
    uiGameView* run = WaitForView<uiGameView>();
    ASSERT_NE(run, nullptr);
    HoldCharacterWithoutBricks();
    ASSERT_NE(WaitForView<uiNoviceGuideView>(), nullptr);
    Frames(40);
    Shot("3_run_guide_one");
    EXPECT_TRUE(Pixel(70, 200, kGreen)) << "the one-step button shows through the shading";
    // Sky above the buttons (where the path is read), and the spot just outside the button's
    // rounded corner, to compare with the run without the guide.
    const int skyGuided = Brightness(650, 600);
    const int cornerGuided = Brightness(36, 66);
    const int shadedTwo = Brightness(410, 200);
    Tap(run->Bind()->OneBtn);
    Frames(10);
    Shot("4_run_guide_two");
    EXPECT_TRUE(Pixel(410, 200, kOrange)) << "the two-step button shows through the shading";
    EXPECT_LT(shadedTwo * 2, Brightness(410, 200)) << "it was shaded before";
    Tap(run->Bind()->TwoBtn);
    Frames(30);
    Shot("5_run");
    EXPECT_TRUE(Pixel(70, 200, kGreen));
    EXPECT_TRUE(Pixel(410, 200, kOrange));
    EXPECT_GT(skyGuided + 60, Brightness(650, 600)) << "the guide shades nothing above the strip";
    EXPECT_LT(cornerGuided * 10, Brightness(36, 66) * 7)
        << "the spotlight is rounded: the corner beside the button is shaded";

    if (!Handle::instance()->IsFail) {
        Handle::instance()->Fail();
    }
    uiResurgenceView* revive = WaitForView<uiResurgenceView>();
    ASSERT_NE(revive, nullptr);
    Frames(40);
    Shot("6_revive");
    EXPECT_TRUE(Pixel(90, 900, kCream)) << "the dialog's panel";
    EXPECT_TRUE(Pixel(130, 770, kGreen)) << "128 coins pay for a revive: the yes button is green";

    controller_->UserMgr->Addgrade(23);
    Tap(revive->Bind()->NoBtn);
    ASSERT_NE(WaitForView<uiResultView>(), nullptr);
    Frames(50);
    Shot("7_result");
    EXPECT_TRUE(Pixel(60, 640, kCream)) << "the result panel";
    EXPECT_TRUE(Pixel(180, 350, kGreen)) << "another run";
    // Where the run's coin bar sat, beside the title: the screen's own sky covers it.
    const std::uint32_t beside = frame_.At(665, engine::kDesignHeight - 1 - 1198) >> 8;
    EXPECT_GT(static_cast<int>(beside & 0xFF), static_cast<int>((beside >> 16) & 0xFF) + 40)
        << "the in-run coin bar shows around the result panel: " << std::hex << beside;
}

}  // namespace
