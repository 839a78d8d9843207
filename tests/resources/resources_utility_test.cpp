// Resource kinds by extension, digests, sizes and time stamps of resource files.
#include "resources/resources_utility.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "resources/file_utility.h"
#include "resources/path_utility.h"
#include "support/temp_dir.h"
#include "zip_fixture.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// Checks how ResourcesUtility classifies paths and measures files. The kind comes from the
// extension alone, and a second mapping turns that kind into the sort of asset to load. Digests,
// sizes and time stamps are compared with known values for tiny files in temporary folders.
// Functions that take a resource path need PathUtility::Configure first, since it decides which
// folder they look in.
TEST(ResourcesUtility, KindsFollowTheExtensionInAnyCase) {
    // The table fixes the less expected entries too, such as .tsv as texture and .and as audio. A
    // dot counts only in the file name, so folder.v2/noext has no extension, and an empty or
    // unlisted extension gives unknow.
    const std::vector<std::pair<std::string, ResourceType>> cases = {
        {"ui/x.PNG", ResourceType::texture},
        {"data/grid.tsv", ResourceType::texture},
        {"data/roles.json", ResourceType::text},
        {"notes.txt", ResourceType::text},
        {"tables/RoleConfig.tab", ResourceType::table},
        {"scenes/Main.scene", ResourceType::scene},
        {"ui/prefabs/Tip.Prefab", ResourceType::prefab},
        {"fx/common.cginc", ResourceType::shader},
        {"fx/all.shadervariants", ResourceType::shadervariants},
        {"sounds\\ui\\click.mp3", ResourceType::audio},
        {"sounds/odd.and", ResourceType::audio},
        {"models/brick.obj", ResourceType::fbx},
        {"physics/bouncy.physicsMaterial2D", ResourceType::physicsMaterial2D},
        {"noext", ResourceType::unknow},
        {"folder.v2/noext", ResourceType::unknow},
        {"trailing.", ResourceType::unknow},
        {"timeline.playable", ResourceType::unknow},
        {"archive.zip", ResourceType::unknow},
    };
    for (const auto& [path, type] : cases) {
        EXPECT_EQ(ResourcesUtility::GetResourceTypeByPath(path), type) << path;
    }
    // Fixes numeric values at compile time, so inserting a kind before text breaks the build
    // instead of silently shifting the numbers.
    static_assert(ResourceType::first == ResourceType::script);
    static_assert(static_cast<int>(ResourceType::text) == 26);
}

TEST(ResourcesUtility, KindsSayWhatToLoad) {
    // A path and a kind are both accepted. Prefabs and models both load as node templates, while
    // tables and textures name no particular kind.
    EXPECT_EQ(ResourcesUtility::TypeOfResource("ui/prefabs/Tip.prefab"), AssetKind::NodeTemplate);
    EXPECT_EQ(ResourcesUtility::TypeOfResource(ResourceType::fbx), AssetKind::NodeTemplate);
    EXPECT_EQ(ResourcesUtility::TypeOfResource("sounds/click.ogg"), AssetKind::AudioClip);
    EXPECT_EQ(ResourcesUtility::TypeOfResource("notes.json"), AssetKind::TextAsset);
    EXPECT_EQ(ResourcesUtility::TypeOfResource("fonts/wqy.ttf"), AssetKind::Font);
    EXPECT_EQ(ResourcesUtility::TypeOfResource("tables/RoleConfig.tab"), AssetKind::Any);
    EXPECT_EQ(ResourcesUtility::TypeOfResource(ResourceType::texture), AssetKind::Any);
}

TEST(ResourcesUtility, DigestsOfTextsAndFiles) {
    // Letter case belongs to each function's result: texts give lower-case MD5 digits, files
    // upper-case ones. FileUtility keeps digits 9 to 24 of the 32, which for abc is
    // 3CD24FB0D6963F7D.
    EXPECT_EQ(ResourcesUtility::ComputeStrHash("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(ResourcesUtility::ComputeStrHash(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(FileUtility::ComputeHash("abc"), "3CD24FB0D6963F7D");

    TempDir dir;
    WriteFile(dir.File("abc.txt"), "abc");
    EXPECT_EQ(ResourcesUtility::ComputeHash(dir.File("abc.txt")),
              "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(ResourcesUtility::GetResourceSize(dir.File("abc.txt")), 3);
    // A missing file throws rather than giving an empty digest or size 0, and a folder has no size
    // either.
    EXPECT_THROW(ResourcesUtility::ComputeHash(dir.File("missing")), std::system_error);
    EXPECT_THROW(ResourcesUtility::GetResourceSize(dir.File("missing")), std::system_error);
    EXPECT_THROW(ResourcesUtility::GetResourceSize(dir.Str()), std::system_error);
}

TEST(ResourcesUtility, ResourceFilesAreFoundUnderTheResourceFolder) {
    TempDir dir;
    // The assets path is project, so resource paths resolve below project/resource, where the
    // files are created.
    PathUtility::Configure(dir.File("project"), dir.File("packed"), dir.File("data"));
    const std::filesystem::path folder = dir.Path() / "project" / "resource" / "ui";
    std::filesystem::create_directories(folder);
    WriteFile((folder / "x.png").string(), "abc");

    EXPECT_EQ(ResourcesUtility::ComputeResourceHash("ui/x.png"), "") << "no .meta file yet";
    WriteFile((folder / "x.png.meta").string(), "");
    // The digest of the file comes first, then that of its .meta file, 16 digits each. An empty
    // .meta still adds its part.
    EXPECT_EQ(ResourcesUtility::ComputeResourceHash("ui/x.png"),
              "3CD24FB0D6963F7D"    // bytes 4 to 11 of MD5("abc")
              "8F00B204E9800998");  // bytes 4 to 11 of MD5("")

    // 2020-01-01 00:00:00.5 UTC.
    const timespec times[2] = {{1577836800, 500'000'000}, {1577836800, 500'000'000}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / "x.png").c_str(), times, 0), 0);
    // The stamp counts 100-nanosecond ticks from 11644473600 seconds before the Unix epoch:
    // (1577836800 + 11644473600) * 10000000, plus 5000000 for the half second. A missing file
    // gives 0 here instead of throwing.
    EXPECT_EQ(ResourcesUtility::GetResourceTimeStamp("ui/x.png"), 132223104005000000);
    EXPECT_EQ(ResourcesUtility::GetResourceTimeStamp("ui/missing.png"), 0);
}

}  // namespace
