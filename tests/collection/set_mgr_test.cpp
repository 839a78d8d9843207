// SetMgr: the three switches in the store, the channel volumes they set, and vibration.
#include "game/collection/set_mgr.h"

#include <gtest/gtest.h>

#include "collection/collection_fixture.h"
#include "engine/audio.h"
#include "engine/device.h"
#include "engine/log.h"
#include "game/collection/audios_mgr.h"

namespace collection_test {
namespace {

using SetMgrTest = CollectionTest;

// Tells whether the device code logged a vibration. Which of the three messages appears does not
// matter to the tests, so any one counts. The capture must exist before Shake is called, or the
// message is missed.
bool Vibrated(const engine::LogCapture& log) {
    for (const char* message : {engine::device::kRumbleMessage, engine::device::kShakeMessage,
                                engine::device::kNoCameraMessage}) {
        if (log.Contains(engine::LogLevel::Info, message)) {
            return true;
        }
    }
    return false;
}

TEST_F(SetMgrTest, EverySwitchIsOnUntilTurnedOff) {
    SetMgr set;
    set.Init();
    EXPECT_TRUE(set.GetMusicState());
    EXPECT_TRUE(set.GetSoundState());
    EXPECT_TRUE(set.GetShakeState());
    // Read from the store on every call.
    Store().SetBool("Sound", false);
    // The same SetMgr sees the change without another Init, so it keeps no copy of the switch.
    EXPECT_FALSE(set.GetSoundState());
}

TEST_F(SetMgrTest, FlippingMusicAndSoundStoresTheSwitchAndSetsTheVolumes) {
    SetMgr set;
    AudiosMgr* audio = AudiosMgr::Instance();
    // A start value that is neither 0 nor 1, so both volumes checked below must come from flipping
    // the switch.
    audio->SetBGMVoice(0.5f);
    set.SetMusicState();
    // The default passed is the opposite of the expected value, so a switch that was not stored
    // fails the check.
    EXPECT_FALSE(Store().GetBool("Music", true));
    EXPECT_EQ(AudiosMgr::BgmSource()->Volume(), 0.0f);
    set.SetMusicState();
    EXPECT_TRUE(Store().GetBool("Music", false));
    EXPECT_EQ(AudiosMgr::BgmSource()->Volume(), 1.0f);  // not the table's volume

    set.SetSoundState();
    EXPECT_FALSE(Store().GetBool("Sound", true));
    for (engine::AudioSource* channel :
         {AudiosMgr::ClickSource(), AudiosMgr::RoleOneStepSource(), AudiosMgr::RoleTwoStepSource(),
          AudiosMgr::RoleDeadSource(), AudiosMgr::RolePickupSource(),
          AudiosMgr::RoleStartSource()}) {
        // The sound switch covers these six channels. The music channel is checked separately and
        // keeps its 1.0.
        EXPECT_EQ(channel->Volume(), 0.0f);
    }
    EXPECT_EQ(AudiosMgr::BgmSource()->Volume(), 1.0f);
    set.SetSoundState();
    EXPECT_EQ(AudiosMgr::RoleStartSource()->Volume(), 1.0f);
}

TEST_F(SetMgrTest, TheShopsMusicVolumeFollowsTheMusicSwitch) {
    SetMgr set;
    AudiosMgr::Instance();
    set.SetBGMusic(0.3f);
    EXPECT_FLOAT_EQ(AudiosMgr::BgmSource()->Volume(), 0.3f);
    set.SetMusicState();  // off
    // The same request for 0.3 now ends at 0, and asking for a volume does not turn the switch
    // back on.
    set.SetBGMusic(0.3f);
    EXPECT_EQ(AudiosMgr::BgmSource()->Volume(), 0.0f);
    EXPECT_FALSE(set.GetMusicState());
}

TEST_F(SetMgrTest, ShakeVibratesOnlyWhileVibrationIsOn) {
    SetMgr set;
    {
        // The block closes this capture, and the second one begins after the first vibration, so
        // that message cannot be mistaken for a new one.
        engine::LogCapture log;
        set.Shake();
        EXPECT_TRUE(Vibrated(log));
    }
    set.SetShakeState();
    EXPECT_FALSE(Store().GetBool("Shake", true));
    engine::LogCapture log;
    set.Shake();
    EXPECT_FALSE(Vibrated(log));
}

}  // namespace
}  // namespace collection_test
