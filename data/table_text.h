// Table text: finding the lines and cells of a table text, shared by the table loader and the
// cleaner of table texts. A line ends with CR LF (a CR alone is part of the line, and text
// after the last CR LF is no line); cells are split at every tab.
//
// Lines and cells are short (a few bytes to a few dozen), so they are searched for eight bytes
// at a time inline rather than through a library call per cell, which on a long table costs as
// much as reading the cells.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "data/scalar_text.h"

namespace table_text {

inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr char kCellSeparator = '\t';
inline constexpr char kComment = '#';

// The first `byte` in [pos, end), or `end`. Bytes are read up to `limit` (at or past `end`), so
// a caller that knows the text goes on past `end` lets the search read whole words there.
inline const char* Find(const char* pos, const char* end, const char* limit, char byte) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
        const std::uint64_t pattern = kOnes * static_cast<unsigned char>(byte);
        while (pos < end && limit - pos >= 8) {
            std::uint64_t word;
            std::memcpy(&word, pos, sizeof word);
            // A byte of `word` equal to `byte` becomes 0 here, and the lowest 0 byte sets the
            // lowest high bit below (higher ones may be false, and are never looked at).
            const std::uint64_t diff = word ^ pattern;
            const std::uint64_t zeros = (diff - kOnes) & ~diff & kHighBits;
            if (zeros != 0) {
                const char* found = pos + (std::countr_zero(zeros) >> 3);
                return found < end ? found : end;
            }
            pos += sizeof word;
        }
    }
    while (pos < end && *pos != byte) {
        ++pos;
    }
    return pos < end ? pos : end;
}

// The first byte in [pos, end) that is `a` or `b`, or `end`; reads as Find does.
inline const char* FindEither(const char* pos, const char* end, const char* limit, char a, char b) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
        const std::uint64_t patternA = kOnes * static_cast<unsigned char>(a);
        const std::uint64_t patternB = kOnes * static_cast<unsigned char>(b);
        while (pos < end && limit - pos >= 8) {
            std::uint64_t word;
            std::memcpy(&word, pos, sizeof word);
            // As in Find, for each byte; the lowest high bit of either marks the first match.
            const std::uint64_t diffA = word ^ patternA;
            const std::uint64_t diffB = word ^ patternB;
            const std::uint64_t zeros =
                ((diffA - kOnes) & ~diffA & kHighBits) | ((diffB - kOnes) & ~diffB & kHighBits);
            if (zeros != 0) {
                const char* found = pos + (std::countr_zero(zeros) >> 3);
                return found < end ? found : end;
            }
            pos += sizeof word;
        }
    }
    while (pos < end && *pos != a && *pos != b) {
        ++pos;
    }
    return pos < end ? pos : end;
}

// How many times `byte` occurs in `text`, sixteen bytes at a time: each lane of `sums` adds
// one for every match in its column of blocks, and is emptied into `count` before it can wrap.
inline std::size_t Count(std::string_view text, char byte) {
    using Lanes = std::uint8_t __attribute__((vector_size(16)));
    constexpr std::size_t kLanes = sizeof(Lanes);
    constexpr std::size_t kBlocksPerRound = 255;
    const Lanes pattern = Lanes{} + static_cast<std::uint8_t>(byte);
    std::size_t count = 0;
    std::size_t i = 0;
    while (text.size() - i >= kLanes) {
        const std::size_t blocks = std::min((text.size() - i) / kLanes, kBlocksPerRound);
        Lanes sums{};
        for (std::size_t block = 0; block < blocks; ++block, i += kLanes) {
            Lanes bytes;
            std::memcpy(&bytes, text.data() + i, kLanes);
            // A lane that matches compares as all ones, 255: taking it away adds one.
            sums -= reinterpret_cast<Lanes>(bytes == pattern);
        }
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            count += sums[lane];
        }
    }
    for (; i < text.size(); ++i) {
        count += text[i] == byte ? 1 : 0;
    }
    return count;
}

// Whether the first character of `text` that is not white space is `open`.
inline bool OpensWith(std::string_view text, char open) {
    const std::size_t first = scalar_text::SkipWhiteSpace(text, 0);
    return first < text.size() && text[first] == open;
}

// Complete lines of a table text, each ended by CR LF, in order.
class LineReader {
public:
    explicit LineReader(std::string_view text)
        : pos_(text.data()), end_(text.data() + text.size()) {}
    bool Next(std::string_view& line) {
        for (const char* from = pos_;;) {
            const char* cr = Find(from, end_, end_, kLineEnd.front());
            if (end_ - cr < 2) {
                return false;
            }
            if (cr[1] == kLineEnd.back()) {
                line = std::string_view(pos_, static_cast<std::size_t>(cr - pos_));
                pos_ = cr + kLineEnd.size();
                return true;
            }
            from = cr + 1;
        }
    }

    // Where the next line starts.
    const char* Position() const { return pos_; }

private:
    const char* pos_;
    const char* end_;
};

// Cells of one line, split at every tab: a line of n tabs has n + 1 cells.
class CellReader {
public:
    explicit CellReader(std::string_view line) : line_(line) {}
    bool Next(std::string_view& cell) {
        if (done_) {
            return false;
        }
        const std::size_t end = line_.find(kCellSeparator, pos_);
        if (end == std::string_view::npos) {
            cell = line_.substr(pos_);
            done_ = true;
        } else {
            cell = line_.substr(pos_, end - pos_);
            pos_ = end + 1;
        }
        return true;
    }

private:
    std::string_view line_;
    std::size_t pos_ = 0;
    bool done_ = false;
};

}  // namespace table_text
