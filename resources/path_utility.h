// PathUtility: the folders the game works in and the names a resource path is stored under.
//
// A resource path is relative to the game's resource folder, "/"-separated, with extension
// ("tables/RoleConfig.tab"). It maps to
//   - a bundle name (GetAbName): one bundle per folder, "sounds/ui/Click.mp3" ->
//   "sounds_ui_.assetbundle";
//   - an asset name inside that bundle (GetAssetName): "Click";
//   - a unique path (GetUniquePath), the flat name of a raw file in the application package:
//     "tables_RoleConfig.tab", read from the entry "assets/tables_RoleConfig.tab.assetbundle".
//
// Folders on the desktop: AssetsPath is the application package file (a zip archive),
// AssetBundlePath the folder of packed files beside it and SerializablePath the per-user data
// folder. By default the first two sit next to the game's executable (found through
// /proc/self/exe, so the working directory does not matter) as PackageFileName and
// BundleFolderName, and the data folder is SDL's preference folder for brickhop. Configure
// replaces any of them; the command line calls it before anything reads a folder.
//
// Limits: name operations work on text only and never touch the file system; lower-casing is
// ASCII-only (resource names are ASCII). Folder fields may be read from any thread once
// configured; Configure itself belongs to start-up.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class PathUtility {
public:
    // Names of the packed outputs next to the executable (the content packer writes them).
    static constexpr std::string_view PackageFileName = "brickhop.zip";
    static constexpr std::string_view BundleFolderName = "streamingassets";
    // The bundle every shader and shader variant collection is packed into.
    static constexpr std::string_view ShaderBundleName = "shaders.assetbundle";
    // The name of the bundle list's own asset inside "streamingassets.assetbundle".
    static constexpr std::string_view BundleListAssetName = "BundleList";
    // Resource paths as the project names them start with this folder.
    static constexpr std::string_view ProjectResourcesFolder = "Assets/resource";

    // Sets the three platform folders; an empty argument keeps that folder's default. May be
    // called again (tests do); every derived field follows.
    static void Configure(const std::string& packagePath, const std::string& bundleFolder,
                          const std::string& dataFolder);

    // Folder fragments whose resources are packed into bundles of their own (CheckCustomPath).
    static const std::vector<std::string>& CustomPath();
    static const std::string& AssetsPath();
    static const std::string& InternalPath();
    static const std::string& ResourcesPath();
    static const std::string& SerializablePath();
    static const std::string& AssetBundlePath();
    static const std::string& StoragePath();
    static const std::string& ProjectPath();
    static const std::string& ResourcesPathToProjectPath();
    static std::string NativePath();

    static std::string FormatPath(std::string_view path);
    static std::string GetUniquePath(std::string_view path);
    static std::string GetUniquePathByProjectPath(std::string_view path);
    static std::string ProjectPathToResourcesPath(std::string_view path);
    static std::string GetResourcesPathToProjectPath(std::string_view path);
    static std::string ProjectPathToFullPath(std::string_view path);
    static std::string ResourcesPathToFullPath(std::string_view path);
    static std::string FullPathToProjectPath(std::string_view path);
    static std::string FullPathToResourcePath(std::string_view path);

    static std::string GetAbName(std::string_view path);
    // Logs an error for a bundle name of 100 characters or more; the name is used regardless,
    // so the answer is always true.
    static bool CheckAbNameLength(std::string_view path);
    static std::string GetAssetName(std::string_view path);
    static std::string GetAssetNamePath(std::string_view assetName);
    // The name a bundle itself uses for a resource, given the bundle's asset names and scene
    // paths; the empty text when it holds no such resource.
    static std::string GetAssetPath(std::string_view resource,
                                    std::span<const std::string> assetNames,
                                    std::span<const std::string> scenePaths);
    // The file of a bundle in the folder of packed files. A name that would reach outside that
    // folder (absolute, "..", a NUL) is refused with a logged error and gives the empty text,
    // which no open succeeds on.
    static std::string GetAbPath(std::string_view resource);
    static std::string GetDivPlatformNativeUrlPath(std::string_view _path);
    // The bundle of the first CustomPath fragment found in `path`, or none.
    static std::optional<std::string> CheckCustomPath(std::string_view path);

    // Whether `path` (backslashes read as "/") stays inside the folder it is taken relative
    // to: not absolute, no drive letter, no ".." part, no NUL character.
    static bool IsSafeRelativePath(std::string_view path);
};
