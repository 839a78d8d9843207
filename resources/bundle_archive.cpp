#include "resources/bundle_archive.h"

#include <zip.h>

#include <algorithm>

#include "engine/log.h"
#include "resources/path_utility.h"

namespace {

constexpr std::size_t kBlockSize = 4096;
// What a declared entry size may reserve up front, so a corrupt header cannot claim gigabytes.
constexpr zip_uint64_t kReserveLimit = 64 * 1024 * 1024;

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

std::unique_ptr<BundleArchive> BundleArchive::Open(const std::string& file, std::string name) {
    if (file.empty()) {
        // The path was refused already (GetAbPath logs why).
        engine::log::Error(engine::Format("Bundle {0}: no file to open", name));
        return nullptr;
    }
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        engine::log::Error(
            engine::Format("Bundle {0}: cannot open {1}: {2}", name, file, ZipErrorText(error)));
        return nullptr;
    }
    return std::unique_ptr<BundleArchive>(new BundleArchive(archive, std::move(name)));
}

BundleArchive::~BundleArchive() {
    zip_discard(archive_);
}

bool BundleArchive::Has(std::string_view entry) const {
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
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
        return fail(zip_strerror(archive_));
    }
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        return fail(zip_strerror(archive_));
    }
    Bytes bytes;
    if (stat.valid & ZIP_STAT_SIZE) {
        bytes.reserve(static_cast<std::size_t>(std::min(stat.size, kReserveLimit)) + kBlockSize);
    }
    std::string readError;
    for (;;) {
        const std::size_t used = bytes.size();
        bytes.resize(used + kBlockSize);
        const zip_int64_t read = zip_fread(file, bytes.data() + used, kBlockSize);
        if (read < 0) {
            readError = zip_file_strerror(file);
            bytes.resize(used);
            break;
        }
        bytes.resize(used + static_cast<std::size_t>(read));
        if (read == 0) {
            break;
        }
    }
    const int closeError = zip_fclose(file);
    if (readError.empty() && closeError != 0) {
        readError = ZipErrorText(closeError);
    }
    if (readError.empty() && (stat.valid & ZIP_STAT_SIZE) && bytes.size() != stat.size) {
        readError =
            engine::Format("the entry ends after {0} of its {1} bytes", bytes.size(), stat.size);
    }
    if (!readError.empty()) {
        return fail(readError);
    }
    return bytes;
}
