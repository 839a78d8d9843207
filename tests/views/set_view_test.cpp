// The settings dialog through the real controls, opened by the menu's settings button: the
// switches take effect and are stored at once and their pictures follow (also after a
// reopening), and either close button says "close" and zooms the panel out before it hides.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio.h"
#include "engine/store.h"
#include "game/collection/audios_mgr.h"
#include "ui/ui_utility.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/ui_set_view.h"
#include "views_fixture.h"

namespace {

// Each test opens the dialog from the main menu through OpenSettings, then judges a switch by
// three things: its channel's volume, the value in the store and the picture on its button. Shows
// and Stored read the last two, and menu_ lets one test open the dialog more than once.
class SetViewTest : public views_testing::ViewsFixture {
protected:
    // Boots on the first call and taps the same menu again on later ones, so the dialog has to be
    // hidden before a second call. A failed boot or a dialog that never shows gives null, which
    // callers must check.
    uiSetview* OpenSettings() {
        if (!menu_) {
            menu_ = BootToMenu<uiMainView, uiLoadView>();
            if (!menu_) {
                return nullptr;
            }
            Frames(31);  // the menu has slid in
        }
        Tap(menu_->Bind()->SetBtn);
        uiSetview* settings = WaitForView<uiSetview>();
        if (settings) {
            // Read before any further frame runs, while the zoom-in has barely begun; 31 frames
            // later it must have reached full size.
            EXPECT_LT(settings->Bind()->Bg->LocalScale().x, 0.5f) << "it zooms in from nothing";
            Frames(31);
            EXPECT_FLOAT_EQ(settings->Bind()->Bg->LocalScale().x, 1.0f);
        }
        return settings;
    }

    static bool Shows(const engine::Ref<engine::Button>& button, const char* picture) {
        return button->GetNode().GetComponent<engine::UiImage>()->GetSprite() ==
               UIUtility::SetSpriteBall(EImagePath::icon, picture, false);
    }

    // A key that was never stored reads as true, so false can only come from a stored value.
    static bool Stored(const char* key) { return engine::Store::Current().GetBool(key, true); }

    uiMainView* menu_ = nullptr;
};

TEST_F(SetViewTest, MusicAndSoundSwitchesSilenceAtOnceAndRestoreFullVolume) {
    uiSetview* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    SettleLoads();
    ASSERT_TRUE(AudiosMgr::BgmSource()->IsPlaying()) << "the music plays";
    struct Switch {
        const char* key;
        engine::Ref<engine::Button> button;
        engine::AudioSource* channel;
    };
    // Sound has two rows because one button governs two channels. Each row taps off and on again,
    // leaving the switch as the next row expects to find it.
    const Switch switches[] = {
        {"Music", settings->Bind()->MusicBtn, AudiosMgr::BgmSource()},
        {"Sound", settings->Bind()->SoundBtn, AudiosMgr::ClickSource()},
        {"Sound", settings->Bind()->SoundBtn, AudiosMgr::RoleStartSource()},
    };
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.key);
        EXPECT_TRUE(Shows(s.button, "on"));
        Tap(s.button);
        EXPECT_FLOAT_EQ(s.channel->Volume(), 0.0f);
        EXPECT_FALSE(Stored(s.key));
        EXPECT_TRUE(Shows(s.button, "off"));
        Tap(s.button);
        EXPECT_FLOAT_EQ(s.channel->Volume(), 1.0f);
        EXPECT_TRUE(Stored(s.key));
        EXPECT_TRUE(Shows(s.button, "on"));
    }
    EXPECT_TRUE(AudiosMgr::BgmSource()->IsPlaying()) << "silenced, not stopped";
    EXPECT_TRUE(settings->IsActive());
}

TEST_F(SetViewTest, VibrationOffIsStoredAndShownAfterClosingAndReopening) {
    uiSetview* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    Tap(settings->Bind()->ShakeBtn);
    EXPECT_FALSE(Stored("Shake"));
    EXPECT_TRUE(Shows(settings->Bind()->ShakeBtn, "off"));
    Tap(settings->Bind()->CloseBtn);
    // Waiting for the hide makes the next OpenSettings see a fresh zoom-in, not the tail of this
    // closing.
    ASSERT_TRUE(FramesUntil([&] { return !settings->IsActive(); }, 40));

    settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(Shows(settings->Bind()->ShakeBtn, "off"));
    EXPECT_TRUE(Shows(settings->Bind()->MusicBtn, "on"));
    EXPECT_TRUE(Shows(settings->Bind()->SoundBtn, "on"));
}

TEST_F(SetViewTest, EitherCloseButtonSaysCloseAndZoomsOutOverHalfASecondBeforeHiding) {
    engine::LogCapture log;
    for (const char* which : {"CloseBtn", "CloseBtn_Two"}) {
        SCOPED_TRACE(which);
        uiSetview* settings = OpenSettings();
        ASSERT_NE(settings, nullptr);
        SettleLoads();
        // Emptied after pending loads have settled, so a clip found at the end must come from this
        // close, not from the opening or the previous pass.
        AudiosMgr::ClickSource()->SetClip(nullptr);
        // Wrapped in std::string to compare the text; two const char pointers would compare
        // addresses.
        const engine::Ref<engine::Button>& button = std::string(which) == "CloseBtn"
                                                        ? settings->Bind()->CloseBtn
                                                        : settings->Bind()->CloseBtn_Two;
        Tap(button);
        const double pressedAt = Now();
        Frames(14);
        const float midway = settings->Bind()->Bg->LocalScale().x;
        EXPECT_GT(midway, 0.0f);
        EXPECT_LT(midway, 1.0f);
        EXPECT_TRUE(settings->IsActive()) << "still up while it zooms out";
        ASSERT_TRUE(FramesUntil([&] { return !settings->IsActive(); }, 30));
        EXPECT_NEAR(Now() - pressedAt, uiSetview::kScaleTime, 2 * views_testing::kFrameTime);
        EXPECT_EQ(settings->Bind()->Bg->LocalScale().x, 0.0f);
        // The clip is looked at only once loads have finished.
        SettleLoads();
        ASSERT_NE(AudiosMgr::ClickSource()->Clip(), nullptr);
        EXPECT_EQ(AudiosMgr::ClickSource()->Clip()->Name(),
                  AudiosMgr::Instance()->FindSoundName("close"));
    }
    // front() is evaluated only when the check fails, so it never runs on an empty list.
    EXPECT_TRUE(ViewErrors(log).empty()) << ViewErrors(log).front();
}

}  // namespace
