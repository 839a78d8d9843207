// Encode: writes generated samples as files the game's audio decodes: Ogg Vorbis (small, what
// the game ships) or 16-bit PCM WAV (exact, handy for listening to a change). Mono at the
// synth's sample rate. Both writers are deterministic: the same samples give the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "synth.h"

namespace soundgen {

// Each returns false and fills `error` when the file cannot be written.
bool WriteWav(const std::filesystem::path& file, const Samples& samples, std::string& error);
// `quality` is libvorbis' VBR quality, -0.1 (smallest) to 1 (best); `serial` numbers the
// Ogg stream.
bool WriteOgg(const std::filesystem::path& file, const Samples& samples, float quality,
              std::uint32_t serial, std::string& error);

}  // namespace soundgen
