// brickhop_soundgen: writes the game's sounds into a content folder. Run by hand when a
// recipe changes (tools/soundgen/README.md); its output is kept under content/sounds/.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "encode.h"
#include "sounds.h"

namespace {

constexpr const char* kUsage =
    "usage: brickhop_soundgen --out CONTENT_DIR [--wav]\n"
    "Writes the game's sounds under CONTENT_DIR/sounds/ as Ogg Vorbis (or WAV with --wav).\n";

// Vorbis quality: the music is heard for minutes at a time, the effects for a blink.
constexpr float kMusicQuality = 0.3f;
constexpr float kEffectQuality = 0.4f;

}  // namespace

// Returns 0 on success or --help, 2 for a bad command line and 1 at the first sound that fails;
// files written before it stay.
int main(int argc, char** argv) {
    std::filesystem::path out;
    bool wav = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A trailing --out without a value fails this test and ends up as an unknown option.
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--wav") {
            wav = true;
        } else if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "brickhop_soundgen: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (out.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Goes up by one per Ogg file in list order, so a sound inserted midway changes the serials,
    // and thus the bytes, of those after it.
    std::uint32_t serial = 1;
    for (const soundgen::SoundFile& sound : soundgen::AllSounds()) {
        const soundgen::Samples samples = sound.make();
        // The slash in front matters: "a/bgm/b" counts as music, "bgm/b" does not.
        const bool music = sound.path.find("/bgm/") != std::string::npos;
        // The extension is joined on as text, so a dot inside a sound's name survives.
        const std::filesystem::path file = out / (sound.path + (wav ? ".wav" : ".ogg"));
        std::string error;
        const bool ok =
            wav ? soundgen::WriteWav(file, samples, error)
                : soundgen::WriteOgg(file, samples, music ? kMusicQuality : kEffectQuality,
                                     serial++, error);
        if (!ok) {
            std::fprintf(stderr, "brickhop_soundgen: error: %s\n", error.c_str());
            return 1;
        }
        // 529200 samples print as 24.00 s. The cast gives %ju the exact type it expects.
        std::printf("%s: %.2f s, %ju bytes\n", file.string().c_str(),
                    static_cast<double>(samples.size()) / soundgen::kSampleRate,
                    static_cast<std::uintmax_t>(std::filesystem::file_size(file)));
    }
    return 0;
}
