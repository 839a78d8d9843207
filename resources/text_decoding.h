// Decoding of resource texts to UTF-8. A text file of the game picks its encoding by its first
// bytes: EF BB BF is UTF-8, FF FE is UTF-16 little-endian, anything else is GBK (code page
// 936), so UTF-8 without a mark reads correctly only when it is plain ASCII. The mark is
// dropped, so a decoded text never begins with U+FEFF.
//
// Bytes that are not valid in their encoding become U+FFFD each and decoding goes on; nothing
// else is lost. GBK and UTF-16 go through iconv (glibc), one converter per call, so decoding
// is safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

enum class TextEncoding { UTF8, UTF16LE, GBK };

namespace text_decoding {

// The encoding the first bytes announce (GBK when they announce none).
TextEncoding Detect(std::span<const std::uint8_t> bytes);
// Detects the encoding, drops the mark and decodes.
std::string DecodeResourceText(std::span<const std::uint8_t> bytes);
// The same for bytes held in a string; valid UTF-8 and ASCII are decoded in place.
std::string DecodeResourceText(std::string bytes);
// Decodes bytes known to be in `encoding`; a leading mark of that encoding is dropped.
std::string Decode(std::span<const std::uint8_t> bytes, TextEncoding encoding);
// Length of the well-formed UTF-8 sequence that starts the `left` bytes at `s` (1 for ASCII),
// or 0 when they start none: overlong forms, surrogates, values above U+10FFFF and sequences
// cut short are not well-formed.
std::size_t Utf8SequenceLength(const std::uint8_t* s, std::size_t left);

}  // namespace text_decoding
