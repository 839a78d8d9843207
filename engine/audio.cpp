#include "engine/audio.h"

#include "engine/internal/audio_mixer.h"
#include "engine/log.h"

namespace engine {

namespace mixer = audio_internal;

void Audio::Open(const AudioOptions& options) {
    if (mixer::Mode() != AudioMode::Closed) {
        log::Warning("Audio: Open while the audio is open is ignored");
        return;
    }
    const mixer::OpenResult result = mixer::OpenMixer(options);
    log::Write(result.level, result.message);
}

void Audio::Close() {
    // Sources give their channels back first, so none refers to the closing mixer.
    for (const Ref<AudioSource>& ref : mixer::LiveSources()) {
        if (AudioSource* source = ref.Get()) {
            source->ReleaseChannel();
        }
    }
    mixer::CloseMixer();
}

AudioMode Audio::Mode() {
    return mixer::Mode();
}

void Audio::PauseAll() {
    if (mixer::AllPausedFlag()) {
        return;
    }
    mixer::AllPausedFlag() = true;
    for (const Ref<AudioSource>& ref : mixer::LiveSources()) {
        if (AudioSource* source = ref.Get()) {
            source->Hold();
        }
    }
}

void Audio::ResumeAll() {
    if (!mixer::AllPausedFlag()) {
        return;
    }
    mixer::AllPausedFlag() = false;
    // A copy: a source that resumes never leaves the list, but stay safe against hooks.
    const std::vector<Ref<AudioSource>> sources = mixer::LiveSources();
    for (const Ref<AudioSource>& ref : sources) {
        if (AudioSource* source = ref.Get()) {
            source->Release();
        }
    }
}

bool Audio::AllPaused() {
    return mixer::AllPausedFlag();
}

AudioChannels Audio::Channels() {
    return mixer::Channels();
}

}  // namespace engine
