// ResourcesUtility: classifies a resource by its extension and computes digests, sizes and
// time stamps of resource files (the packer and other tools use the file operations).
//
// Scene files of this game are templates with the extension ".scene". Extensions are matched
// after ASCII lower-casing. The file operations raise std::system_error for a file that cannot
// be opened or read, except ComputeResourceHash, which answers with the empty text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "resources/resource_type.h"

class ResourcesUtility {
public:
    static constexpr std::string_view SceneExtension = ".scene";

    static ResourceType GetResourceTypeByPath(std::string_view resource);
    static AssetKind TypeOfResource(ResourceType type);
    static AssetKind TypeOfResource(std::string_view resource);

    // Last write time (UTC) of the resource's file in 100-nanosecond intervals since
    // 1601-01-01 00:00 UTC; 0 (that very moment) for a file that does not exist.
    static std::int64_t GetResourceTimeStamp(std::string_view resource);
    static std::int64_t GetResourceSize(const std::string& filename);
    // MD5 of the file's bytes, 32 upper-case hexadecimal digits.
    static std::string ComputeHash(const std::string& filename);
    // MD5 of the UTF-8 bytes of `str`, 32 lower-case hexadecimal digits.
    static std::string ComputeStrHash(std::string_view str);
    // The middle 16 digits of the upper-case MD5 of the resource's file, then those of its
    // ".meta" file; the empty text when either cannot be read.
    static std::string ComputeResourceHash(std::string_view resource);
};
