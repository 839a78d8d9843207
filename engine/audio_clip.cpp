/*
 * Turns WAV or Ogg Vorbis bytes into a clip in two stages: the header gives the length, then the
 * samples are decoded if a mixer is open. Load reads the whole file into memory and hands it to
 * Decode, so both ways in refuse the same data. A refusal at either stage is logged and gives
 * null.
 */
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio.h"
#include "engine/internal/audio_formats.h"
#include "engine/internal/audio_mixer.h"
#include "engine/log.h"

namespace engine {

AudioClip::AudioClip(std::string name, double length, std::unique_ptr<Samples> samples)
    : name_(std::move(name)), length_(length), samples_(std::move(samples)) {}

// Defaulted here because unique_ptr needs the complete Samples type to delete it, and audio.h only
// declares that type.
AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const std::uint8_t> bytes,
                                             std::string_view name) {
    std::string error;
    // The header is read in every mode, so a device and the silent mixer refuse the same files.
    const auto info = audio_internal::ReadClipInfo(bytes, error);
    if (!info) {
        log::Error(Format("AudioClip '{0}' not loaded: {1}", name, error));
        return nullptr;
    }
    double length = info->seconds;
    std::unique_ptr<Samples> samples;
    // With no mixer open, samples stays null and the clip still succeeds: a source playing it
    // keeps time by the header's length but makes no sound.
    if (audio_internal::MixerOpen()) {
        samples = audio_internal::DecodeSamples(bytes, length, error);
        if (!samples) {
            log::Error(Format("AudioClip '{0}' not loaded: {1}", name, error));
            return nullptr;
        }
    }
    // The constructor is private, so make_shared could not call it.
    return std::shared_ptr<AudioClip>(new AudioClip(std::string(name), length, std::move(samples)));
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::Error(Format("AudioClip '{0}' not loaded: cannot open the file ({1})", path,
                          std::strerror(errno)));
        return nullptr;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (in.bad()) {
        log::Error(Format("AudioClip '{0}' not loaded: the file cannot be read", path));
        return nullptr;
    }
    return Decode(bytes, path);
}

}  // namespace engine
