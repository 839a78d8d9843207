/*
 * Walks the chunk or page structure of a sound file in memory and works out its rate, channel
 * count and length from the header fields. ReadClipInfo picks the walker by the opening tags;
 * ReadWav and ReadOgg then step an offset through the bytes, and the first fault sets the error
 * text and ends the read. The byte readers U16, U32 and U64 check no bounds, so the walkers
 * compare sizes before each use. The only state that outlives a call is the constant checksum
 * table in OggCrc.
 */
#include "engine/internal/audio_formats.h"

#include <array>
#include <cstring>

#include "engine/log.h"

namespace engine::audio_internal {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Little-endian, built byte by byte, so neither the alignment of the data nor the byte order of
// the machine matters. The caller must know that at + 1 is inside b.
std::uint16_t U16(Bytes b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(Bytes b, std::size_t at) {
    // Each byte is widened to unsigned before its shift; a plain int would push the top byte into
    // the sign bit. Bytes 44 AC 00 00 (hex) give 0xAC44, which is 44100.
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint64_t U64(Bytes b, std::size_t at) {
    return static_cast<std::uint64_t>(U32(b, at)) |
           (static_cast<std::uint64_t>(U32(b, at + 4)) << 32);
}
// The array type admits only four-character literals plus their terminator. Too few bytes left
// counts as no match, so callers may test a tag before checking the length.
bool Tag(Bytes b, std::size_t at, const char (&tag)[5]) {
    return b.size() >= at + 4 && std::memcmp(b.data() + at, tag, 4) == 0;
}

// WAV encodings the decoder plays.
constexpr std::uint16_t kPcm = 0x0001, kMsAdpcm = 0x0002, kFloat = 0x0003, kALaw = 0x0006,
                        kMuLaw = 0x0007, kImaAdpcm = 0x0011, kExtensible = 0xFFFE;
constexpr int kMaxChannels = 8;
constexpr std::uint32_t kMaxFrequency = 384000;

// Needs the RIFF and WAVE tags already matched by ReadClipInfo. Format fields are gathered from
// the "fmt " chunk and judged only on reaching "data", which always returns; nothing after the
// first data chunk is looked at.
std::optional<ClipInfo> ReadWav(Bytes b, std::string& error) {
    bool haveFormat = false;
    std::uint16_t encoding = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t frequency = 0, byteRate = 0;
    // The first chunk follows the 12 bytes of "RIFF", the file size and "WAVE". That file size is
    // not read: the span's own length sets the limits.
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::uint32_t size = U32(b, at + 4);
        const std::size_t body = at + 8;
        // Cannot wrap below zero, because the loop condition guarantees the 8-byte chunk header
        // fits.
        const std::size_t available = b.size() - body;
        if (Tag(b, at, "fmt ")) {
            // Both the declared size and the bytes really present must cover the 16 fixed bytes
            // read below.
            if (size < 16 || available < 16) {
                error = "WAV format chunk is too short";
                return std::nullopt;
            }
            encoding = U16(b, body);
            channels = U16(b, body + 2);
            frequency = U32(b, body + 4);
            byteRate = U32(b, body + 8);
            blockAlign = U16(b, body + 12);
            bits = U16(b, body + 14);
            // The extensible form puts the real encoding in its sub-format field, so it replaces
            // the marker value before any check sees it.
            if (encoding == kExtensible) {
                if (size < 40 || available < 40) {
                    error = "WAV extensible format chunk is too short";
                    return std::nullopt;
                }
                encoding = U16(b, body + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (Tag(b, at, "data")) {
            // Without the format fields the data cannot be measured, so the order of the two
            // chunks matters.
            if (!haveFormat) {
                error = "WAV data comes before its format chunk";
                return std::nullopt;
            }
            const bool pcmLike =
                encoding == kPcm || encoding == kFloat || encoding == kALaw || encoding == kMuLaw;
            // The ADPCM encodings pass with any bit depth here, since their length comes from the
            // byte rate and not from the sample size.
            const bool supportedBits =
                (encoding == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                (encoding == kFloat && bits == 32) ||
                ((encoding == kALaw || encoding == kMuLaw) && bits == 8) || encoding == kMsAdpcm ||
                encoding == kImaAdpcm;
            // Tested before the bit depth, because supportedBits is also false for an unknown
            // encoding and the message would then blame the wrong field.
            if (!pcmLike && encoding != kMsAdpcm && encoding != kImaAdpcm) {
                error = Format("WAV encoding {0} is not supported", encoding);
                return std::nullopt;
            }
            if (!supportedBits) {
                error = Format("WAV with {0} bits per sample is not supported", bits);
                return std::nullopt;
            }
            if (channels == 0 || channels > kMaxChannels) {
                error = Format("WAV with {0} channels is not supported", channels);
                return std::nullopt;
            }
            if (frequency == 0 || frequency > kMaxFrequency) {
                error = Format("WAV sample rate {0} is not supported", frequency);
                return std::nullopt;
            }
            // The zero test protects the division below. For the pcmLike encodings a block is one
            // frame: 2 channels of 16 bits need 2 * 16 / 8 = 4 bytes.
            if (blockAlign == 0 || (pcmLike && blockAlign != channels * bits / 8)) {
                error = Format("WAV block size {0} does not fit its samples", blockAlign);
                return std::nullopt;
            }
            // A data chunk cut short is read up to its last whole frame (or block).
            const std::size_t dataBytes = std::min<std::size_t>(size, available);
            // Integer division drops a partial tail: 176403 bytes in blocks of 4 give 44100 whole
            // blocks, one second at 44100 Hz.
            const std::size_t blocks = dataBytes / blockAlign;
            double seconds = 0;
            if (pcmLike) {
                seconds = static_cast<double>(blocks) / frequency;
            } else if (byteRate > 0) {
                // An ADPCM block holds many frames, so time is whole-block bytes over bytes per
                // second: 2500 bytes in blocks of 1024 keep 2048, which at 1024 bytes per second
                // is 2 seconds. A byte rate of 0 leaves the length at 0 and is refused below.
                seconds = static_cast<double>(blocks * blockAlign) / byteRate;
            }
            if (seconds <= 0) {
                error = "WAV has no samples";
                return std::nullopt;
            }
            return ClipInfo{ClipFormat::Wav, static_cast<int>(frequency), channels, seconds};
        }
        // Chunks are padded to an even size.
        const std::uint64_t next = static_cast<std::uint64_t>(body) + size + (size & 1);
        // A chunk reaching past the end leaves nothing further to find, so the walk stops and the
        // message depends on whether a format chunk was seen.
        if (next > b.size()) {
            break;
        }
        at = static_cast<std::size_t>(next);
    }
    error = haveFormat ? "WAV has no data chunk" : "WAV has no format chunk";
    return std::nullopt;
}

// CRC-32 of Ogg pages: polynomial 0x04C11DB7, most significant bit first, no reflection.
std::uint32_t OggCrc(Bytes page) {
    // Built once, on the first call. Each entry is the remainder of one byte after eight shifts:
    // entry 1 moves its bit to the top in seven, and the eighth folds in the polynomial, giving
    // 0x04C11DB7.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) {
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            }
            t[i] = r;
        }
        return t;
    }();
    // Starts from zero and the result is not inverted, unlike the common zip form of CRC-32; a
    // ready-made routine of that kind would reject valid pages.
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        // The checksum field itself (bytes 22..25) counts as zero.
        const std::uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

// Pages must follow each other without gaps up to the very end, so stray bytes after the last page
// also fail. The first Vorbis stream found supplies the rate and channels, and the last usable
// position on its pages supplies the length.
std::optional<ClipInfo> ReadOgg(Bytes b, std::string& error) {
    constexpr std::size_t kPageHeader = 27;
    constexpr std::uint8_t kFirstPage = 0x02;
    // All bits set marks a page on which no packet finishes; taken as a position it would give an
    // absurd length.
    constexpr std::uint64_t kNoGranule = ~std::uint64_t{0};
    std::size_t at = 0;
    bool haveVorbis = false;
    std::uint32_t serial = 0;
    ClipInfo info{ClipFormat::Ogg, 0, 0, 0};
    std::uint64_t lastGranule = 0;
    while (at < b.size()) {
        // The remaining size is checked before the fixed fields are read; at is below b.size()
        // here, so the subtraction cannot wrap.
        if (!Tag(b, at, "OggS") || b.size() - at < kPageHeader) {
            error = Format("Ogg page expected at byte {0}", at);
            return std::nullopt;
        }
        if (b[at + 4] != 0) {
            error = Format("Ogg page at byte {0} has unknown version {1}", at, int{b[at + 4]});
            return std::nullopt;
        }
        const std::size_t segments = b[at + 26];
        if (b.size() - at < kPageHeader + segments) {
            error = Format("Ogg page at byte {0} is cut short", at);
            return std::nullopt;
        }
        // The segment table lists body piece sizes, one byte each. Two entries of 255 and 10 make
        // a body of 265 and a page of 27 + 2 + 265 = 294 bytes.
        std::size_t bodySize = 0;
        for (std::size_t i = 0; i < segments; ++i) {
            bodySize += b[at + kPageHeader + i];
        }
        const std::size_t pageSize = kPageHeader + segments + bodySize;
        if (b.size() - at < pageSize) {
            error = Format("Ogg page at byte {0} is cut short", at);
            return std::nullopt;
        }
        const Bytes page = b.subspan(at, pageSize);
        // Checked before the position, serial or body is used, so those fields are taken only from
        // a page that matches its checksum.
        if (OggCrc(page) != U32(page, 22)) {
            error = Format("Ogg page at byte {0} is damaged (checksum mismatch)", at);
            return std::nullopt;
        }
        const std::uint64_t granule = U64(page, 6);
        const std::uint32_t pageSerial = U32(page, 14);
        const Bytes body = page.subspan(kPageHeader + segments);
        // Only the opening page of a logical stream can carry the identification header. Opening
        // pages of other kinds of stream fall through, and the search goes on.
        if (!haveVorbis && (page[5] & kFirstPage)) {
            // The identification header: packet type 1, "vorbis", version 0, channels, rate.
            if (body.size() >= 30 && body[0] == 1 && Tag(body, 1, "vorb") && body[5] == 'i' &&
                body[6] == 's') {
                // A zero rate must be refused here because the length is divided by it after the
                // loop.
                if (U32(body, 7) != 0 || body[11] == 0 || U32(body, 12) == 0) {
                    error = "Ogg Vorbis identification header is invalid";
                    return std::nullopt;
                }
                haveVorbis = true;
                serial = pageSerial;
                info.channels = body[11];
                info.frequency = static_cast<int>(U32(body, 12));
            }
        } else if (haveVorbis && pageSerial == serial && granule != kNoGranule) {
            lastGranule = granule;
        }
        at += pageSize;
    }
    if (!haveVorbis) {
        error = "Ogg file holds no Vorbis stream";
        return std::nullopt;
    }
    if (info.channels > kMaxChannels) {
        error = Format("Ogg Vorbis with {0} channels is not supported", info.channels);
        return std::nullopt;
    }
    // The position counts samples per channel: 88200 at 44100 Hz is 2 seconds. It stays 0 when no
    // later page of the stream carried one, which is refused below.
    info.seconds = static_cast<double>(lastGranule) / info.frequency;
    if (info.seconds <= 0) {
        error = "Ogg Vorbis stream has no samples";
        return std::nullopt;
    }
    return info;
}

}  // namespace

// Looks at the content alone, never at a file name. A RIFF file of another form, or one too short
// for its tags, ends in the last message. On success error is left as it was.
std::optional<ClipInfo> ReadClipInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.empty()) {
        error = "no bytes";
        return std::nullopt;
    }
    if (Tag(bytes, 0, "RIFF") && Tag(bytes, 8, "WAVE")) {
        return ReadWav(bytes, error);
    }
    if (Tag(bytes, 0, "OggS")) {
        return ReadOgg(bytes, error);
    }
    error = "not a WAV or Ogg Vorbis file";
    return std::nullopt;
}

}  // namespace engine::audio_internal
