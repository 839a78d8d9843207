#include "resources/package_reader.h"

#include <zip.h>

#include <algorithm>
#include <memory>

#include "engine/log.h"
#include "resources/path_utility.h"
#include "resources/text_decoding.h"

namespace {

// Entries are read in blocks of this many bytes.
constexpr std::size_t kBlockSize = 4096;
// What a declared entry size may reserve up front; a corrupt header must not make one read
// claim gigabytes before a single byte has arrived.
constexpr zip_uint64_t kReserveLimit = 64 * 1024 * 1024;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Logs both the cause and the message callers look for, and gives no data.
std::nullopt_t Failed(const std::string& cause, const std::string& resource) {
    engine::log::Error(cause);
    engine::log::Info("error!!!!!!!!!GetResourceData the resource is " +
                      PathUtility::GetUniquePath(resource));
    return std::nullopt;
}

// Reads the entry of `resource` into a Buffer of bytes (a byte array, or a string when the
// caller decodes it in place).
template <class Buffer>
std::optional<Buffer> ReadEntry(const std::string& packagePath, const std::string& resource) {
    if (!PathUtility::IsSafeRelativePath(resource)) {
        engine::log::Error(engine::Format(
            "GetResourceData refused the resource path \"{0}\": it would reach outside the "
            "application package",
            resource));
        return std::nullopt;
    }
    const std::string entry = PackageReader::EntryName(resource);

    int openError = 0;
    Archive archive(zip_open(packagePath.c_str(), ZIP_RDONLY, &openError));
    if (!archive) {
        return Failed(engine::Format("GetResourceData cannot open the application package {0}: {1}",
                                     packagePath, ZipErrorText(openError)),
                      resource);
    }
    const zip_int64_t index = zip_name_locate(archive.get(), entry.c_str(), 0);
    if (index < 0) {
        return std::nullopt;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
        return Failed(engine::Format("GetResourceData cannot read {0} in {1}: {2}", entry,
                                     packagePath, zip_strerror(archive.get())),
                      resource);
    }
    zip_file_t* file = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) {
        return Failed(engine::Format("GetResourceData cannot read {0} in {1}: {2}", entry,
                                     packagePath, zip_strerror(archive.get())),
                      resource);
    }

    Buffer bytes;
    if (stat.valid & ZIP_STAT_SIZE) {
        // One block more, so the last read that finds the end does not grow the array.
        bytes.reserve(static_cast<std::size_t>(std::min(stat.size, kReserveLimit)) + kBlockSize);
    }
    std::string readError;
    for (;;) {
        const std::size_t used = bytes.size();
        bytes.resize(used + kBlockSize);
        const zip_int64_t read = zip_fread(file, &bytes[used], kBlockSize);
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
        return Failed(engine::Format("GetResourceData cannot read {0} in {1}: {2}", entry,
                                     packagePath, readError),
                      resource);
    }
    return bytes;
}

}  // namespace

std::string PackageReader::EntryName(std::string_view resource) {
    return "assets/" + PathUtility::GetUniquePath(resource) + ".assetbundle";
}

std::optional<PackageReader::Bytes> PackageReader::GetResourceData(const std::string& resource) {
    return GetResourceData(PathUtility::AssetsPath(), resource);
}

std::optional<PackageReader::Bytes> PackageReader::GetResourceData(const std::string& packagePath,
                                                                   const std::string& resource) {
    return ReadEntry<Bytes>(packagePath, resource);
}

std::string PackageReader::GetResourceText(const std::string& resource) {
    return GetResourceText(PathUtility::AssetsPath(), resource);
}

std::string PackageReader::GetResourceText(const std::string& packagePath,
                                           const std::string& resource) {
    auto bytes = ReadEntry<std::string>(packagePath, resource);
    return bytes ? text_decoding::DecodeResourceText(std::move(*bytes)) : std::string();
}
