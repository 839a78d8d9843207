/*
 * Wraps a libzip handle so that entries can be looked up and read by name. Open is the only way to
 * get an object, so the handle is valid for the object's whole life. Has and Read both check the
 * name before libzip sees it, and Read turns every failure into one logged line and no data.
 */
#include "resources/bundle_archive.h"

#include <zip.h>

#include "engine/log.h"
#include "resources/path_utility.h"
#include "resources/zip_entry.h"

std::unique_ptr<BundleArchive> BundleArchive::Open(const std::string& file, std::string name) {
    if (file.empty()) {
        // The path was refused already (GetAbPath logs why).
        engine::log::Error(engine::Format("Bundle {0}: no file to open", name));
        return nullptr;
    }
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        engine::log::Error(engine::Format("Bundle {0}: cannot open {1}: {2}", name, file,
                                          zip_entry::ErrorText(error)));
        return nullptr;
    }
    return std::unique_ptr<BundleArchive>(new BundleArchive(archive, std::move(name)));
}

BundleArchive::~BundleArchive() {
    // Closes the handle without writing anything back to the file.
    zip_discard(archive_);
}

bool BundleArchive::Has(std::string_view entry) const {
    // An unsafe name simply counts as absent here, without the error that Read logs.
    return PathUtility::IsSafeRelativePath(entry) &&
           zip_name_locate(archive_, std::string(entry).c_str(), 0) >= 0;
}

std::optional<BundleArchive::Bytes> BundleArchive::Read(std::string_view entry) const {
    if (!PathUtility::IsSafeRelativePath(entry) || entry.empty()) {
        engine::log::Error(engine::Format(
            "Bundle {0}: refused the entry \"{1}\": it would reach outside the bundle", name_,
            entry));
        return std::nullopt;
    }
    // libzip needs a NUL-terminated name, which a string_view does not promise.
    const std::string entryName(entry);
    const zip_int64_t index = zip_name_locate(archive_, entryName.c_str(), 0);
    if (index < 0) {
        return std::nullopt;
    }
    auto fail = [&](const std::string& cause) -> std::optional<Bytes> {
        engine::log::Error(
            engine::Format("Bundle {0}: cannot read the entry {1}: {2}", name_, entryName, cause));
        return std::nullopt;
    };
    Bytes bytes;
    // An empty cause means success; otherwise the bytes read so far are dropped.
    if (std::string cause = zip_entry::Read(archive_, static_cast<zip_uint64_t>(index), bytes);
        !cause.empty()) {
        return fail(cause);
    }
    return bytes;
}
