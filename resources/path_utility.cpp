/*
 * Works out the game's folders and converts paths between their full, project, resource, bundle
 * and asset forms. The folders live in one record behind a mutex: Configure fills it from its
 * arguments, otherwise the first getter fills it with defaults through Ready. The conversions are
 * plain text work on top of those folders and do not check that a file exists. Getters return
 * references into the record that outlive the lock, so Configure belongs before other threads
 * start asking for paths.
 */
#include "resources/path_utility.h"

#include <SDL2/SDL_error.h>
#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_stdinc.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/log.h"
#include "resources/resources_utility.h"

namespace {

// A bundle name this long or longer is reported (some platforms cap file names near there).
constexpr std::size_t kAbNameLengthLimit = 100;
// Its 12 characters count towards the limit above, so a bundle name is reported once the part
// before the suffix reaches 88.
constexpr std::string_view kBundleSuffix = ".assetbundle";

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty `from` would be found at every position without moving `start` on, and the loop
    // below would never end.
    if (from.empty()) {
        return text;
    }
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        // The search goes on behind the match in the source text, so inserted text is not searched
        // again. Replacing "a" by "aa" in "aba" gives "aabaa" and stops.
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

void ReplaceChar(std::string& text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
}

// Changes A to Z only and ignores the locale, so the bytes of multi-byte UTF-8 characters stay
// intact.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The sizes must be compared first, because std::equal reads as many characters from `b` as `a`
// has.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

// Gives the whole path when it has no slash and the empty text when it ends in one.
std::string AfterLastSlash(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string WithoutTrailingSlashes(std::string path) {
    // Stops at one character, so the root "/" survives.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string ExecutableFolder() {
    std::error_code ec;
    // On Linux this link points to the running program, so the result does not depend on the
    // working directory.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) {
        engine::log::Warning(engine::Format(
            "PathUtility cannot find the game's executable ({0}); the packed files are looked "
            "for in the working directory",
            ec ? ec.message() : std::string("no folder")));
        return ".";
    }
    return exe.parent_path().string();
}

std::string DefaultDataFolder() {
    char* pref = SDL_GetPrefPath("brickhop", "brickhop");
    if (pref == nullptr) {
        engine::log::Warning(engine::Format(
            "PathUtility cannot find the per-user data folder ({0}); using the working directory",
            SDL_GetError()));
        return ".";
    }
    // SDL returns the folder with a separator at its end. It is removed because Compute appends
    // "/localstorage". The text is copied before SDL_free releases SDL's own string.
    std::string folder = WithoutTrailingSlashes(pref);
    SDL_free(pref);
    return folder;
}

struct Folders {
    bool ready = false;
    std::string assets, internal, resources, serializable, assetBundle, storage, project,
        resourcesToProject;
};

// Like the record below, a static inside a function: it is built at first use, so paths can be
// asked for even while other static objects are being set up.
std::mutex& FoldersMutex() {
    static std::mutex mutex;
    return mutex;
}

Folders& FolderState() {
    static Folders folders;
    return folders;
}

// Computes every field in the order they depend on each other.
void Compute(Folders& f, const std::string& packagePath, const std::string& bundleFolder,
             const std::string& dataFolder) {
    std::string exeFolder;
    // Looks for the executable only when a default is needed and at most once per Compute. With
    // both the package and the bundle folder given, no lookup and no warning happen.
    auto besideExe = [&exeFolder](std::string_view name) {
        if (exeFolder.empty()) {
            exeFolder = ExecutableFolder();
        }
        return exeFolder + "/" + std::string(name);
    };
    // Compute runs with the mutex held, and that mutex is not recursive. Only helpers that do not
    // go through Ready, such as FormatPath, may be called here; AssetsPath would lock it a second
    // time.
    f.assets = PathUtility::FormatPath(packagePath.empty() ? besideExe(PathUtility::PackageFileName)
                                                           : packagePath);
    f.internal = f.assets + "/internal";
    f.resources = f.assets + "/resource";
    f.serializable = PathUtility::FormatPath(dataFolder.empty() ? DefaultDataFolder() : dataFolder);
    f.assetBundle = ReplaceAll(
        PathUtility::FormatPath(bundleFolder.empty() ? besideExe(PathUtility::BundleFolderName)
                                                     : bundleFolder),
        "StreamingAssets", "streamingassets");
    f.storage = f.serializable + "/localstorage";
    const std::size_t slash = f.assets.rfind('/');
    // The project folder is the one that holds the package. For a package "/g/p.zip" the project
    // is "/g", the resources are "/g/p.zip/resource", and their path inside the project is
    // "p.zip/resource".
    f.project = slash == std::string::npos ? f.assets : f.assets.substr(0, slash);
    f.resourcesToProject = f.resources.substr(std::min(f.project.size() + 1, f.resources.size()));
    // Set last, so a Compute that throws on first use leaves the record to be computed again.
    f.ready = true;
}

const Folders& Ready() {
    // Held while the record is computed, so threads that ask for the first time together do not
    // fill it twice.
    std::lock_guard lock(FoldersMutex());
    Folders& folders = FolderState();
    if (!folders.ready) {
        Compute(folders, {}, {}, {});
    }
    return folders;
}

// substr shortens to what is there, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// `path` without `prefix` + "/" when it starts with both; otherwise unchanged.
std::string WithoutFolder(std::string path, std::string_view prefix) {
    // The slash test keeps a folder from matching a longer name: with the prefix "/g/p", the path
    // "/g/p2/a" stays as it is and "/g/p/a" becomes "a".
    if (StartsWith(path, prefix) && path.size() > prefix.size() && path[prefix.size()] == '/') {
        return path.substr(prefix.size() + 1);
    }
    return path;
}

}  // namespace

// An empty argument selects the default for that folder. Every path is computed again even if some
// were already in use, and references handed out earlier then show the new values.
void PathUtility::Configure(const std::string& packagePath, const std::string& bundleFolder,
                            const std::string& dataFolder) {
    std::lock_guard lock(FoldersMutex());
    Compute(FolderState(), packagePath, bundleFolder, dataFolder);
}

// The order counts, because CheckCustomPath takes the first fragment it finds. A slash at the end
// of a fragment becomes part of the bundle name as "_".
const std::vector<std::string>& PathUtility::CustomPath() {
    static const std::vector<std::string> fragments = {
        "Astar_data/",
        "audios/bgm",
        "audios/ambients",
        "audios/bomb",
        "audios/bullet",
        "audios/creature",
        "audios/explosion",
        "audios/foley",
        "audios/gun",
        "audios/impact",
        "audios/scene",
        "audios/pickup",
        "audios/spells",
        "audios/ui",
        "audios/voice",
        "audios/weather",
        "characters/animations",
        "characters/zs_animations",
        "characters/animator",
        "characters/models",
        "entitys/boom",
        "entitys/cars",
        "entitys/doodads",
        "entitys/pendant",
        "entitys/equip",
        "entitys/npc",
        "entitys/skillRange",
        "entitys/weapons",
        "RealisticCar/",
        "retain/Materials",
        "retain/textures/battleGround",
        "retain/textures/loading",
        "retain/textures/maincity",
        "retain/textures/login",
        "retain/expression",
        "retain/femaleAnim",
        "scenes/banArea",
        "scenes/EasyRoads3D",
        "scenes/plugin_aquas_water",
        "scenes/plugin_weather",
        "scenes/region",
        "scenes/astar",
        "ui/fonts/",
    };
    return fragments;
}

const std::string& PathUtility::AssetsPath() {
    return Ready().assets;
}
const std::string& PathUtility::InternalPath() {
    return Ready().internal;
}
const std::string& PathUtility::ResourcesPath() {
    return Ready().resources;
}
const std::string& PathUtility::SerializablePath() {
    return Ready().serializable;
}
const std::string& PathUtility::AssetBundlePath() {
    return Ready().assetBundle;
}
const std::string& PathUtility::StoragePath() {
    return Ready().storage;
}
const std::string& PathUtility::ProjectPath() {
    return Ready().project;
}
const std::string& PathUtility::ResourcesPathToProjectPath() {
    return Ready().resourcesToProject;
}
std::string PathUtility::NativePath() {
    return AssetBundlePath() + "/";
}

// Changes separators only: doubled slashes and ".." segments stay, so this does not replace
// IsSafeRelativePath.
std::string PathUtility::FormatPath(std::string_view path) {
    std::string out(path);
    ReplaceChar(out, '\\', '/');
    return out;
}

// "ui\main menu/a.png" becomes "ui_mainmenu_a.png". The mapping cannot be reversed: "a/b" and
// "a_b" both give "a_b", so resources must not differ in such characters alone.
std::string PathUtility::GetUniquePath(std::string_view path) {
    std::string out = FormatPath(path);
    ReplaceChar(out, '/', '_');
    std::erase(out, ' ');
    return out;
}

std::string PathUtility::GetUniquePathByProjectPath(std::string_view path) {
    return GetUniquePath(ProjectPathToResourcesPath(path));
}

std::string PathUtility::ProjectPathToResourcesPath(std::string_view path) {
    std::string out = FormatPath(path);
    // When the path is the folder alone there is nothing behind it; min keeps the start within the
    // text, where substr would otherwise throw.
    if (StartsWith(out, ProjectResourcesFolder)) {
        // The folder and the "/" after it.
        return out.substr(std::min(out.size(), ProjectResourcesFolder.size() + 1));
    }
    return out;
}

std::string PathUtility::GetResourcesPathToProjectPath(std::string_view path) {
    std::string out = FormatPath(path);
    const std::string& folder = ResourcesPathToProjectPath();
    // A path that already starts with the folder, or with "/", is returned as it is, so converting
    // twice does not add the folder twice.
    if (StartsWith(out, folder) || StartsWith(out, "/")) {
        return out;
    }
    return folder + "/" + out;
}

std::string PathUtility::ProjectPathToFullPath(std::string_view path) {
    return ProjectPath() + "/" + FormatPath(path);
}

std::string PathUtility::ResourcesPathToFullPath(std::string_view path) {
    return ResourcesPath() + "/" + FormatPath(path);
}

// A path outside the project folder comes back with only its separators changed, and the same
// holds for the resource form below.
std::string PathUtility::FullPathToProjectPath(std::string_view path) {
    return WithoutFolder(FormatPath(path), ProjectPath());
}

std::string PathUtility::FullPathToResourcePath(std::string_view path) {
    return WithoutFolder(FormatPath(path), ResourcesPath());
}

// Shaders and shader variants share one bundle, and other resources get one bundle per folder.
// "ui/icons/a.png" loses its file name, "ui/icons/" becomes "ui_icons_", and the result is
// "ui_icons_.assetbundle", the same for every file directly in that folder.
std::string PathUtility::GetAbName(std::string_view path) {
    const ResourceType type = ResourcesUtility::GetResourceTypeByPath(path);
    std::string name;
    if (type == ResourceType::shader || type == ResourceType::shadervariants) {
        name = std::string(ShaderBundleName);
    } else {
        std::string p = ProjectPathToResourcesPath(path);
        const std::string fileName = AfterLastSlash(p);
        p = ReplaceAll(std::move(p), fileName, "");
        ReplaceChar(p, '/', '_');
        name = p + std::string(kBundleSuffix);
    }
    CheckAbNameLength(name);
    // Applies to the shader bundle's name as well, so bundle names from here have no ASCII
    // capitals. The length stays the same, so checking it earlier makes no difference.
    std::transform(name.begin(), name.end(), name.begin(), LowerAscii);
    return name;
}

// Only reports: the answer is true for a long name too, and GetAbName goes on to use it.
bool PathUtility::CheckAbNameLength(std::string_view path) {
    if (path.size() >= kAbNameLengthLimit) {
        engine::log::Error("the assetbundle name is too long bigger than 100 the path is " +
                           std::string(path));
    }
    return true;
}

std::string PathUtility::GetAssetName(std::string_view path) {
    const std::string last = AfterLastSlash(GetResourcesPathToProjectPath(path));
    // Cuts at the first dot, so "ui/a.b.png" gives "a". Without a dot find returns npos and the
    // whole name stays.
    return last.substr(0, last.find('.'));
}

std::string PathUtility::GetAssetNamePath(std::string_view assetName) {
    // The bundle list is the one asset addressed by its bare name; other names get the resources
    // folder in front.
    if (assetName == BundleListAssetName) {
        return std::string(assetName);
    }
    return std::string(ProjectResourcesFolder) + "/" + std::string(assetName);
}

std::string PathUtility::GetAssetPath(std::string_view resource,
                                      std::span<const std::string> assetNames,
                                      std::span<const std::string> scenePaths) {
    // A name without a slash is not compared at all: it stands for the bundle's first asset. If
    // the bundle has only scenes, the search below runs instead.
    if (resource.find('/') == std::string_view::npos && !assetNames.empty()) {
        return assetNames.front();
    }
    const std::string wanted =
        StartsWith(resource, ProjectResourcesFolder)
            ? std::string(resource)
            : std::string(ProjectResourcesFolder) + "/" + std::string(resource);
    // Assets are searched before scenes, so an asset wins over a scene of the same name. The spans
    // are only views, so no names are copied here.
    for (const auto& names : {assetNames, scenePaths}) {
        for (const std::string& name : names) {
            if (EqualsIgnoreCase(name, wanted)) {
                // Returns the spelling stored in the bundle, which may differ in case from the one
                // asked for. The empty text below means that nothing matched.
                return name;
            }
        }
    }
    return {};
}

std::string PathUtility::GetAbPath(std::string_view resource) {
    // Checked before joining, since ".." or an absolute name could lead out of the folder. Callers
    // have to treat the empty result as a refusal.
    if (!IsSafeRelativePath(resource)) {
        engine::log::Error(engine::Format(
            "GetAbPath refused the bundle name \"{0}\": it would reach outside the folder of "
            "packed files",
            resource));
        return {};
    }
    const std::string& folder = AssetBundlePath();
    // Avoids a doubled slash. With an empty folder the name stays relative instead of becoming
    // "/name", and an empty name gives the folder itself.
    if (resource.empty() || folder.empty() || folder.back() == '/') {
        return folder + std::string(resource);
    }
    return folder + "/" + std::string(resource);
}

std::string PathUtility::GetDivPlatformNativeUrlPath(std::string_view _path) {
    return std::string(_path);
}

// A fragment may match anywhere in the path, and case matters. "audios/ui/click.wav" gives
// "audios_ui.assetbundle". Unlike GetAbName the result keeps its capitals. None means that no
// fragment applies.
std::optional<std::string> PathUtility::CheckCustomPath(std::string_view path) {
    for (const std::string& fragment : CustomPath()) {
        if (path.find(fragment) != std::string_view::npos) {
            std::string name = fragment;
            ReplaceChar(name, '/', '_');
            ReplaceChar(name, '.', '_');
            return name + std::string(kBundleSuffix);
        }
    }
    return std::nullopt;
}

// Judges the text alone and does not ask the file system, so links are not resolved. Separators
// are unified first, so "..\x" is refused just like "../x".
bool PathUtility::IsSafeRelativePath(std::string_view path) {
    const std::string p = FormatPath(path);
    // C file functions stop at a NUL, so the name they open would be shorter than the one checked
    // here.
    if (p.find('\0') != std::string::npos || StartsWith(p, "/")) {
        return false;
    }
    // Refuses "C:x" as well as "C:/x", since both name a drive rather than a place below the
    // folder.
    const bool driveLetter = p.size() >= 2 && p[1] == ':' &&
                             ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
    if (driveLetter) {
        return false;
    }
    std::size_t start = 0;
    while (start <= p.size()) {
        // Compares whole segments: "a/../b" is refused, while "a..b" and "..." pass. min turns
        // npos into the text's size, so the last segment is checked too, and `start` then lies
        // past the end and stops the loop. An empty path has one empty segment and passes.
        const std::size_t end = std::min(p.find('/', start), p.size());
        if (std::string_view(p).substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}
