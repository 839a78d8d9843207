// The audio manager: its node and channels, which sound plays on which channel and at what
// volume, the music and sound switches, and what a missing record or resource leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "audio_world.h"
#include "engine/log.h"
#include "engine/store.h"
#include "game/collection/set_mgr.h"

namespace audio_testing {
namespace {

using engine::AudioSource;

// Each test begins without a manager; the first Instance call makes it. Play calls queue a load,
// and the clip and its volume reach the channel when that load completes, so tests run frames with
// RunUntilLoaded before they check either.
class AudiosMgrTest : public AudioWorld {};

// One expected outcome: the kind of sound, the accessor of its channel, and the clip and volume
// the channel should hold once loaded. The accessor is a function, so it is called after the
// manager exists.
struct RoleChannel {
    RoleSound sound;
    AudioSource* (*channel)();
    const char* clip;
    float volume;
};

// The values follow from Role(1, 1, 2, 3, 4, 5) and the default table. The last argument is the
// start sound, so StartSound uses id 5: start.wav at 0.8.
const RoleChannel kRole1Channels[] = {
    {RoleSound::StartSound, &AudiosMgr::RoleStartSource, "sounds/test/start.wav", 0.8f},
    {RoleSound::OneStepSound, &AudiosMgr::RoleOneStepSource, "sounds/test/one_step.wav", 0.7f},
    {RoleSound::TwoStepSound, &AudiosMgr::RoleTwoStepSource, "sounds/test/two_step.wav", 0.75f},
    {RoleSound::DeadSound, &AudiosMgr::RoleDeadSource, "sounds/test/dead.wav", 0.9f},
    {RoleSound::PickUpSound, &AudiosMgr::RolePickupSource, "sounds/test/pickup.wav", 0.6f},
};

// The order is relied on: index 0 is the music and 1 to 6 are the effects, matching the component
// order on the node. The pointers are those of the current manager, so a list taken before the
// manager is destroyed must not be used afterwards.
std::vector<AudioSource*> AllChannels() {
    return {AudiosMgr::BgmSource(),         AudiosMgr::ClickSource(),
            AudiosMgr::RoleOneStepSource(), AudiosMgr::RoleTwoStepSource(),
            AudiosMgr::RoleDeadSource(),    AudiosMgr::RolePickupSource(),
            AudiosMgr::RoleStartSource()};
}

TEST_F(AudiosMgrTest, InstanceMakesOneKeptNodeWithSevenSilentChannelsInOrder) {
    AudiosMgr* manager = AudiosMgr::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(AudiosMgr::Instance(), manager);
    engine::Node& node = manager->GetNode();
    EXPECT_EQ(node.Name(), "AudiosMgr");
    EXPECT_TRUE(node.KeepOnSceneChange());
    // Seven channels plus the manager itself, which comes last at index 7.
    ASSERT_EQ(node.Components().size(), 8u);
    const std::vector<AudioSource*> channels = AllChannels();
    for (std::size_t i = 0; i < channels.size(); ++i) {
        EXPECT_EQ(node.Components()[i].get(), channels[i]) << "channel " << i;
        EXPECT_FALSE(channels[i]->PlayOnCreation());
        EXPECT_EQ(channels[i]->Loop(), i == 0) << "only the music loops, channel " << i;
    }
    EXPECT_EQ(node.Components()[7].get(), manager);
    ASSERT_NE(manager->MusicTable(), nullptr);
    // The default table has twelve records, counting those whose resource is missing or is not a
    // sound.
    EXPECT_EQ(manager->MusicTable()->count(), 12);

    // Half a second of frames shows that no channel starts by itself.
    RunFor(0.5);
    for (AudioSource* channel : channels) {
        EXPECT_FALSE(channel->IsPlaying());
    }

    // It outlives a scene change; once destroyed, the next use makes a new one.
    engine_->GetScene().ReplaceScene();
    engine_->RunFrame(kDt);
    EXPECT_EQ(AudiosMgr::Instance(), manager);
    node.Destroy();
    // The frame lets the destruction take effect before the next Instance call.
    engine_->RunFrame(kDt);
    AudiosMgr* second = AudiosMgr::Instance();
    EXPECT_NE(second, nullptr);
    EXPECT_NE(AudiosMgr::RoleStartSource(), nullptr);
    // The new manager is checked through the scene and not by comparing pointers, since a new
    // object may reuse the old address.
    EXPECT_EQ(engine_->GetScene().FindNode("AudiosMgr"), &second->GetNode());
}

TEST_F(AudiosMgrTest, EachRoleSoundPlaysItsRecordOnItsOwnChannelAtTheTableVolume) {
    AudiosMgr* manager = AudiosMgr::Instance();
    const RoleConfig role = Role(1, 1, 2, 3, 4, 5);
    // All five sounds are requested before a frame runs, so their loads are pending together and a
    // mix-up between channels would show.
    for (const RoleChannel& c : kRole1Channels) {
        manager->PlayRoleSound(role, c.sound);
    }
    RunUntilLoaded();
    for (const RoleChannel& c : kRole1Channels) {
        SCOPED_TRACE(RoleSoundName(c.sound));
        AudioSource* channel = c.channel();
        EXPECT_EQ(ClipOn(channel), c.clip);
        // The volume comes from the table record, for example 0.75 for id 2 on the two-step
        // channel.
        EXPECT_FLOAT_EQ(channel->Volume(), c.volume);
    }
    // One channel per kind: the sounds ring together, none cut off another (all but the
    // 0.25 s one-step sound outlast the five loads).
    EXPECT_TRUE(AudiosMgr::RoleStartSource()->IsPlaying());
    EXPECT_TRUE(AudiosMgr::RoleTwoStepSource()->IsPlaying());
    EXPECT_TRUE(AudiosMgr::RoleDeadSource()->IsPlaying());
    EXPECT_TRUE(AudiosMgr::RolePickupSource()->IsPlaying());
    EXPECT_FALSE(AudiosMgr::BgmSource()->IsPlaying());
    EXPECT_FALSE(AudiosMgr::ClickSource()->IsPlaying());

    // The role manager's shared record plays the same way; a null one plays nothing.
    engine::LogCapture log;
    manager->PlayRoleSound(std::shared_ptr<RoleConfig>(), RoleSound::DeadSound);
    // An empty queue shows that the null role was turned away before a load was requested.
    EXPECT_EQ(ResourcesDatabase::ToLoadCount(), 0u);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "PlayRoleSound without a role: nothing plays"));
}

TEST_F(AudiosMgrTest, ARoleSoundRestartsTheHeldClipAtOnceThenTheRolesOwnClipTakesOver) {
    AudiosMgr* manager = AudiosMgr::Instance();
    manager->PlayRoleSound(Role(1, 1, 2, 3, 4, 5), RoleSound::OneStepSound);
    RunUntilLoaded();
    // Far enough in for the position to be clearly past zero, yet short of the clip's 0.25 s end,
    // so the restart below can be told from a clip that ended.
    RunFor(0.1);
    AudioSource* channel = AudiosMgr::RoleOneStepSource();
    ASSERT_GT(channel->Time(), 0.05);

    // Another role's one-step sound: the channel starts over at once with the clip it holds...
    manager->PlayRoleSound(Role(2, 9, 2, 3, 4, 5), RoleSound::OneStepSound);
    // No frame has run since the call, so the restart happens inside PlayRoleSound itself and does
    // not wait for the load.
    EXPECT_TRUE(channel->IsPlaying());
    EXPECT_DOUBLE_EQ(channel->Time(), 0.0);
    EXPECT_EQ(ClipOn(channel), "sounds/test/one_step.wav");
    // ...and the second role's clip replaces it when its load completes, at its own volume.
    RunUntilLoaded();
    EXPECT_EQ(ClipOn(channel), "sounds/test/hop2.wav");
    EXPECT_TRUE(channel->IsPlaying());
    // Record 9, hop2, has volume 0.65; the first role's 0.7 must not stay behind.
    EXPECT_FLOAT_EQ(channel->Volume(), 0.65f);
}

TEST_F(AudiosMgrTest, ASoundIdWithoutARecordPlaysNothingAndSaysSoOnce) {
    AudiosMgr* manager = AudiosMgr::Instance();
    manager->PlayRoleSound(Role(1, 1, 2, 3, 4, 5), RoleSound::OneStepSound);
    RunUntilLoaded();
    RunFor(0.5);  // the one-step clip has ended
    AudioSource* channel = AudiosMgr::RoleOneStepSource();
    ASSERT_FALSE(channel->IsPlaying());

    engine::LogCapture log;
    // Three calls with two different missing ids: the repeated 0 must not warn again, which gives
    // the two warnings counted below.
    for (int missingId : {0, 99, 0}) {
        manager->PlayRoleSound(Role(3, missingId, 2, 3, 4, 5), RoleSound::OneStepSound);
    }
    // A value that is none of the five sounds names no path either.
    manager->PlayRoleSound(Role(1, 1, 2, 3, 4, 5), static_cast<RoleSound>(7));
    // The check for a record has to come before the restart of the held clip. Otherwise a role
    // without a sound would replay the one left by the previous role.
    EXPECT_FALSE(channel->IsPlaying()) << "the held clip must not restart";
    EXPECT_FALSE(AudiosMgr::RoleStartSource()->IsPlaying());
    EXPECT_EQ(ResourcesDatabase::ToLoadCount(), 0u);
    // The count also covers the out-of-range sound value above: it adds no warning of its own.
    EXPECT_EQ(log.CountOf(engine::LogLevel::Warning), 2u) << "once per missing id";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "MusicConfig has no sound 99 for the OneStepSound of role 3: it "
                             "plays nothing"));
    // Further frames would let a wrongly queued load finish and show up as a changed clip.
    RunFor(0.2);
    EXPECT_EQ(ClipOn(channel), "sounds/test/one_step.wav");
}

TEST_F(AudiosMgrTest, AClipMissingFromThePackageOrNotASoundLeavesItsChannelQuiet) {
    AudiosMgr* manager = AudiosMgr::Instance();
    AudioSource* channel = AudiosMgr::RoleDeadSource();

    engine::LogCapture log;
    // Record 10 exists in the table but the bundle has no such file, so the lookup succeeds and
    // the load fails.
    manager->PlayRoleSound(Role(1, 1, 2, 10, 4, 5), RoleSound::DeadSound);
    RunUntilLoaded();
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "加载的资源失败 resource:sounds/test/missing.wav"));
    // This channel has not held a clip yet, so a failed load leaves it empty.
    EXPECT_EQ(ClipOn(channel), "<none>");
    EXPECT_FALSE(channel->IsPlaying());

    manager->PlayRoleSound(Role(1, 1, 2, 3, 4, 5), RoleSound::DeadSound);
    RunUntilLoaded();
    // The channel must hold a real clip first, or its removal by the text asset below could not be
    // seen.
    ASSERT_EQ(ClipOn(channel), "sounds/test/dead.wav");
    // A resource that is there but is not a sound takes the clip off the channel.
    manager->PlayRoleSound(Role(1, 1, 2, 11, 4, 5), RoleSound::DeadSound);
    RunUntilLoaded();
    EXPECT_EQ(ClipOn(channel), "<none>");
    EXPECT_FALSE(channel->IsPlaying());
    // The load of notes.txt itself succeeds, so the manager reports the wrong kind of asset, as a
    // warning and not as a load error.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "AudiosMgr: the resource sounds/test/notes.txt is not a sound clip; "
                             "its channel plays nothing"));
}

TEST_F(AudiosMgrTest, ButtonSoundsAreFoundByExactNameAmongButtonRecords) {
    AudiosMgr* manager = AudiosMgr::Instance();
    EXPECT_EQ(manager->FindSoundName("click"), "sounds/test/click.wav");
    EXPECT_EQ(manager->FindSoundName("close"), "sounds/test/close.wav");
    // The match is case-sensitive.
    EXPECT_EQ(manager->FindSoundName("Click"), "");
    // The name exists as record 1, but with type 3; button sounds are type 2.
    EXPECT_EQ(manager->FindSoundName("one_step"), "") << "a role sound is no button sound";

    manager->PlayBtnSound("close");
    RunUntilLoaded();
    EXPECT_EQ(ClipOn(AudiosMgr::ClickSource()), "sounds/test/close.wav");
    // Two records name close.wav: id 8 at 0.3 and id 12 at 0.2. The lower id decides.
    EXPECT_FLOAT_EQ(AudiosMgr::ClickSource()->Volume(), 0.3f);
    manager->PlayBtnSound("click");
    RunUntilLoaded();
    // Button sounds share one channel, so the later clip replaces the earlier one.
    EXPECT_EQ(ClipOn(AudiosMgr::ClickSource()), "sounds/test/click.wav");
    EXPECT_FLOAT_EQ(AudiosMgr::ClickSource()->Volume(), 0.4f);

    // A name without a record asks the resource layer for the empty path, which refuses it.
    engine::LogCapture log;
    manager->PlayBtnSound("Click");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "resource path is null"));
    RunUntilLoaded();
    // The refused request leaves the clip already on the channel in place.
    EXPECT_EQ(ClipOn(AudiosMgr::ClickSource()), "sounds/test/click.wav");
}

TEST_F(AudiosMgrTest, LookupsWalkTheIdsFromOneNotTheRowsOfTheFile) {
    AudiosMgr* manager = AudiosMgr::Instance();
    // Two records are of the music type, ids 6 and 12. Walking up from id 1 reaches 6 first,
    // although 12 is the first row of the file.
    EXPECT_EQ(manager->FindBgmName(BgmName::Bgm), "sounds/test/bgm.wav");
    // Despite its name, this takes a resource path and returns the volume of the record that names
    // it.
    EXPECT_FLOAT_EQ(manager->ByMusicNameGetId("sounds/test/bgm.wav"), 0.5f);
    // The first record naming a path gives its volume (close.wav is id 8 and id 12).
    EXPECT_FLOAT_EQ(manager->ByMusicNameGetId("sounds/test/close.wav"), 0.3f);
    // A path without a record gets full volume.
    EXPECT_FLOAT_EQ(manager->ByMusicNameGetId("sounds/test/none.wav"), 1.0f);

    // Without music records, and without a table at all, nothing is found and nothing plays.
    for (const std::optional<std::string>& table :
         {std::optional<std::string>("Id\tsz_Des\tType\tsz_MusicName\tVolume\r\n"
                                     "1\tclick\t2\tsounds/test/click.wav\t0.4\r\n"),
          std::optional<std::string>()}) {
        // Dropping the engine takes the old manager with it, so that Instance below builds one
        // that reads the new table. The remaining steps set the resource database up again for the
        // new engine.
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>();
        ResourcesDatabase::ResetQueues();
        ResourcesDatabase::InitInstance();
        // This must come before Instance. The first pass has a single button record and no music;
        // the second passes no text at all, so the table cannot be read.
        SetTable(table);
        engine::LogCapture log;
        AudiosMgr* fresh = AudiosMgr::Instance();
        EXPECT_EQ(fresh->FindBgmName(BgmName::Bgm), "");
        fresh->PlayBGM(BgmName::Bgm);
        // The role asks for start sound 5, which neither table has.
        fresh->PlayRoleSound(Role(1, 1, 2, 3, 4, 5), RoleSound::StartSound);
        RunUntilLoaded();
        // This error comes from the music request: an unfound name turns into the empty path,
        // which the resource layer refuses.
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "resource path is null"));
        EXPECT_FALSE(AudiosMgr::BgmSource()->IsPlaying());
        EXPECT_FALSE(AudiosMgr::RoleStartSource()->IsPlaying());
    }
}

TEST_F(AudiosMgrTest, MusicSwitchedOffAtStartUpLoopsSilentlyUntilTurnedOnAtFullVolume) {
    SetMgr settings;
    // Saved before Init, which picks the switch up, and before the manager exists, as when the
    // player left music off in an earlier run.
    engine::Store::Current().SetBool(settings._musicStr, false);
    settings.Init();
    AudiosMgr* manager = AudiosMgr::Instance();
    manager->PlayBGM(BgmName::Bgm);
    RunUntilLoaded();
    AudioSource* music = AudiosMgr::BgmSource();
    EXPECT_EQ(ClipOn(music), "sounds/test/bgm.wav");
    EXPECT_TRUE(music->IsPlaying());
    // Off means volume zero, not stopped: the clip still loads and plays. That is why turning the
    // switch on later needs no new load to be heard.
    EXPECT_FLOAT_EQ(music->Volume(), 0.0f);
    RunFor(2.5);  // past the 2 s clip: it loops
    EXPECT_TRUE(music->IsPlaying());

    // This call flips the switch and takes no value: here it turns the music on, and the same call
    // further down turns it off.
    settings.SetMusicState();
    EXPECT_TRUE(settings.GetMusicState());
    EXPECT_FLOAT_EQ(music->Volume(), 1.0f) << "the switch sets full volume, not the table's";
    settings.SetBGMusic(0.3f);
    EXPECT_FLOAT_EQ(music->Volume(), 0.3f);
    // The next load of the music sets the table volume again.
    manager->PlayBGM(BgmName::Bgm);
    RunUntilLoaded();
    // Record 6 has volume 0.5, which replaces the 0.3 set by hand.
    EXPECT_FLOAT_EQ(music->Volume(), 0.5f);

    settings.SetMusicState();
    EXPECT_FLOAT_EQ(music->Volume(), 0.0f);
    settings.SetBGMusic(0.3f);
    EXPECT_FLOAT_EQ(music->Volume(), 0.0f) << "the shop's 0.3 must not wake switched-off music";
    EXPECT_TRUE(music->IsPlaying());
}

TEST_F(AudiosMgrTest, SoundSwitchOffStillLoadsAndStartsEverySoundAtVolumeZero) {
    SetMgr settings;
    // As with the music, the saved switch has to be in place before Init.
    engine::Store::Current().SetBool(settings._soundStr, false);
    settings.Init();
    AudiosMgr* manager = AudiosMgr::Instance();
    manager->PlayBGM(BgmName::Bgm);
    manager->PlayBtnSound("click");
    for (const RoleChannel& c : kRole1Channels) {
        manager->PlayRoleSound(Role(1, 1, 2, 3, 4, 5), c.sound);
    }
    RunUntilLoaded();
    for (const RoleChannel& c : kRole1Channels) {
        SCOPED_TRACE(RoleSoundName(c.sound));
        EXPECT_EQ(ClipOn(c.channel()), c.clip);
        // With the sound switch off, the table volume is not applied when the load completes; the
        // clip is in place all the same.
        EXPECT_FLOAT_EQ(c.channel()->Volume(), 0.0f);
    }
    EXPECT_FLOAT_EQ(AudiosMgr::ClickSource()->Volume(), 0.0f);
    // Start is a good one to check, as its 1.25 s clip is the longest of the five and is still
    // running after the loads.
    EXPECT_TRUE(AudiosMgr::RoleStartSource()->IsPlaying());
    EXPECT_FLOAT_EQ(AudiosMgr::BgmSource()->Volume(), 0.5f) << "the music has its own switch";

    // Turning sound on sets full volume on all six effect channels at once, and off silences
    // them again; the music keeps its volume either way.
    settings.SetSoundState();
    for (std::size_t i = 1; i < AllChannels().size(); ++i) {
        // Full volume, not the table's: the click channel goes to 1.0 although its record says
        // 0.4. Index 0 is skipped because it is the music.
        EXPECT_FLOAT_EQ(AllChannels()[i]->Volume(), 1.0f) << "channel " << i;
    }
    // Called on the manager directly, this sets the channels without going through the settings
    // object.
    manager->SetSoundVoice(0.0f);
    for (std::size_t i = 1; i < AllChannels().size(); ++i) {
        EXPECT_FLOAT_EQ(AllChannels()[i]->Volume(), 0.0f) << "channel " << i;
    }
    EXPECT_FLOAT_EQ(AudiosMgr::BgmSource()->Volume(), 0.5f);
}

TEST_F(AudiosMgrTest, TheSwitchInForceWhenALoadCompletesDecidesItsVolume) {
    // Init is not called here. Sound starts out on, so the single SetSoundState call below turns
    // it off.
    SetMgr settings;
    AudiosMgr* manager = AudiosMgr::Instance();
    manager->PlayRoleSound(Role(1, 1, 2, 3, 4, 5), RoleSound::PickUpSound);
    settings.SetSoundState();  // off while the clip is still loading
    RunUntilLoaded();
    EXPECT_EQ(ClipOn(AudiosMgr::RolePickupSource()), "sounds/test/pickup.wav");
    // Had the volume been fixed when the sound was requested, it would be the table's 0.6.
    EXPECT_FLOAT_EQ(AudiosMgr::RolePickupSource()->Volume(), 0.0f);
}

TEST_F(AudiosMgrTest, PausingAndStoppingChannels) {
    AudiosMgr* manager = AudiosMgr::Instance();
    manager->PlayBGM(BgmName::Bgm);
    RunUntilLoaded();
    AudioSource* music = AudiosMgr::BgmSource();
    // False pauses and true resumes; the position is kept in between.
    manager->ChangeBGMStatus(false);
    EXPECT_TRUE(music->IsPaused());
    RunFor(0.25);
    const double pausedAt = music->Time();
    RunFor(0.25);
    // Exact equality is intended: a paused channel must not advance at all over the quarter
    // second.
    EXPECT_DOUBLE_EQ(music->Time(), pausedAt);
    manager->ChangeBGMStatus(true);
    EXPECT_TRUE(music->IsPlaying());

    // The same on and off for a channel the caller passes in. A null channel is logged as an error
    // and otherwise ignored.
    manager->ChangeSoundStatus(false, music);
    EXPECT_FALSE(music->IsPlaying());
    manager->ChangeSoundStatus(true, music);
    EXPECT_TRUE(music->IsPlaying());
    engine::LogCapture log;
    manager->ChangeSoundStatus(true, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ChangeSoundStatus without a channel"));
}

TEST_F(AudiosMgrTest, ALoadCompletingAfterTheManagerIsGoneChangesNothing) {
    AudiosMgr* manager = AudiosMgr::Instance();
    manager->PlayBGM(BgmName::Bgm);
    // Destroyed before a frame has run, while the music is still being loaded.
    manager->GetNode().Destroy();
    RunUntilLoaded();  // the load completes into handles that read null
    AudiosMgr* fresh = AudiosMgr::Instance();
    EXPECT_NE(fresh, nullptr);
    // BgmSource now gives the new manager's channel. It must be empty: the late clip belonged to
    // the old manager and must not land on its successor.
    EXPECT_EQ(ClipOn(AudiosMgr::BgmSource()), "<none>");
    EXPECT_FALSE(AudiosMgr::BgmSource()->IsPlaying());
}

}  // namespace
}  // namespace audio_testing
