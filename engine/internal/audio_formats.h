// Reading the headers of sound files: what a WAV or Ogg Vorbis clip holds (rate, channels,
// length) and whether its structure is sound, without decoding a sample. Clips are checked
// here in every mode, so the silent mixer accepts and rejects the same files as a real device;
// the mixer decodes them afterwards when it is open.
//
// Limits: WAV (PCM 8/16/24/32 bits, 32-bit float, A-law, mu-law, MS and IMA ADPCM, also in the
// extensible form) and Ogg Vorbis only. A WAV data chunk cut short is read up to its last whole
// frame, as the decoder does; an Ogg stream must be whole (every page's checksum is checked).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine::audio_internal {

enum class ClipFormat { Wav, Ogg };

struct ClipInfo {
    ClipFormat format = ClipFormat::Wav;
    int frequency = 0;  // samples per second per channel
    int channels = 0;
    double seconds = 0;  // always above 0 for a clip that was read
};

// The clip's header facts, or nothing with `error` saying what is wrong (no trailing stop).
std::optional<ClipInfo> ReadClipInfo(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace engine::audio_internal
