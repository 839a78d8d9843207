// Reading one entry of an open zip archive whole, in blocks of 4096 bytes: shared by the
// application package reader and the bundles, which differ only in how they report a failure.
//
// Every entry is read against two caps, so that a small archive cannot make one read take
// gigabytes of memory and seconds of inflating: its declared size (the central directory's) may
// not exceed kMaxEntryBytes, and reading stops with an error as soon as the entry gives more
// bytes than it declared (or, with no declared size, more than kMaxEntryBytes). An entry that
// ends before its declared size, a failed read or a failed checksum is an error too.
#pragma once

#include <zip.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zip_entry {

inline constexpr std::size_t kBlockSize = 4096;
// The most one entry may hold: the largest shipped entry, the CJK font, is about 5 MiB.
inline constexpr std::uint64_t kMaxEntryBytes = 64 * 1024 * 1024;

// The text of a libzip error code.
std::string ErrorText(int code);

// Reads the entry at `index` into `bytes` (a byte vector or a string). Returns the empty text on
// success, else the cause of the failure (and `bytes` holds what was read before it).
template <class Buffer>
std::string Read(zip_t* archive, zip_uint64_t index, Buffer& bytes);

extern template std::string Read(zip_t*, zip_uint64_t, std::string&);
extern template std::string Read(zip_t*, zip_uint64_t, std::vector<std::uint8_t>&);

}  // namespace zip_entry
