// The SDL2_mixer side of audio: opening and closing the mixer, decoding clips into chunks,
// handing out channels and driving them. Everything here fails safe when no mixer is open:
// calls on a channel of an earlier session, or with none, do nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/object.h"

struct Mix_Chunk;

namespace engine {

struct AudioClip::Samples {
    Mix_Chunk* chunk = nullptr;
    std::uint32_t session = 0;  // the mixer session that decoded it
    ~Samples();
};

namespace audio_internal {

// What Open found; `message` is the one log line that reports it.
struct OpenResult {
    AudioMode mode = AudioMode::Closed;
    bool mixer = false;  // a mixer is open (on a device or on the silent driver)
    LogLevel level = LogLevel::Info;
    std::string message;
};

OpenResult OpenMixer(const AudioOptions& options);
void CloseMixer();
AudioMode Mode();
bool MixerOpen();
// Each Open starts a new session (never 0), so channels and chunks of an earlier one are known.
std::uint32_t Session();

// Decoded samples for the open mixer, or null with `error` set.
std::unique_ptr<AudioClip::Samples> DecodeSamples(std::span<const std::uint8_t> bytes,
                                                  double& seconds, std::string& error);

// A free channel of the open mixer (more are allocated when all are taken), or -1 without one.
int AcquireChannel();
// Halts and frees a channel; ignored for a channel of an earlier session.
void ReleaseChannel(int channel, std::uint32_t session);
void PlayChannel(int channel, const AudioClip::Samples& samples, bool loop, float volume);
void PauseChannel(int channel);
void ResumeChannel(int channel);
void SetChannelVolume(int channel, float volume);
AudioChannels Channels();

// Every live source, for PauseAll and ResumeAll. Sources enter when they go live and leave
// when they stop being live; handles of destroyed ones read null and are skipped.
std::vector<Ref<AudioSource>>& LiveSources();
bool& AllPausedFlag();

}  // namespace audio_internal
}  // namespace engine
