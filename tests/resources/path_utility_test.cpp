// Resource path rules: the platform folders and what derives from them, the names a resource is
// stored under (unique path, bundle, asset), custom bundles and the bundle folder guard.
#include "resources/path_utility.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "support/temp_dir.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// Calls PathUtility's static functions on literal paths and compares the exact strings they
// return. SetUp hands Configure one set of platform folders before every test and the folder
// lookups derive from those, so a test that configures again changes only what follows within it.
// Most rules are checked through tables of input and expected output, with the input printed on a
// mismatch. Two tests also capture the log, because an over-long bundle name and a refused bundle
// file are reported there.
class PathUtilityTest : public testing::Test {
protected:
    void SetUp() override {
        // The backslashes and the capitals in StreamingAssets exercise normalisation: the tests
        // expect forward slashes throughout and a lower-case bundle folder.
        PathUtility::Configure("/games\\brickhop/brickhop.zip", "/games/brickhop/StreamingAssets",
                               "/home/player\\data");
    }
};

TEST_F(PathUtilityTest, FoldersDeriveFromThePlatformFolders) {
    EXPECT_EQ(PathUtility::AssetsPath(), "/games/brickhop/brickhop.zip");
    EXPECT_EQ(PathUtility::InternalPath(), "/games/brickhop/brickhop.zip/internal");
    EXPECT_EQ(PathUtility::ResourcesPath(), "/games/brickhop/brickhop.zip/resource");
    EXPECT_EQ(PathUtility::SerializablePath(), "/home/player/data");
    EXPECT_EQ(PathUtility::AssetBundlePath(), "/games/brickhop/streamingassets");
    EXPECT_EQ(PathUtility::NativePath(), "/games/brickhop/streamingassets/");
    EXPECT_EQ(PathUtility::StoragePath(), "/home/player/data/localstorage");
    // The project folder is the assets path cut at its last slash. Taking /games/brickhop/ off
    // /games/brickhop/brickhop.zip/resource then leaves brickhop.zip/resource, archive name
    // included.
    EXPECT_EQ(PathUtility::ProjectPath(), "/games/brickhop");
    EXPECT_EQ(PathUtility::ResourcesPathToProjectPath(), "brickhop.zip/resource");

    // With no slash to cut at, the project path is brickhop.zip itself, so taking it off
    // brickhop.zip/resource leaves just resource.
    PathUtility::Configure("brickhop.zip", "packed", "data");
    EXPECT_EQ(PathUtility::ProjectPath(), "brickhop.zip") << "no folder: the whole path";
    EXPECT_EQ(PathUtility::ResourcesPathToProjectPath(), "resource");
}

TEST_F(PathUtilityTest, DefaultsSitBesideTheExecutableWhateverTheWorkingDirectory) {
    testing_support::TempDir elsewhere;
    const auto before = std::filesystem::current_path();
    // The working directory is moved only around Configure: a default built from it would point
    // into the temporary folder and fail the checks below. Putting it back keeps later tests from
    // starting there.
    std::filesystem::current_path(elsewhere.Path());
    PathUtility::Configure("", "", elsewhere.Str());
    std::filesystem::current_path(before);

    // On Linux this link names the running executable, which gives the expected folder without
    // asking PathUtility.
    const std::string exeFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(PathUtility::AssetsPath(), exeFolder + "/brickhop.zip");
    EXPECT_EQ(PathUtility::AssetBundlePath(), exeFolder + "/streamingassets");
    EXPECT_EQ(PathUtility::SerializablePath(), elsewhere.Str());
}

TEST_F(PathUtilityTest, UniquePathIsFlat) {
    // Separators of both kinds become underscores and spaces are dropped, while case and extension
    // stay.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ui\\My View.txt", "ui_MyView.txt"},
        {"tables/RoleConfig.tab", "tables_RoleConfig.tab"},
        {"a b/c  d\\e f.png", "ab_cd_ef.png"},
        {"", ""},
    };
    for (const auto& [path, unique] : cases) {
        EXPECT_EQ(PathUtility::GetUniquePath(path), unique) << path;
    }
    // A project path loses its Assets/resource/ prefix first, so both forms of a file's path give
    // one unique name.
    EXPECT_EQ(PathUtility::GetUniquePathByProjectPath("Assets/resource/ui/My View.txt"),
              "ui_MyView.txt");
}

TEST_F(PathUtilityTest, BundleNameIsTheLowerCaseFolder) {
    // The Assets/resource/ prefix and the file name are taken off, slashes become underscores, and
    // the suffix is added: UI/Pics/X.PNG leaves UI/Pics/, then ui_pics_.assetbundle. A file
    // without a folder leaves nothing before the suffix. Shader extensions skip all this and share
    // one bundle, whatever their folder or case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Assets/resource/ui/x.png", "ui_.assetbundle"},
        {"Assets\\resource\\ui\\x.png", "ui_.assetbundle"},
        {"ui/x.png", "ui_.assetbundle"},
        {"UI/Pics/X.PNG", "ui_pics_.assetbundle"},
        {"sounds/ui/Click.mp3", "sounds_ui_.assetbundle"},
        {"sounds/ui/Back.mp3", "sounds_ui_.assetbundle"},
        {"x.png", ".assetbundle"},
        // Every occurrence of the file name goes, inside folder names too.
        {"roles/coin.prefab/coin.prefab", "roles__.assetbundle"},
        {"ab/b", "a_.assetbundle"},
        {"prefabs/coin/coin.prefab", "prefabs_coin_.assetbundle"},
        {"Shaders/Sprite.SHADER", "shaders.assetbundle"},
        {"fx/common.cginc", "shaders.assetbundle"},
        {"fx/all.shadervariants", "shaders.assetbundle"},
    };
    for (const auto& [path, bundle] : cases) {
        EXPECT_EQ(PathUtility::GetAbName(path), bundle) << path;
    }
}

TEST_F(PathUtilityTest, LongBundleNamesAreReportedAndStillUsed) {
    const std::string quoted = "the assetbundle name is too long bigger than 100 the path is ";
    LogCapture log;
    // The report starts at exactly 100 characters. The result is true on both sides of that limit,
    // so only the log tells them apart.
    EXPECT_TRUE(PathUtility::CheckAbNameLength(std::string(99, 'a')));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(PathUtility::CheckAbNameLength(std::string(100, 'a')));
    EXPECT_TRUE(log.Contains(LogLevel::Error, quoted + std::string(100, 'a')));

    log.Clear();
    // 95 letters, one underscore and the 12 characters of .assetbundle make 108, which is over the
    // limit.
    const std::string folder(95, 'F');
    EXPECT_EQ(PathUtility::GetAbName(folder + "/x.png"), std::string(95, 'f') + "_.assetbundle");
    EXPECT_TRUE(log.Contains(LogLevel::Error, quoted + folder + "_.assetbundle"))
        << "the name is checked before it is lower-cased";
}

TEST_F(PathUtilityTest, AssetNameIsTheFileNameUpToItsFirstDot) {
    // The folder part ends at the last separator of either kind, and the name then stops at the
    // first dot, so a.b.c gives a. Without a dot the whole file name is kept.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"sounds/ui/Click.mp3", "Click"},
        {"a/a.b.c", "a"},
        {"Click", "Click"},
        {"Assets/resource/ui/Main.prefab", "Main"},
        {"ui\\views\\Main.prefab", "Main"},
        {"/rooted/Tip.prefab", "Tip"},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(PathUtility::GetAssetName(path), name) << path;
    }
}

TEST_F(PathUtilityTest, ProjectAndFullPathsConvert) {
    EXPECT_EQ(PathUtility::ProjectPathToResourcesPath("Assets/resource/ui/x.png"), "ui/x.png");
    EXPECT_EQ(PathUtility::ProjectPathToResourcesPath("Assets\\resource\\ui\\x.png"), "ui/x.png");
    // A path that lacks the prefix is taken as relative to the resource folder already and comes
    // back as it is.
    EXPECT_EQ(PathUtility::ProjectPathToResourcesPath("ui/x.png"), "ui/x.png");

    EXPECT_EQ(PathUtility::GetResourcesPathToProjectPath("ui\\x.png"),
              "brickhop.zip/resource/ui/x.png");
    // The prefix is not added twice, so converting a converted path changes nothing. A path that
    // starts with a slash is also left alone.
    EXPECT_EQ(PathUtility::GetResourcesPathToProjectPath("brickhop.zip/resource/ui/x.png"),
              "brickhop.zip/resource/ui/x.png");
    EXPECT_EQ(PathUtility::GetResourcesPathToProjectPath("/x.png"), "/x.png");

    EXPECT_EQ(PathUtility::ProjectPathToFullPath("a\\b.txt"), "/games/brickhop/a/b.txt");
    EXPECT_EQ(PathUtility::ResourcesPathToFullPath("ui/x.png"),
              "/games/brickhop/brickhop.zip/resource/ui/x.png");
    EXPECT_EQ(PathUtility::FullPathToProjectPath("/games/brickhop/a/b.txt"), "a/b.txt");
    EXPECT_EQ(PathUtility::FullPathToProjectPath("/games/brickhopper/a.txt"),
              "/games/brickhopper/a.txt")
        << "the folder must be followed by a slash";
    // Separators are unified before the folder is compared; otherwise the backslash would hide the
    // match. A path outside the resource folder comes back whole.
    EXPECT_EQ(PathUtility::FullPathToResourcePath("/games\\brickhop/brickhop.zip/resource/ui/x"),
              "ui/x");
    EXPECT_EQ(PathUtility::FullPathToResourcePath("/elsewhere/ui/x"), "/elsewhere/ui/x");
}

TEST_F(PathUtilityTest, CustomPathsNameTheirOwnBundles) {
    // The size is pinned because the list is searched in order: an added entry can take over paths
    // that a later one used to match.
    ASSERT_EQ(PathUtility::CustomPath().size(), 43u);
    // A fragment may match anywhere in the path, and the bundle is named after the fragment rather
    // than the full folder: the leading x/ does not show in audios_ui.assetbundle. Case is kept,
    // unlike in GetAbName, and no match gives nullopt.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"x/audios/ui/click.mp3", "audios_ui.assetbundle"},
        {"ui/fonts/wqy.ttf", "ui_fonts_.assetbundle"},
        {"Astar_data/graph.bytes", "Astar_data_.assetbundle"},
        {"ui/fonts/audios/bgm/a.ogg", "audios_bgm.assetbundle"},  // first in list order wins
        {"tables/RoleConfig.tab", std::nullopt},
        {"AUDIOS/UI/click.mp3", std::nullopt},  // fragments match in their own case
    };
    for (const auto& [path, bundle] : cases) {
        EXPECT_EQ(PathUtility::CheckCustomPath(path), bundle) << path;
    }
}

TEST_F(PathUtilityTest, AssetPathsAndTheBundleListAsset) {
    EXPECT_EQ(PathUtility::GetAssetNamePath("ui/x.png"), "Assets/resource/ui/x.png");
    EXPECT_EQ(PathUtility::GetAssetNamePath(PathUtility::BundleListAssetName),
              PathUtility::BundleListAssetName);

    const std::vector<std::string> assets = {"Assets/resource/ui/a.png",
                                             "Assets/resource/ui/B.png"};
    const std::vector<std::string> scenes = {"Assets/resource/scenes/Main.scene"};
    // A bare name, with neither folder nor extension, takes the first asset. Scenes do not stand
    // in for it: with no assets, lonely finds nothing although a scene is listed.
    EXPECT_EQ(PathUtility::GetAssetPath("anything", assets, scenes), assets[0]);
    // Matching ignores case, but the result is the list's own spelling, so b.PNG returns the entry
    // ending in B.png.
    EXPECT_EQ(PathUtility::GetAssetPath("ui/b.PNG", assets, scenes), assets[1]);
    EXPECT_EQ(PathUtility::GetAssetPath("Assets/resource/UI/A.png", assets, scenes), assets[0]);
    EXPECT_EQ(PathUtility::GetAssetPath("scenes/main.scene", assets, scenes), scenes[0]);
    EXPECT_EQ(PathUtility::GetAssetPath("ui/c.png", assets, scenes), "");
    EXPECT_EQ(PathUtility::GetAssetPath("lonely", {}, scenes), "");
}

TEST_F(PathUtilityTest, BundleFilesStayInsideTheirFolder) {
    EXPECT_EQ(PathUtility::GetAbPath("ui_.assetbundle"),
              "/games/brickhop/streamingassets/ui_.assetbundle");
    // Two dots inside a name and a leading dot are allowed; what is refused below is a whole
    // component of two dots.
    EXPECT_EQ(PathUtility::GetAbPath("a..b/.hidden"),
              "/games/brickhop/streamingassets/a..b/.hidden");

    // Climbing, rooted and drive-letter names, with either separator. The last one needs the
    // explicit length of 5, since a plain literal would end at the NUL and merely repeat the case
    // of two dots.
    const std::vector<std::string> unsafe = {
        "../store.db",
        "..\\store.db",
        "ui/../../store.db",
        "..",
        "/etc/passwd",
        "\\etc\\passwd",
        "C:/store.db",
        "c:store.db",
        std::string("..\0/x", 5),  // a C file name ends at the NUL: ".."
    };
    // A fresh capture for each name keeps the count at one error per refusal. The empty path is
    // how the caller learns of it.
    for (const std::string& name : unsafe) {
        LogCapture log;
        EXPECT_EQ(PathUtility::GetAbPath(name), "") << name;
        EXPECT_EQ(log.CountOf(LogLevel::Error), 1u) << name;
    }
}

}  // namespace
