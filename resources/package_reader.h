// PackageReader: raw files of the application package (a zip archive, PathUtility::AssetsPath)
// by resource path: the bytes of one entry and their decoded text. This is how table texts
// reach the table database.
//
// The entry of a resource path is "assets/" + its unique path + ".assetbundle" (the table
// "tables/RoleConfig.tab" is "assets/tables_RoleConfig.tab.assetbundle"). Every read opens the
// archive anew and closes it again, so a rebuilt package is seen at once.
//
// Failures never reach the caller as anything but "no data": a missing entry is silent; a
// resource path that would reach outside the package ("..", absolute, a NUL) is refused with a
// logged error; a package that cannot be opened or an entry that cannot be read whole (a
// truncated or corrupt archive, a wrong checksum) logs the cause as an error and then
// "error!!!!!!!!!GetResourceData the resource is <unique path>" as information. Safe to call
// from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PackageReader {
public:
    using Bytes = std::vector<std::uint8_t>;

    // The package entry that holds the raw file of `resource`.
    static std::string EntryName(std::string_view resource);

    // Why the package at `packagePath` cannot be opened as a zip archive ("" when it can);
    // nothing is logged.
    static std::string OpenError(const std::string& packagePath);

    // The entry's bytes, or none (missing entry, refused path, unreadable package).
    static std::optional<Bytes> GetResourceData(const std::string& resource);
    static std::optional<Bytes> GetResourceData(const std::string& packagePath,
                                                const std::string& resource);
    // The entry decoded by its byte-order mark (text_decoding.h); the empty text when there is
    // no data.
    static std::string GetResourceText(const std::string& resource);
    static std::string GetResourceText(const std::string& packagePath, const std::string& resource);
};
