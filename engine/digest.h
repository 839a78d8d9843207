// Digests: MD5 (libcrypto EVP) of bytes and of files, and their hexadecimal forms. The table
// layer names table texts by it and the resource utilities name files by it.
//
// Limits: MD5 serves as a change check of content, never as a security measure.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::md5 {

using Digest = std::array<std::uint8_t, 16>;

Digest OfBytes(std::string_view bytes);
// The digest of a file's bytes, or none when it cannot be opened or read.
std::optional<Digest> OfFile(const std::string& path);
// Hexadecimal digits of bytes [first, first + count) of the digest.
std::string Hex(const Digest& digest, bool upperCase, std::size_t first = 0,
                std::size_t count = 16);

}  // namespace engine::md5
