// A small world for the audio manager's tests: an engine with the silent mixer, a save store in
// a fresh folder, the real resource database over a folder of packed files written here (one
// bundle of short WAV clips, each of its own length so a test can tell them apart, and a text
// asset that is not a sound), and a sound table given as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/table_database.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/services.h"
#include "engine/store.h"
#include "game/collection/audios_mgr.h"
#include "game/collection/role_config.h"
#include "resources/asset_bundle_mgr.h"
#include "resources/path_utility.h"
#include "resources/resources_database.h"
#include "resources/zip_fixture.h"
#include "support/temp_dir.h"

namespace audio_testing {

constexpr float kDt = 1.0f / 60;

struct FixtureClip {
    const char* path;  // resource path
    double seconds;
};

// Every clip of the fixture bundle; lengths are multiples of 1/8 s, exact in the WAV header.
inline const std::vector<FixtureClip>& FixtureClips() {
    static const std::vector<FixtureClip> clips = {
        {"sounds/test/one_step.wav", 0.25}, {"sounds/test/two_step.wav", 0.5},
        {"sounds/test/dead.wav", 0.75},     {"sounds/test/pickup.wav", 1.0},
        {"sounds/test/start.wav", 1.25},    {"sounds/test/bgm.wav", 2.0},
        {"sounds/test/click.wav", 0.125},   {"sounds/test/close.wav", 0.375},
        {"sounds/test/hop2.wav", 1.5},
    };
    return clips;
}

// The sound table most tests use. Row order differs from id order on purpose: lookups walk the
// ids, so the second music record (id 12, first in the file) is never the music.
inline std::string DefaultTable() {
    return "# test sounds\r\n"
           "Id\tsz_Des\tType\tsz_MusicName\tVolume\r\n"
           "12\tbgm_other\t1\tsounds/test/close.wav\t0.2\r\n"
           "1\tone_step\t3\tsounds/test/one_step.wav\t0.7\r\n"
           "2\ttwo_step\t3\tsounds/test/two_step.wav\t0.75\r\n"
           "3\tdead\t3\tsounds/test/dead.wav\t0.9\r\n"
           "4\tpickup\t3\tsounds/test/pickup.wav\t0.6\r\n"
           "5\tstart\t3\tsounds/test/start.wav\t0.8\r\n"
           "6\tbgm\t1\tsounds/test/bgm.wav\t0.5\r\n"
           "7\tclick\t2\tsounds/test/click.wav\t0.4\r\n"
           "8\tclose\t2\tsounds/test/close.wav\t0.3\r\n"
           "9\thop2\t3\tsounds/test/hop2.wav\t0.65\r\n"
           "10\tmissing\t3\tsounds/test/missing.wav\t1\r\n"
           "11\tnotes\t3\tsounds/test/notes.txt\t1\r\n";
}

inline std::string WavBytes(double seconds) {
    constexpr int kRate = 8000;
    const auto frames = static_cast<std::uint32_t>(seconds * kRate);
    std::string b;
    auto put16 = [&](unsigned v) {
        b.push_back(static_cast<char>(v & 0xFF));
        b.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    b += "RIFF";
    put32(36 + frames);
    b += "WAVEfmt ";
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(kRate);
    put32(kRate);  // bytes a second at 8 bits
    put16(1);
    put16(8);
    b += "data";
    put32(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        b.push_back(static_cast<char>((i / 20) % 2 ? 0xA0 : 0x60));
    }
    return b;
}

// The role records the tests play: role 1 on ids 1-5, role 2 with its own one-step sound.
inline RoleConfig Role(int id, int oneStep, int twoStep, int dead, int pickup, int start) {
    RoleConfig role;
    role.Id = id;
    role.OneStepSoundId = oneStep;
    role.TwoStepSoundId = twoStep;
    role.DeadSoundId = dead;
    role.PickupSoundId = pickup;
    role.StartId = start;
    return role;
}

class AudioWorld : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string bundles = dir_.File("streamingassets");
        std::filesystem::create_directories(bundles);
        std::vector<testing_support::ZipEntry> entries;
        std::string manifest = R"({"assets": [)";
        for (const FixtureClip& clip : FixtureClips()) {
            const std::string name = PathUtility::GetAssetName(clip.path);
            entries.push_back({name, WavBytes(clip.seconds)});
            manifest +=
                R"({"name": ")" + name + R"(", "path": ")" + clip.path + R"(", "kind": "audio"},)";
        }
        entries.push_back({"notes", "not a sound"});
        manifest += R"({"name": "notes", "path": "sounds/test/notes.txt", "kind": "text"}]})";
        entries.push_back({"manifest.json", manifest});
        const std::string bundle = PathUtility::GetAbName("sounds/test/one_step.wav");
        testing_support::WriteZip(bundles + "/" + bundle, entries);
        testing_support::WriteZip(bundles + "/streamingassets.assetbundle",
                                  {{std::string(PathUtility::BundleListAssetName), bundle + "\n"}});
        SetTable(DefaultTable());
        Start(dir_.File("brickhop.zip"), bundles);
    }

    // Points the game's folders at a package and a folder of packed files and starts the
    // engine, the mixer, the store and the resource database.
    void Start(const std::string& package, const std::string& bundles) {
        PathUtility::Configure(package, bundles, dir_.File("data"));
        engine::Store::OpenCurrent(dir_.File("data"));
        engine::Audio::Open({.silent = true});
        AssetBundleMgr::Reset();
        AssetBundleMgr::Initialize();
        ResourcesDatabase::ResetQueues();
        engine_ = std::make_unique<engine::Engine>();
        ResourcesDatabase::InitInstance();
    }

    void TearDown() override {
        // While the engine still runs: loads in flight and cached assets go first.
        services_.Reset();
        engine_.reset();
        TableDatabase::UnLoadAll();
        RestorePackageTextSource();
        PathUtility::Configure("", "", "");
        engine::Audio::Close();
        engine::Store::CloseCurrent();
    }

    // The table database's own source: tables from the application package.
    static void RestorePackageTextSource() {
        TableDatabase::SetTextSource([](const std::string& path) -> std::optional<std::string> {
            return ResourcesDatabase::GetResourceText(path);
        });
    }

    // The sound table's text from now on, as the package reader hands it over (byte-order mark
    // dropped); none: the table cannot be read at all.
    void SetTable(std::optional<std::string> text) {
        TableDatabase::UnLoadAll();
        TableDatabase::SetTextSource([text](const std::string& path) -> std::optional<std::string> {
            if (path == "tables/MusicConfig.tab") {
                return text;
            }
            return std::string();
        });
    }

    // Frames until the resource database has nothing queued or loading (a bounded wait).
    void RunUntilLoaded() {
        for (int frame = 0; frame < 600; ++frame) {
            engine_->RunFrame(kDt);
            if (ResourcesDatabase::ToLoadCount() == 0 && ResourcesDatabase::LoadingCount() == 0) {
                engine_->RunFrame(kDt);
                return;
            }
        }
        ADD_FAILURE() << "loads still queued after 600 frames";
    }

    void RunFor(double seconds) {
        for (double t = 0; t < seconds; t += kDt) {
            engine_->RunFrame(kDt);
        }
    }

    static std::string ClipOn(const engine::AudioSource* channel) {
        return channel && channel->Clip() ? channel->Clip()->Name() : std::string("<none>");
    }

    testing_support::TempDir dir_{"brickhop-audio"};
    // Each test's own shared state (the channels, the switches the settings told them, the
    // queues), reset while its engine still runs.
    engine::Services services_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace audio_testing
