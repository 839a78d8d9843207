/*
 * Flips, stores and applies the player's switches. Each query reads the store with a default of
 * on, and each flip writes the opposite of that reading. For music and sound the audio manager is
 * then told both states, before the volume of the affected channels changes.
 */
#include "game/collection/set_mgr.h"

#include "engine/device.h"
#include "engine/store.h"
#include "game/collection/audios_mgr.h"

namespace {

// A switch reads as on until the player first turns it off.
constexpr bool kSwitchDefault = true;
constexpr float kFullVolume = 1.0f;
constexpr float kSilent = 0.0f;

}  // namespace

void SetMgr::Init() {
    TellAudio();
}

void SetMgr::TellAudio() const {
    AudiosMgr::SetHeard(GetMusicState(), GetSoundState());
}

bool SetMgr::GetMusicState() const {
    return engine::Store::Current().GetBool(_musicStr, kSwitchDefault);
}

bool SetMgr::GetSoundState() const {
    return engine::Store::Current().GetBool(_soundStr, kSwitchDefault);
}

bool SetMgr::GetShakeState() const {
    return engine::Store::Current().GetBool(_shakeStr, kSwitchDefault);
}

void SetMgr::SetMusicState() {
    const bool on = !GetMusicState();
    engine::Store::Current().SetBool(_musicStr, on);
    TellAudio();
    AudiosMgr::Instance()->SetBGMVoice(on ? kFullVolume : kSilent);
}

void SetMgr::SetSoundState() {
    const bool on = !GetSoundState();
    engine::Store::Current().SetBool(_soundStr, on);
    TellAudio();
    AudiosMgr::Instance()->SetSoundVoice(on ? kFullVolume : kSilent);
}

void SetMgr::SetShakeState() {
    engine::Store::Current().SetBool(_shakeStr, !GetShakeState());
}

// With music off the result is 0 whatever the value, so a caller can change the volume without
// turning music back on.
void SetMgr::SetBGMusic(float value) {
    AudiosMgr::Instance()->SetBGMVoice(GetMusicState() ? value : kSilent);
}

void SetMgr::Shake() {
    if (GetShakeState()) {
        engine::device::Vibrate();
    }
}
