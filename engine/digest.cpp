/*
 * Computes MD5 digests through libcrypto, in one call for bytes in memory and block by block for a
 * file, and turns a digest into hexadecimal text. The streaming context keeps file hashing to one
 * 64 KiB block of memory whatever the file's size. The two small deleters let unique_ptr release
 * the file and the context on every return path.
 */
#include "engine/digest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

#include "engine/assert.h"

namespace engine::md5 {

namespace {

struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

Digest OfBytes(std::string_view bytes) {
    Digest digest{};
    unsigned int length = 0;
    const int ok =
        EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr);
    BH_ASSERT(ok == 1 && length == digest.size(), "MD5 is always available in libcrypto");
    return digest;
}

std::optional<Digest> OfFile(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return std::nullopt;
    }
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    BH_ASSERT(context != nullptr, "an MD5 context can be made");
    const int initialised = EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr);
    BH_ASSERT(initialised == 1, "MD5 is available");
    char block[64 * 1024];
    for (;;) {
        const std::size_t read = std::fread(block, 1, sizeof block, file.get());
        if (read > 0) {
            EVP_DigestUpdate(context.get(), block, read);
        }
        // A short read means end of file or an error, and only ferror tells them apart. A
        // 150000-byte file reads 65536, 65536 and then 18928 bytes, which ends the loop; a file of
        // exactly 65536 bytes needs one more read that returns 0.
        if (read < sizeof block) {
            if (std::ferror(file.get())) {
                return std::nullopt;  // a folder, or a read error part-way
            }
            break;
        }
    }
    Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest.data(), &length);
    return digest;
}

std::string Hex(const Digest& digest, bool upperCase, std::size_t first, std::size_t count) {
    BH_ASSERT(first + count <= digest.size(), "the digits lie inside the digest");
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = first; i < first + count; ++i) {
        // High half first: byte 0x3C becomes "3c".
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 0x0F];
    }
    return out;
}

}  // namespace engine::md5
