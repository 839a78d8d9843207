/*
 * Fetches one entry of a zip archive, as bytes or as decoded text. The public overloads all end in
 * ReadEntry, which checks the path, opens the archive, locates the entry and reads it whole. They
 * differ only in the buffer type and in whether the package path is given or taken from
 * PathUtility. No archive handle outlives a call.
 */
#include "resources/package_reader.h"

#include <zip.h>

#include <memory>

#include "engine/log.h"
#include "resources/path_utility.h"
#include "resources/text_decoding.h"
#include "resources/zip_entry.h"

namespace {

// zip_discard closes without writing anything back, which suits a read-only archive; unique_ptr
// skips it for a null handle.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// Logs both the cause and the message callers look for, and gives no data.
std::nullopt_t Failed(const std::string& cause, const std::string& resource) {
    // The nullopt returned below converts to an optional of either buffer type, so ReadEntry can
    // return this call directly.
    engine::log::Error(cause);
    engine::log::Info("error!!!!!!!!!GetResourceData the resource is " +
                      PathUtility::GetUniquePath(resource));
    return std::nullopt;
}

// Reads the entry of `resource` into a Buffer of bytes (a byte array, or a string when the
// caller decodes it in place).
template <class Buffer>
std::optional<Buffer> ReadEntry(const std::string& packagePath, const std::string& resource) {
    // Checked before any name is built: c_str() below would cut the entry name at an embedded NUL
    // and look up a different entry.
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
                                     packagePath, zip_entry::ErrorText(openError)),
                      resource);
    }
    // Flags of 0 ask for an exact, case-sensitive match on the full entry name; a negative index
    // means there is none.
    const zip_int64_t index = zip_name_locate(archive.get(), entry.c_str(), 0);
    if (index < 0) {
        return std::nullopt;
    }
    Buffer bytes;
    const std::string readError =
        zip_entry::Read(archive.get(), static_cast<zip_uint64_t>(index), bytes);
    // An empty error text means success; on failure, whatever was read into `bytes` is dropped.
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

std::string PackageReader::OpenError(const std::string& packagePath) {
    int openError = 0;
    Archive archive(zip_open(packagePath.c_str(), ZIP_RDONLY, &openError));
    // The archive is closed again on return, so a success here holds nothing open for a later
    // read.
    return archive ? std::string() : zip_entry::ErrorText(openError);
}

std::optional<PackageReader::Bytes> PackageReader::GetResourceData(const std::string& resource) {
    // The default path is asked for on each call, so a later Configure takes effect on the next
    // read.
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
    // Reading straight into a string lets the decoder take over the buffer by move. A missing
    // entry and a failed read both end as the empty text; GetResourceData tells no data from an
    // empty entry.
    auto bytes = ReadEntry<std::string>(packagePath, resource);
    return bytes ? text_decoding::DecodeResourceText(std::move(*bytes)) : std::string();
}
