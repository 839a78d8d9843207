#include "resources/zip_entry.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/log.h"

namespace zip_entry {
namespace {

// What a declared size reserves up front at most (the font fits); a bigger entry grows as read.
constexpr zip_uint64_t kReserveLimit = 8 * 1024 * 1024;

}  // namespace

std::string ErrorText(int code) {
    // The text belongs to `error`, so it is copied before zip_error_fini releases it.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

template <class Buffer>
std::string Read(zip_t* archive, zip_uint64_t index, Buffer& bytes) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0) {
        return zip_strerror(archive);
    }
    const bool declared = (stat.valid & ZIP_STAT_SIZE) != 0;
    if (declared && stat.size > kMaxEntryBytes) {
        return engine::Format("the entry declares {0} bytes, more than the {1} an entry may hold",
                              stat.size, kMaxEntryBytes);
    }
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) {
        return zip_strerror(archive);
    }
    const zip_uint64_t limit = declared ? stat.size : kMaxEntryBytes;
    if (declared) {
        // One block more, so the last read that finds the end does not grow the array.
        bytes.reserve(static_cast<std::size_t>(std::min(limit, kReserveLimit)) + kBlockSize);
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
        if (bytes.size() > limit) {
            // A lying header or a deflate bomb: stop before it costs more than it declared.
            readError =
                declared
                    ? engine::Format("the entry inflates beyond its declared {0} bytes", stat.size)
                    : engine::Format("the entry inflates beyond the {0} bytes an entry may hold",
                                     kMaxEntryBytes);
            break;
        }
    }
    const int closeError = zip_fclose(file);
    if (readError.empty() && closeError != 0) {
        readError = ErrorText(closeError);
    }
    if (readError.empty() && (stat.valid & ZIP_STAT_SIZE) && bytes.size() != stat.size) {
        readError =
            engine::Format("the entry ends after {0} of its {1} bytes", bytes.size(), stat.size);
    }
    return readError;
}

template std::string Read(zip_t*, zip_uint64_t, std::string&);
template std::string Read(zip_t*, zip_uint64_t, std::vector<std::uint8_t>&);

}  // namespace zip_entry
