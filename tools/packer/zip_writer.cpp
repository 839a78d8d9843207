/*
 * Collects zip entries in memory and writes them out as one archive. WriteTo builds the archive
 * next to the target under the added suffix ".part", compares the two, and then either drops the
 * new file or renames it over the old one. A failure while the archive is being built thus leaves
 * the old target in place. Entries are written in the order they were added, so that order shows
 * in the bytes.
 */
#include "zip_writer.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "pack_error.h"

namespace packer {
namespace fs = std::filesystem;

namespace {

// 2020-01-01 00:00 UTC: any fixed time does; zip times cannot go before 1980.
constexpr time_t kEntryTime = 1577836800;

// Returns a copy, since the text belongs to the archive and must survive zip_discard.
std::string ZipErrorText(zip_t* archive) {
    return zip_error_strerror(zip_get_error(archive));
}

bool SameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // Comparing the sizes first saves reading files that must differ. A target that does not exist
    // yet counts as different.
    if (!fs::exists(b, ec) || fs::file_size(a, ec) != fs::file_size(b, ec)) {
        return false;
    }
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

void WriteEmptyZip(const fs::path& file) {
    // The end-of-central-directory record alone: a zip with no entries (libzip writes no file
    // for an empty archive).
    static const unsigned char kEmpty[22] = {0x50, 0x4B, 0x05, 0x06};
    // The array's initialiser gives four bytes; the language sets the other 18 to zero.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(kEmpty), sizeof kEmpty);
    if (!out) {
        throw PackError(file.string(), "cannot be written");
    }
}

}  // namespace

void ZipWriter::Add(std::string name, std::vector<std::uint8_t> bytes, bool compress) {
    entries_.push_back({std::move(name), std::move(bytes), compress});
}

void ZipWriter::WriteTo(const fs::path& target) const {
    const fs::path temp = target.string() + ".part";
    std::error_code ec;
    // An error here is not reported on its own: without the folder, writing the archive fails and
    // throws.
    fs::create_directories(target.parent_path(), ec);
    // Clears what an interrupted run may have left.
    fs::remove(temp, ec);
    if (entries_.empty()) {
        WriteEmptyZip(temp);
    } else {
        int error = 0;
        zip_t* archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive) {
            zip_error_t e;
            zip_error_init_with_code(&e, error);
            const std::string text = zip_error_strerror(&e);
            zip_error_fini(&e);
            throw PackError(temp.string(), "cannot be created (" + text + ")");
        }
        for (const Entry& entry : entries_) {
            // The buffers outlive zip_close, which is when libzip reads them.
            zip_source_t* source =
                zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
            const zip_int64_t index =
                source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
            if (index < 0) {
                const std::string text = ZipErrorText(archive);
                if (source) {
                    // A successful zip_file_add takes over the source, so it is freed here only
                    // when the call failed. The error text is fetched before anything is released.
                    zip_source_free(source);
                }
                zip_discard(archive);
                throw PackError(target.string(), "cannot add " + entry.name + " (" + text + ")");
            }
            const auto u = static_cast<zip_uint64_t>(index);
            zip_set_file_compression(archive, u, entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
            zip_file_set_mtime(archive, u, kEntryTime, 0);
        }
        if (zip_close(archive) != 0) {
            const std::string text = ZipErrorText(archive);
            // A failed zip_close leaves the archive open, so it still has to be discarded; a
            // successful one frees it.
            zip_discard(archive);
            throw PackError(target.string(), "cannot be written (" + text + ")");
        }
    }
    if (SameBytes(temp, target)) {
        fs::remove(temp, ec);
        return;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        throw PackError(target.string(), "cannot be replaced (" + ec.message() + ")");
    }
}

std::vector<std::uint8_t> ReadFileBytes(const fs::path& file, const std::string& display) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw PackError(display, "cannot be read");
    }
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives an empty vector, not an error.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw PackError(display, "cannot be read");
    }
    return bytes;
}

}  // namespace packer
