/*
 * Playback state here is a small state machine driven by unscaled time, with a mixer channel as an
 * optional extra: a source that has no channel still plays, pauses and ends on schedule, only
 * unheard. Play stores the start time and asks for a channel, Pause and Hold fold the time played
 * into elapsed_, and ContinuePlayback sets a new anchor. Update turns a finished one-shot into a
 * stopped source. LiveSources is the list through which Audio reaches sources to hold, release or
 * detach them. A source that is not Stopped has a clip, which Time relies on.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio.h"
#include "engine/internal/audio_mixer.h"
#include "engine/log.h"
#include "engine/time.h"

namespace engine {

namespace mixer = audio_internal;

AudioSource::AudioSource(const AudioSource& other)
    : Cloneable<AudioSource>(other),
      clip_(other.clip_),
      loop_(other.loop_),
      volume_(other.volume_),
      playOnCreation_(other.playOnCreation_) {}

AudioSource::~AudioSource() {
    ReleaseChannel();
    std::erase_if(mixer::LiveSources(),
                  [this](const Ref<AudioSource>& ref) { return ref.Id() == Id(); });
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) {
        return;
    }
    // Stopping comes before the swap, so the elapsed time of the old clip is never measured
    // against the new one's length, and a null clip is only stored on a stopped source.
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    // Tested apart because std::clamp passes NaN through: its comparisons are all false.
    if (std::isnan(volume)) {
        log::Warning("AudioSource: volume is not a number; 0 is used");
        volume = 0;
    }
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (HasChannel()) {
        mixer::SetChannelVolume(channel_, volume_);
    }
}

void AudioSource::Play() {
    if (!IsLive()) {
        log::Warning(
            Format("AudioSource: Play of '{0}' ignored: the source is not live (disabled, "
                   "or its node is inactive or outside the scene)",
                   clip_ ? clip_->Name() : std::string("no clip")));
        return;
    }
    ReleaseChannel();
    playingLoop_ = loop_;
    elapsed_ = 0;
    anchor_ = time::UnscaledNow();
    heldByPauseAll_ = false;
    if (!clip_) {
        state_ = State::Stopped;
        return;
    }
    if (Audio::AllPaused()) {
        // Minimised: it starts with the others when the window comes back.
        state_ = State::Paused;
        heldByPauseAll_ = true;
        return;
    }
    state_ = State::Playing;
    StartSound();
}

void AudioSource::Stop() {
    ReleaseChannel();
    state_ = State::Stopped;
    elapsed_ = 0;
    heldByPauseAll_ = false;
}

void AudioSource::Pause() {
    StopIfEnded();
    if (state_ == State::Playing) {
        // Elapsed reads state_, so the sum must be taken while it is still Playing; once Paused,
        // it would return the old elapsed_.
        elapsed_ = Elapsed();
        state_ = State::Paused;
        if (HasChannel()) {
            mixer::PauseChannel(channel_);
        }
    }
    // Paused by hand while held: ResumeAll leaves it paused.
    heldByPauseAll_ = false;
}

void AudioSource::Resume() {
    StopIfEnded();
    if (state_ != State::Paused) {
        return;
    }
    if (Audio::AllPaused()) {
        heldByPauseAll_ = true;
        return;
    }
    ContinuePlayback();
}

bool AudioSource::IsPlaying() const {
    return state_ == State::Playing && !Ended();
}

bool AudioSource::IsPaused() const {
    return state_ == State::Paused && !Ended();
}

double AudioSource::Time() const {
    if (state_ == State::Stopped || Ended()) {
        return 0;
    }
    const double t = Elapsed();
    // With a looping 3 s clip and 7.5 s elapsed, this gives 1.5.
    return playingLoop_ ? std::fmod(t, clip_->Length()) : t;
}

void AudioSource::OnEnable() {
    auto& live = mixer::LiveSources();
    // Keeps one entry per source. It is added before Play, so a source started during a hold is
    // already in the list that ResumeAll walks.
    if (std::none_of(live.begin(), live.end(),
                     [this](const Ref<AudioSource>& ref) { return ref.Id() == Id(); })) {
        live.emplace_back(this);
    }
    if (playOnCreation_) {
        Play();
    }
}

void AudioSource::Update() {
    StopIfEnded();
}

void AudioSource::OnDisable() {
    Stop();
    std::erase_if(mixer::LiveSources(),
                  [this](const Ref<AudioSource>& ref) { return ref.Id() == Id(); });
}

double AudioSource::Elapsed() const {
    switch (state_) {
        case State::Playing:
            // With 1.5 s played earlier, an anchor of 10 and the clock at 12, this gives 3.5.
            return elapsed_ + (time::UnscaledNow() - anchor_);
        case State::Paused:
            return elapsed_;
        case State::Stopped:
            break;
    }
    return 0;
}

bool AudioSource::Ended() const {
    return state_ != State::Stopped && !playingLoop_ && clip_ && Elapsed() >= clip_->Length();
}

void AudioSource::StopIfEnded() {
    if (Ended()) {
        Stop();
    }
}

bool AudioSource::HasChannel() const {
    // A channel number only means something in the mixer session it was acquired in; after a
    // reopen the same number may belong to another source.
    return channel_ >= 0 && channelSession_ == mixer::Session();
}

void AudioSource::StartSound() {
    if (!clip_->samples_) {
        return;  // checked but not decoded, or decoded by an earlier mixer: silent
    }
    channel_ = mixer::AcquireChannel();
    channelSession_ = mixer::Session();
    // Without a channel the source stays Playing and silent.
    if (channel_ >= 0) {
        mixer::PlayChannel(channel_, *clip_->samples_, playingLoop_, volume_);
    }
}

void AudioSource::ContinuePlayback() {
    state_ = State::Playing;
    anchor_ = time::UnscaledNow();
    heldByPauseAll_ = false;
    if (HasChannel()) {
        mixer::ResumeChannel(channel_);
    } else if (elapsed_ == 0) {
        StartSound();  // started while held, so never sounded yet
    }
}

void AudioSource::ReleaseChannel() {
    // Leaves state_ and the clock alone, so Audio::Close can detach a source without stopping it.
    if (channel_ >= 0) {
        mixer::ReleaseChannel(channel_, channelSession_);
        channel_ = -1;
    }
}

void AudioSource::Hold() {
    StopIfEnded();
    // Sources already paused are passed over with their flag unset, which is how Release tells
    // them from held ones.
    if (state_ == State::Playing) {
        elapsed_ = Elapsed();
        state_ = State::Paused;
        heldByPauseAll_ = true;
        if (HasChannel()) {
            mixer::PauseChannel(channel_);
        }
    }
}

void AudioSource::Release() {
    StopIfEnded();
    if (state_ == State::Paused && heldByPauseAll_) {
        ContinuePlayback();
    }
}

}  // namespace engine
