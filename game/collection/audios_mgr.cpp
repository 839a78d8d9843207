/*
 * Plays music, button sounds and role sounds by turning a name or id into a resource path through
 * the "MusicConfig" table, then loading that path onto a channel. PlayBGM, PlayBtnSound and
 * PlayRoleSound all end in LoadOnChannel, whose callback sets the clip, starts it and picks the
 * volume from the switches and the table. Instance, the click observer and the setters share one
 * ChannelSet in the current service home, which holds the manager, its channels, the switches and
 * the load counter. Instance must have run before a channel can be played, since it creates them.
 */
#include "game/collection/audios_mgr.h"

#include <utility>

#include "data/table_database.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/services.h"
#include "engine/ui_events.h"
#include "game/collection/role_config.h"
#include "resources/asset.h"
#include "resources/resources_database.h"

namespace {

// The button sound played by a press over the UI.
constexpr const char* kClickSoundName = AudiosMgr::CommonClickName;

// The node owns the source; callers keep only a handle to it. Play on creation is turned off
// because a new channel has no clip until its first load completes.
engine::AudioSource* AddChannel(engine::Node& node, bool loop) {
    auto* source = node.AddComponent<engine::AudioSource>();
    source->SetPlayOnCreation(false);
    source->SetLoop(loop);
    return source;
}

}  // namespace

// The state hangs on the current service home rather than on a static variable, so it is looked up
// at each use and never cached across calls.
AudiosMgr::ChannelSet& AudiosMgr::Channels() {
    return engine::Services::Current().Get<ChannelSet>();
}

AudiosMgr* AudiosMgr::Instance() {
    ChannelSet& set = Channels();
    // A manager already asked to be destroyed counts as gone, so a call during teardown builds a
    // new node. The new handles then overwrite the old ones in the set, while the switches,
    // tallies and marked buttons in it carry over.
    if (AudiosMgr* existing = set._instance.Get(); existing && !existing->DestroyRequested()) {
        return existing;
    }
    engine::Node* node = engine::Node::Create(std::string(NodeName));
    node->SetKeepOnSceneChange(true);
    set._bgmSource = AddChannel(*node, true);
    set._clickSource = AddChannel(*node, false);
    set._roleOneStepSource = AddChannel(*node, false);
    set._roleTwoStepSource = AddChannel(*node, false);
    set._roleDeadSource = AddChannel(*node, false);
    set._rolePickupSource = AddChannel(*node, false);
    set._roleStartSource = AddChannel(*node, false);
    auto* manager = node->AddComponent<AudiosMgr>();
    set._instance = manager;
    HearButtonClicks();
    return manager;
}

// Decides whether a click was silent by comparing loadsAsked before and after its handlers. Say
// the count is 7 at the click: a handler that plays "close" raises it to 8, so nothing is added;
// if it is still 7, the common click plays. The lambdas capture nothing and look the set up
// afresh, so they hold no pointer to a manager that may be replaced.
void AudiosMgr::HearButtonClicks() {
    engine::Button::ClickObserver observer;
    observer.before = [](engine::Button&) {
        ChannelSet& set = Channels();
        // A stack, not a single value, because one button's handlers may click another button. The
        // inner click's own load, common click included, also raises the count for the outer one,
        // so the outer click then adds no sound.
        set.loadsAtClick.push_back(set.loadsAsked);
    };
    observer.after = [](engine::Button* button) {
        ChannelSet& set = Channels();
        // With no matching count from the before step there is nothing to compare, and popping an
        // empty vector would be undefined.
        if (set.loadsAtClick.empty()) {
            return;
        }
        const long long before = set.loadsAtClick.back();
        set.loadsAtClick.pop_back();
        if (set.loadsAsked != before) {
            return;  // the button played its own sound
        }
        // Dropping dead handles first keeps the list short and keeps a null button from matching
        // an entry whose button is gone.
        std::erase_if(set.ownSoundButtons, [](const auto& ref) { return !ref; });
        for (const engine::Ref<engine::Button>& own : set.ownSoundButtons) {
            if (own.Get() == button) {
                return;
            }
        }
        AudiosMgr::Instance()->PlayBtnSound(CommonClickName);
    };
    engine::Button::SetClickObserver(std::move(observer));
}

// Marking the same button twice leaves one entry. The const_cast serves only to build the handle;
// the button is not changed here.
void AudiosMgr::SoundsOnItsOwn(const engine::Button& button) {
    ChannelSet& set = Channels();
    for (const engine::Ref<engine::Button>& own : set.ownSoundButtons) {
        if (own.Get() == &button) {
            return;
        }
    }
    set.ownSoundButtons.emplace_back(const_cast<engine::Button*>(&button));
}

void AudiosMgr::Awake() {
    _musicConfig = TableDatabase::Load<MusicConfig>(std::string(TableName));
}

void AudiosMgr::PlayBGM(BgmName bgmName) {
    LoadBGM(FindBgmName(bgmName), Channels()._bgmSource.Get());
}

void AudiosMgr::PlayBtnSound(const std::string& name) {
    LoadSound(FindSoundName(name), Channels()._clickSource.Get());
}

// Goes from the role and the kind of sound to a sound id, then to the table record, then to the
// channel of that kind. The id and the record are checked before the channel is touched, so a
// missing sound does not cut off what the channel is playing.
void AudiosMgr::PlayRoleSound(const RoleConfig& roleConfig, RoleSound roleSound) {
    const std::optional<std::int32_t> id = RoleSoundId(roleConfig, roleSound);
    if (!id) {
        return;  // not one of a role's sounds: there is no path to play
    }
    const std::shared_ptr<MusicConfig> record = Record(*id);
    if (!record || record->MusicName.empty()) {
        // insert().second is true only the first time an id is seen. The set is keyed by sound id
        // alone, so a second role with the same missing id logs nothing more.
        if (_reportedMissingIds.insert(*id).second) {
            engine::log::Warning(engine::Format(
                "MusicConfig has no sound {0} for the {1} of role {2}: it plays nothing", *id,
                RoleSoundName(roleSound), roleConfig.Id));
        }
        return;
    }
    engine::AudioSource* channel = ChannelOf(roleSound);
    if (!channel) {
        engine::log::Error("PlayRoleSound: the role sound channels are gone");
        return;
    }
    // The clip the channel already holds starts at once, so a step is heard without waiting
    // for the load; the loaded clip then takes over.
    channel->Stop();
    channel->Play();
    LoadSound(record->MusicName, channel);
}

void AudiosMgr::PlayRoleSound(const std::shared_ptr<RoleConfig>& roleConfig, RoleSound roleSound) {
    if (!roleConfig) {
        engine::log::Error("PlayRoleSound without a role: nothing plays");
        return;
    }
    PlayRoleSound(*roleConfig, roleSound);
}

// Only records the switches; channels already playing keep their volume until SetBGMVoice or
// SetSoundVoice changes it. A load still under way is affected, because it reads the switch when
// it completes.
void AudiosMgr::SetHeard(bool music, bool sound) {
    ChannelSet& set = Channels();
    set.musicHeard = music;
    set.soundHeard = sound;
}

void AudiosMgr::SetBGMVoice(float vol) {
    if (engine::AudioSource* music = Channels()._bgmSource.Get()) {
        music->SetVolume(vol);
    }
}

// The channels are listed by hand, so a new sound-effect channel must be added here too, or it
// would ignore this volume. Channels whose source is gone are skipped.
void AudiosMgr::SetSoundVoice(float vol) {
    const ChannelSet& set = Channels();
    for (const auto* channel :
         {&set._clickSource, &set._roleDeadSource, &set._roleOneStepSource, &set._rolePickupSource,
          &set._roleTwoStepSource, &set._roleStartSource}) {
        if (engine::AudioSource* source = channel->Get()) {
            source->SetVolume(vol);
        }
    }
}

void AudiosMgr::ChangeBGMStatus(bool bo) {
    engine::AudioSource* music = Channels()._bgmSource.Get();
    if (!music) {
        return;
    }
    if (bo) {
        music->Resume();
    } else {
        music->Pause();
    }
}

// Acts on whatever clip the given channel holds; it neither loads a clip nor consults the
// switches.
void AudiosMgr::ChangeSoundStatus(bool bo, engine::AudioSource* audioSource) {
    if (!audioSource) {
        engine::log::Error("ChangeSoundStatus without a channel");
        return;
    }
    if (bo) {
        audioSource->Play();
    } else {
        audioSource->Stop();
    }
}

void AudiosMgr::LoadBGM(const std::string& path, engine::AudioSource* audioSource) {
    LoadOnChannel(path, audioSource, Switch::Music);
}

void AudiosMgr::LoadSound(const std::string& path, engine::AudioSource* audioSource) {
    LoadOnChannel(path, audioSource, Switch::Sound);
}

// The request is counted here, when it is made, and not when the clip arrives. The click observer
// depends on this: it compares the counts right after the handlers, while the load may finish
// frames later. A call without a channel is not counted, so such a click still gets the common
// sound.
void AudiosMgr::LoadOnChannel(const std::string& path, engine::AudioSource* audioSource,
                              Switch heard) {
    if (!audioSource) {
        engine::log::Error("AudiosMgr: no channel to play " + path + " on");
        return;
    }
    // The channel and the manager may be gone by the time the load completes (a torn-down
    // scene): the callback holds handles and does nothing then.
    ++Channels().loadsAsked;
    engine::Ref<engine::AudioSource> channel(audioSource);
    engine::Ref<AudiosMgr> self(this);
    // The path is captured by value because callers such as PlayBGM pass a temporary string that
    // no longer exists when a later callback runs.
    ResourcesDatabase::Load(path, [channel, self, heard, path](const Asset& asset) {
        engine::AudioSource* source = channel.Get();
        AudiosMgr* manager = self.Get();
        if (!source || !manager) {
            return;
        }
        std::shared_ptr<engine::AudioClip> clip = asset.AsAudioClip();
        if (!clip) {
            engine::log::Warning("AudiosMgr: the resource " + path +
                                 " is not a sound clip; its channel plays nothing");
        }
        // The name must be read before the clip is moved into the channel below, since the move
        // leaves this pointer null.
        if (clip) {
            ++Channels().played[clip->Name()];
        }
        source->SetClip(std::move(clip));
        source->Play();
        // The switch is read at completion, so a flip made during the load is respected. A record
        // with volume 0.6 gives 0.6 with the switch on and 0 with it off; a path that no record
        // names gives 1.
        source->SetVolume(manager->SwitchOn(heard) ? manager->ByMusicNameGetId(path) : 0.0f);
    });
}

bool AudiosMgr::SwitchOn(Switch heard) const {
    const ChannelSet& set = Channels();
    return heard == Switch::Music ? set.musicHeard : set.soundHeard;
}

std::shared_ptr<MusicConfig> AudiosMgr::Record(int id) const {
    return _musicConfig ? _musicConfig->GetSection(TableKey(id)) : nullptr;
}

// Zero without a table, so the lookup loops below do not run and return their defaults.
int AudiosMgr::RecordCount() const {
    return _musicConfig ? _musicConfig->count() : 0;
}

// Ids without a record are skipped, and the lowest matching id wins. With a count of 3, only ids
// 1, 2 and 3 are tried.
std::string AudiosMgr::FindBgmName(BgmName bgmName) const {
    for (int id = 1; id <= RecordCount(); ++id) {
        if (const auto record = Record(id); record && record->Type == BgmType) {
            return record->MusicName;
        }
    }
    return {};
}

// Matches the record's Des and returns its MusicName, which is the path to load. Both the type and
// the text must match, so a record of type 1 with the same Des is passed over.
std::string AudiosMgr::FindSoundName(const std::string& soundName) const {
    for (int id = 1; id <= RecordCount(); ++id) {
        if (const auto record = Record(id);
            record && record->Type == ButtonType && record->Des == soundName) {
            return record->MusicName;
        }
    }
    return {};
}

// Searches by path across records of every type. If two records share a path, the lower id decides
// the volume for both.
float AudiosMgr::ByMusicNameGetId(const std::string& path) const {
    for (int id = 1; id <= RecordCount(); ++id) {
        if (const auto record = Record(id); record && record->MusicName == path) {
            return record->Volume;
        }
    }
    return 1.0f;
}

// The result is null when the channel's source is gone, which PlayRoleSound checks. A value
// outside the enumerators falls through to the start channel.
engine::AudioSource* AudiosMgr::ChannelOf(RoleSound roleSound) const {
    switch (roleSound) {
        case RoleSound::StartSound:
            return Channels()._roleStartSource.Get();
        case RoleSound::OneStepSound:
            return Channels()._roleOneStepSource.Get();
        case RoleSound::TwoStepSound:
            return Channels()._roleTwoStepSource.Get();
        case RoleSound::DeadSound:
            return Channels()._roleDeadSource.Get();
        case RoleSound::PickUpSound:
            return Channels()._rolePickupSource.Get();
    }
    return Channels()._roleStartSource.Get();
}

void AudiosMgr::IsOverUi_Standalone() {
    if (engine::input::PointerPressed() && engine::ui::IsPointerOverUI()) {
        PlayBtnSound(kClickSoundName);
    }
}

// Compares with the position at the previous call, so it is updated on every call, before any
// test. A finger held still at (10, 10) plays nothing; one that has moved to (12, 10) by the next
// call counts as moved.
void AudiosMgr::IsOverUi_Android() {
    const engine::Vec2 position = engine::input::PointerPosition();
    const bool moved = engine::input::PointerHeld() && !(position == _lastTouchPosition);
    _lastTouchPosition = position;
    if ((engine::input::PointerPressed() || moved) && engine::ui::IsPointerOverUI()) {
        PlayBtnSound(kClickSoundName);
    }
}
