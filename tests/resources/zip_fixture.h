// Writes small zip archives for the package tests (with libzip, as the packer will).
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

// Helpers that write zip archives and plain files and read files back, with ZipEntry describing
// one archive member.
struct ZipEntry {
    std::string name;
    std::string bytes;
    bool stored = false;  // kept uncompressed instead of deflated
};

inline void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << "zip_open " << error;
    for (const ZipEntry& entry : entries) {
        // The final 0 leaves the buffer with the caller, so entries must stay alive and unchanged
        // until zip_close has read them.
        zip_source_t* source =
            zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        ASSERT_NE(source, nullptr);
        // With the overwrite flag, a repeated name replaces the earlier entry instead of failing.
        const zip_int64_t index =
            zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_OVERWRITE);
        ASSERT_GE(index, 0) << zip_strerror(archive);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // The archive is written here, so write errors surface only at this call.
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Bytes that deflate hardly shrinks, so that compressed entries span several blocks too.
inline std::string NoisyBytes(std::size_t count, unsigned seed = 7) {
    std::string out(count, '\0');
    unsigned state = seed;
    // The same seed always gives the same bytes. Bits 16 to 23 are used because the lowest bits of
    // such a generator repeat after a few steps.
    for (char& c : out) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return out;
}

}  // namespace testing_support
