/*
 * Sorts resource paths into kinds by extension and reads the size, time stamp and MD5 digests of
 * files. A path's extension is looked up in one table to give a ResourceType, which a switch then
 * turns into the AssetKind to load. The functions differ in what they accept and how they fail:
 * GetResourceTimeStamp and ComputeResourceHash resolve a resource path through PathUtility and
 * answer 0 or empty text on failure, while GetResourceSize and ComputeHash use the file name as
 * given and throw std::system_error.
 */
#include "resources/resources_utility.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <utility>

#include "engine/digest.h"
#include "resources/path_utility.h"

namespace {

struct ExtensionType {
    std::string_view extension;
    ResourceType type;
};

// Searched from the top, first match wins. Entries need the leading dot and lower-case letters,
// because only the path's extension is lower-cased before the comparison; an entry with a capital
// would never match.
constexpr std::array kExtensions = {
    ExtensionType{".cs", ResourceType::script},
    ExtensionType{".js", ResourceType::script},
    ExtensionType{".boo", ResourceType::script},
    ExtensionType{".dll", ResourceType::script},
    ExtensionType{ResourcesUtility::SceneExtension, ResourceType::scene},
    ExtensionType{".prefab", ResourceType::prefab},
    ExtensionType{".controller", ResourceType::controller},
    ExtensionType{".fbx", ResourceType::fbx},
    ExtensionType{".obj", ResourceType::fbx},
    ExtensionType{".mp3", ResourceType::audio},
    ExtensionType{".ogg", ResourceType::audio},
    ExtensionType{".wav", ResourceType::audio},
    ExtensionType{".aif", ResourceType::audio},
    ExtensionType{".and", ResourceType::audio},
    ExtensionType{".mat", ResourceType::material},
    ExtensionType{".physicmaterial", ResourceType::physicMaterial},
    ExtensionType{".anim", ResourceType::anim},
    ExtensionType{".mask", ResourceType::mask},
    ExtensionType{".shader", ResourceType::shader},
    ExtensionType{".cginc", ResourceType::shader},
    ExtensionType{".ttf", ResourceType::font},
    ExtensionType{".otf", ResourceType::font},
    ExtensionType{".fontsettings", ResourceType::font},
    ExtensionType{".mp4", ResourceType::mp4},
    ExtensionType{".png", ResourceType::texture},
    ExtensionType{".jpg", ResourceType::texture},
    ExtensionType{".jpeg", ResourceType::texture},
    ExtensionType{".tga", ResourceType::texture},
    ExtensionType{".tif", ResourceType::texture},
    ExtensionType{".tiff", ResourceType::texture},
    ExtensionType{".psd", ResourceType::texture},
    ExtensionType{".bmp", ResourceType::texture},
    ExtensionType{".gif", ResourceType::texture},
    ExtensionType{".iff", ResourceType::texture},
    ExtensionType{".pict", ResourceType::texture},
    ExtensionType{".exr", ResourceType::texture},
    ExtensionType{".cubemap", ResourceType::texture},
    ExtensionType{".guiskin", ResourceType::texture},
    ExtensionType{".tsv", ResourceType::texture},
    ExtensionType{".bytes", ResourceType::bytes},
    ExtensionType{".asset", ResourceType::asset},
    ExtensionType{".shadervariants", ResourceType::shadervariants},
    ExtensionType{".spm", ResourceType::speedTree},
    ExtensionType{".terrainlayer", ResourceType::terrainLayer},
    ExtensionType{".flare", ResourceType::flare},
    ExtensionType{".sbsar", ResourceType::sbsar},
    ExtensionType{".tab", ResourceType::table},
    ExtensionType{".physicsmaterial2d", ResourceType::physicsMaterial2D},
    ExtensionType{".rendertexture", ResourceType::renderTexture},
    ExtensionType{".txt", ResourceType::text},
    ExtensionType{".json", ResourceType::text},
};

// Seconds from 1601-01-01 to 1970-01-01, and 100-ns intervals per second.
constexpr std::int64_t kEpochDifferenceSeconds = 11644473600;
constexpr std::int64_t kTicksPerSecond = 10'000'000;

// Throws for a directory as well as for a failed stat. The directory test is needed because stat
// succeeds on a folder, and its size would otherwise pass for a file's.
struct stat StatOrRaise(const std::string& filename) {
    struct stat info {};
    if (::stat(filename.c_str(), &info) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot open " + filename);
    }
    if (S_ISDIR(info.st_mode)) {
        throw std::system_error(EISDIR, std::generic_category(), "cannot open " + filename);
    }
    return info;
}

}  // namespace

// Uses only the last extension of the last path part, in either slash style. "ui/Icon.PNG" gives
// ".png" and so texture; "v1.2/readme" gives unknow, because the folder is cut off before the dot
// is searched for.
ResourceType ResourcesUtility::GetResourceTypeByPath(std::string_view resource) {
    const std::size_t slash = resource.find_last_of("/\\");
    const std::string_view last =
        slash == std::string_view::npos ? resource : resource.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    if (dot == std::string_view::npos) {
        return ResourceType::unknow;
    }
    std::string extension(last.substr(dot));
    // Folds A to Z by hand, so the result does not depend on the locale and other bytes stay as
    // they are.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    for (const ExtensionType& entry : kExtensions) {
        if (entry.extension == extension) {
            return entry.type;
        }
    }
    return ResourceType::unknow;
}

AssetKind ResourcesUtility::TypeOfResource(ResourceType type) {
    switch (type) {
        case ResourceType::prefab:
        case ResourceType::fbx:
            return AssetKind::NodeTemplate;
        case ResourceType::controller:
            return AssetKind::AnimationController;
        case ResourceType::audio:
            return AssetKind::AudioClip;
        case ResourceType::material:
            return AssetKind::Material;
        case ResourceType::physicMaterial:
            return AssetKind::PhysicMaterial;
        case ResourceType::shader:
            return AssetKind::Shader;
        case ResourceType::font:
            return AssetKind::Font;
        case ResourceType::shadervariants:
            return AssetKind::ShaderVariantCollection;
        case ResourceType::physicsMaterial2D:
            return AssetKind::PhysicsMaterial2D;
        case ResourceType::renderTexture:
            return AssetKind::RenderTexture;
        case ResourceType::text:
            return AssetKind::TextAsset;
        // Kinds without a case of their own, such as texture, scene and table, load as Any. A new
        // ResourceType also ends up here until it gets a case.
        default:
            return AssetKind::Any;
    }
}

// "sounds/ui/Click.mp3" goes through audio to AudioClip; an unlisted extension goes through unknow
// to Any.
AssetKind ResourcesUtility::TypeOfResource(std::string_view resource) {
    return TypeOfResource(GetResourceTypeByPath(resource));
}

// Gives 100-ns intervals since 1601, or 0 when stat fails. The offset is 134774 days of 86400
// seconds. A file changed 1.5 seconds after the start of 1970 gives 11644473601 * 10000000 +
// 5000000 = 116444736015000000.
std::int64_t ResourcesUtility::GetResourceTimeStamp(std::string_view resource) {
    struct stat info {};
    if (::stat(PathUtility::ResourcesPathToFullPath(resource).c_str(), &info) != 0) {
        return 0;
    }
    // Widened to 64 bits before the sum and product, which are far beyond 32 bits.
    return (static_cast<std::int64_t>(info.st_mtim.tv_sec) + kEpochDifferenceSeconds) *
               kTicksPerSecond +
           info.st_mtim.tv_nsec / 100;
}

std::int64_t ResourcesUtility::GetResourceSize(const std::string& filename) {
    return static_cast<std::int64_t>(StatOrRaise(filename).st_size);
}

std::string ResourcesUtility::ComputeHash(const std::string& filename) {
    // Called only for its exception: a missing file or a directory is reported as "cannot open",
    // before a failed digest can be reported as "cannot read".
    StatOrRaise(filename);
    const auto digest = engine::md5::OfFile(filename);
    if (!digest) {
        // EIO stands in when errno is 0, since a zero code would read as success in the exception.
        throw std::system_error(errno ? errno : EIO, std::generic_category(),
                                "cannot read " + filename);
    }
    return engine::md5::Hex(*digest, true);
}

// Hashes the bytes of the text itself, never a file of that name. It passes Hex the opposite flag
// to ComputeHash, so do not assume that the two give identical text for identical bytes.
std::string ResourcesUtility::ComputeStrHash(std::string_view str) {
    return engine::md5::Hex(engine::md5::OfBytes(str), false);
}

// Covers the file and the ".meta" file beside it, so a change to either one shows in the result.
// Each supplies 8 digest bytes, or 16 digits, which makes 32 in all, as long as one full MD5 text.
// If either cannot be hashed the result is empty, so two empty results do not mean equal
// resources.
std::string ResourcesUtility::ComputeResourceHash(std::string_view resource) {
    const std::string full = PathUtility::ResourcesPathToFullPath(resource);
    const auto file = engine::md5::OfFile(full);
    const auto meta = engine::md5::OfFile(full + ".meta");
    if (!file || !meta) {
        return {};
    }
    // Digits 8 to 23: bytes 4 to 11 of each digest.
    return engine::md5::Hex(*file, true, 4, 8) + engine::md5::Hex(*meta, true, 4, 8);
}
