// The game's own sounds as the build packed them: the "MusicConfig" table read from the
// application package, every clip it names loading as a sound from the packed bundles, the
// music and button sounds the game asks for by kind and name, and every role's sound ids
// naming records of the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "audio_world.h"
#include "engine/log.h"

namespace audio_testing {
namespace {
namespace fs = std::filesystem;

// The build folder: this binary sits in its tests/ folder, the packed content at its top.
fs::path BuildFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

class GameSoundsTest : public AudioWorld {
protected:
    void SetUp() override {
        const fs::path build = BuildFolder();
        ASSERT_TRUE(fs::exists(build / PathUtility::PackageFileName)) << build;
        RestorePackageTextSource();
        Start((build / PathUtility::PackageFileName).string(),
              (build / PathUtility::BundleFolderName).string());
    }
};

TEST_F(GameSoundsTest, EverySoundOfTheTableLoadsAsAClipAndTheMusicLoops) {
    AudiosMgr* manager = AudiosMgr::Instance();
    const auto& table = manager->MusicTable();
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->count(), 0);

    engine::LogCapture log;
    std::map<std::string, double> lengths;
    for (int id = 1; id <= table->count(); ++id) {
        const std::shared_ptr<MusicConfig> record = table->GetSection(TableKey(id));
        ASSERT_NE(record, nullptr) << "ids run from 1 to the count; " << id << " is missing";
        EXPECT_GT(record->Volume, 0.0f) << record->MusicName;
        EXPECT_LE(record->Volume, 1.0f) << record->MusicName;
        ResourcesDatabase::Load(record->MusicName, [&lengths](const Asset& asset) {
            const auto clip = asset.AsAudioClip();
            lengths[asset.Path()] = clip ? clip->Length() : -1;
        });
    }
    RunUntilLoaded();
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 0u)
        << (log.Entries().empty() ? "" : log.Entries().front().message);
    for (int id = 1; id <= table->count(); ++id) {
        const std::string& path = table->GetSection(TableKey(id))->MusicName;
        ASSERT_TRUE(lengths.count(path)) << path << " did not load";
        EXPECT_GT(lengths[path], 0.0) << path << " is not a sound clip";
    }

    const std::string music = manager->FindBgmName(BgmName::Bgm);
    ASSERT_FALSE(music.empty()) << "the table has no music (type 1)";
    EXPECT_GE(lengths[music], 20.0);
    EXPECT_LE(lengths[music], 30.0);
    for (const char* button : {"click", "close"}) {
        const std::string path = manager->FindSoundName(button);
        ASSERT_FALSE(path.empty()) << "no button sound named " << button;
        EXPECT_LT(lengths[path], 0.5) << button;
    }

    manager->PlayBGM(BgmName::Bgm);
    RunUntilLoaded();
    RunFor(1.0);
    EXPECT_EQ(ClipOn(AudiosMgr::BgmSource()), music);
    EXPECT_TRUE(AudiosMgr::BgmSource()->IsPlaying());
    EXPECT_TRUE(AudiosMgr::BgmSource()->Loop());
}

TEST_F(GameSoundsTest, EveryRoleNamesShortSoundsOfTheTable) {
    AudiosMgr* manager = AudiosMgr::Instance();
    const auto roles = TableDatabase::Load<RoleConfig>("RoleConfig");
    ASSERT_NE(roles, nullptr) << "the package has no RoleConfig table";
    ASSERT_GT(roles->count(), 0);
    for (const std::shared_ptr<RoleConfig>& role : *roles) {
        ASSERT_NE(role, nullptr);
        for (RoleSound sound :
             {RoleSound::StartSound, RoleSound::OneStepSound, RoleSound::TwoStepSound,
              RoleSound::DeadSound, RoleSound::PickUpSound}) {
            const int id = *RoleSoundId(*role, sound);
            const auto record = manager->MusicTable()->GetSection(TableKey(id));
            ASSERT_NE(record, nullptr) << "role " << role->Id << " " << RoleSoundName(sound)
                                       << " names sound " << id << ", which the table lacks";
            EXPECT_NE(record->Type, AudiosMgr::BgmType)
                << "role " << role->Id << " " << RoleSoundName(sound) << " is the music";
        }
    }
    // Role 1 plays its start sound on its own channel, at the table's volume.
    manager->PlayRoleSound(roles->GetSection(TableKey(1)), RoleSound::StartSound);
    RunUntilLoaded();
    const auto start =
        manager->MusicTable()->GetSection(TableKey(roles->GetSection(TableKey(1))->StartId));
    EXPECT_EQ(ClipOn(AudiosMgr::RoleStartSource()), start->MusicName);
    EXPECT_FLOAT_EQ(AudiosMgr::RoleStartSource()->Volume(), start->Volume);
}

}  // namespace
}  // namespace audio_testing
