// AudiosMgr: everything the game plays. The background music, the button sounds and the five
// sounds of a role, each kind on an audio channel of its own, so a new sound cuts off only the
// previous sound of its kind. Seven channels, in order: music (looping), buttons, and the
// role's one-step, two-step, fail, coin pick-up and start sounds; all but the music channel
// are the sound-effect channels.
//
// Sounds are resources loaded by path each time they play (the resource database keeps what
// it loaded); the table "MusicConfig" maps sound ids and names to paths and volumes. Lookups
// walk the ids 1, 2, ... up to the record count, so that table's ids run from 1 to its count
// (the packer refuses one that does not). A clip starts at its table volume, or silent when
// the music switch (for the music) or the sound switch (for the rest) is off; switching music
// or sound later sets 1 or 0 on the channels at once, until the next load on each. The switches
// belong to the settings (SetMgr), which tell this manager of them (SetHeard).
//
// Every button gives a sound: from its creation the manager hears every button click (the
// engine's click observer), and a click whose own handlers asked for no sound gets the common
// "click". So a button that plays its own ("close", a role's start sound) is heard once, and
// buttons heard otherwise (the step buttons: the role's step sound when the step is taken) are
// marked with SoundsOnItsOwn.
//
// What is played is tallied by clip name (PlayedSounds, the run report's "sounds"): each cue
// once, when its loaded clip starts on its channel, on a device or on the silent mixer alike, at
// whatever volume the switches give it.
//
// One component on a node named "AudiosMgr" that survives scene changes, made on the first
// Instance() call. Limits: main thread only; loads finish on later frames in the resource
// database's order, and of two loads on one channel the one finishing last is heard.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_t.h"
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui_controls.h"
#include "game/collection/music_config.h"
#include "game/collection/role_sound.h"

struct RoleConfig;

// The background music to play. There is one tune: the first record of type 1.
enum class BgmName { Bgm = 0 };

// Names of sound kinds of the game's design that no code plays.
enum class SoundName {
    Click = 0,
    Success = 1,
    Failed = 2,
    Levelup = 3,
    Merge1 = 4,
    Merge2 = 5,
    Merge3 = 6,
    Merge4 = 7,
    Merge5 = 8,
};

class AudiosMgr final : public engine::Component {
public:
    static constexpr std::string_view NodeName = "AudiosMgr";
    static constexpr std::string_view TableName = "MusicConfig";
    // MusicConfig.Type values.
    static constexpr int BgmType = 1;
    static constexpr int ButtonType = 2;
    // The sound of a button whose handlers play none of their own.
    static constexpr const char* CommonClickName = "click";

    // The one manager, made with its node and channels on first use.
    static AudiosMgr* Instance();

    std::string TypeName() const override { return "AudiosMgr"; }
    // Loads the "MusicConfig" table.
    void Awake() override;

    // The music: the first record, walking ids 1 ... count, of type 1 (the argument does not
    // choose among tunes).
    void PlayBGM(BgmName bgmName);
    // A button sound by its table name ("click", "close") on the button channel.
    void PlayBtnSound(const std::string& name);
    // One of a role's sounds on that sound's channel: the channel restarts the clip it holds at
    // once, and the clip the role's record names replaces it when its load completes. A sound id
    // without a record plays nothing.
    void PlayRoleSound(const RoleConfig& roleConfig, RoleSound roleSound);
    // The same for a record held by the role manager; a null role is logged and plays nothing.
    void PlayRoleSound(const std::shared_ptr<RoleConfig>& roleConfig, RoleSound roleSound);

    // The music and sound switches, as the settings (SetMgr, their one owner) tell them: at
    // start-up and at every flip. A clip that finishes loading starts silent while its switch
    // is off. Both are on until told otherwise.
    static void SetHeard(bool music, bool sound);

    void SetBGMVoice(float vol);
    // All six sound-effect channels.
    void SetSoundVoice(float vol);
    // true resumes the paused music, false pauses it.
    void ChangeBGMStatus(bool bo);
    // true plays the channel, false stops it.
    void ChangeSoundStatus(bool bo, engine::AudioSource* audioSource);

    // Loads the clip at `path` and, on a later frame, puts it on the channel (none when the
    // resource is not a clip), plays it from the start and sets the table volume, or 0 while the
    // music switch (LoadBGM) or the sound switch (LoadSound) is off.
    void LoadBGM(const std::string& path, engine::AudioSource* audioSource);
    void LoadSound(const std::string& path, engine::AudioSource* audioSource);

    // Table lookups, walking ids 1 ... count: "" (or a volume of 1) when nothing matches.
    std::string FindBgmName(BgmName bgmName) const;
    std::string FindSoundName(const std::string& soundName) const;  // type 2, exact name
    float ByMusicNameGetId(const std::string& path) const;          // the volume of a path

    // Play "click" when a press begins over a UI control this frame: the mouse's primary
    // button (standalone), or the first touch beginning or moving (touch devices).
    void IsOverUi_Standalone();
    void IsOverUi_Android();

    // The channels, null before Instance() made them (or after the node was destroyed).
    static engine::AudioSource* BgmSource() { return Channels()._bgmSource.Get(); }
    static engine::AudioSource* ClickSource() { return Channels()._clickSource.Get(); }
    static engine::AudioSource* RoleOneStepSource() { return Channels()._roleOneStepSource.Get(); }
    static engine::AudioSource* RoleTwoStepSource() { return Channels()._roleTwoStepSource.Get(); }
    static engine::AudioSource* RoleDeadSource() { return Channels()._roleDeadSource.Get(); }
    static engine::AudioSource* RolePickupSource() { return Channels()._rolePickupSource.Get(); }
    static engine::AudioSource* RoleStartSource() { return Channels()._roleStartSource.Get(); }

    // Clip names played so far in this service home, with counts.
    static const std::map<std::string, int>& PlayedSounds() { return Channels().played; }
    // A button whose press is heard another way: its clicks get no common click.
    static void SoundsOnItsOwn(const engine::Button& button);

    // The loaded "MusicConfig" table (null when it failed to load).
    const std::shared_ptr<TableT<MusicConfig>>& MusicTable() const { return _musicConfig; }

private:
    enum class Switch { Music, Sound };

    void LoadOnChannel(const std::string& path, engine::AudioSource* audioSource, Switch heard);
    bool SwitchOn(Switch heard) const;
    // The record with this id, or null.
    std::shared_ptr<MusicConfig> Record(int id) const;
    int RecordCount() const;
    engine::AudioSource* ChannelOf(RoleSound roleSound) const;

    std::shared_ptr<TableT<MusicConfig>> _musicConfig;
    // Sound ids already reported missing, so a step sound does not log at every step.
    std::set<int> _reportedMissingIds;
    engine::Vec2 _lastTouchPosition{};

    // The one manager and its seven channels, kept in the current service home.
    struct ChannelSet {
        engine::Ref<AudiosMgr> _instance;
        engine::Ref<engine::AudioSource> _bgmSource;
        engine::Ref<engine::AudioSource> _clickSource;
        engine::Ref<engine::AudioSource> _roleOneStepSource;
        engine::Ref<engine::AudioSource> _roleTwoStepSource;
        engine::Ref<engine::AudioSource> _roleDeadSource;
        engine::Ref<engine::AudioSource> _rolePickupSource;
        engine::Ref<engine::AudioSource> _roleStartSource;
        // What the settings let be heard, as they last told it.
        bool musicHeard = true;
        bool soundHeard = true;
        // Clip names started, with counts; loads asked for so far (a click's own sound shows
        // as a rise during its handlers; the counts at the clicks still running, innermost
        // last); the buttons heard another way.
        std::map<std::string, int> played;
        long long loadsAsked = 0;
        std::vector<long long> loadsAtClick;
        std::vector<engine::Ref<engine::Button>> ownSoundButtons;
    };
    static ChannelSet& Channels();
    static void HearButtonClicks();
};
