/*
 * Turns mono float samples into a complete WAV or Ogg Vorbis file. Both writers first build the
 * whole file as bytes in memory and hand it to one shared step that creates the folder and writes
 * it, so a failed encoding never touches the disk. The WAV path lays out its header by hand; the
 * Ogg path feeds samples to libvorbis in chunks, passes the packets to libogg and collects the
 * finished pages. Failures return false with a message in the caller's string.
 */
#include "encode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace soundgen {
namespace {

// Low byte first, as RIFF wants, whatever the byte order of the machine: 0x1234 becomes 34 12.
void Put16(std::vector<char>& b, unsigned v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::vector<char>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutTag(std::vector<char>& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

bool WriteBytes(const std::filesystem::path& file, const std::vector<char>& bytes,
                std::string& error) {
    std::error_code ec;
    // The error code is not looked at: if the folder is still missing, opening the file fails and
    // the stream test below reports it.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// Owns the libvorbis and libogg states of one encoding, so every exit frees them.
struct VorbisEncoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // Set once dsp, block and stream are initialised; the destructor clears those three only then,
    // so an early exit doesn't clear untouched memory.
    bool analysing = false;

    VorbisEncoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~VorbisEncoder() {
        if (analysing) {
            // Reverse order of set-up: the block refers to the dsp state and the dsp state to the
            // info, so the info goes last.
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    // The states point at each other and own heap memory; a copy would free it twice.
    VorbisEncoder(const VorbisEncoder&) = delete;
    VorbisEncoder& operator=(const VorbisEncoder&) = delete;
};

// The page only points into memory of the stream state, so its bytes must be copied before the
// next libogg call on that stream.
void AppendPage(std::vector<char>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

bool WriteWav(const std::filesystem::path& file, const Samples& samples, std::string& error) {
    constexpr unsigned kBytesPerSample = 2;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
    std::vector<char> b;
    PutTag(b, "RIFF");
    // Bytes that follow this field: 4 for "WAVE", 24 for the fmt chunk, 8 for the data chunk's
    // header, then the data. One second is 44100 data bytes, so 44136 here.
    Put32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, 1);  // mono
    Put32(b, kSampleRate);
    Put32(b, kSampleRate * kBytesPerSample);
    Put16(b, kBytesPerSample);
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, dataBytes);
    for (float s : samples) {
        // Clamping first keeps louder samples from wrapping round in 16 bits. The scale is
        // symmetric: 1 gives 32767 and -1 gives -32767, written as the bytes 01 80.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        Put16(b, static_cast<unsigned>(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))));
    }
    return WriteBytes(file, b, error);
}

bool WriteOgg(const std::filesystem::path& file, const Samples& samples, float quality,
              std::uint32_t serial, std::string& error) {
    VorbisEncoder e;
    if (vorbis_encode_init_vbr(&e.info, 1, kSampleRate, quality) != 0) {
        error = "libvorbis refuses mono at this rate and quality";
        return false;
    }
    vorbis_comment_add_tag(&e.comment, "ENCODER", "brickhop soundgen");
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    ogg_stream_init(&e.stream, static_cast<int>(serial));
    e.analysing = true;

    std::vector<char> out;
    ogg_packet header, comments, codebooks;
    // The packets' memory belongs to the dsp state. The three must enter the stream in this order,
    // before any audio.
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &comments);
    ogg_stream_packetin(&e.stream, &codebooks);
    ogg_page page;
    // The headers get pages of their own, as decoders expect.
    while (ogg_stream_flush(&e.stream, &page) != 0) {
        AppendPage(out, page);
    }

    constexpr std::size_t kChunk = 1024;
    std::size_t written = 0;
    bool ended = false;
    bool finished = false;
    // Each pass feeds one chunk or the end mark, then drains what libvorbis has ready. 2500
    // samples go in as 1024, 1024 and 452, followed by a pass for the end mark; empty input starts
    // with the end mark.
    while (!finished) {
        if (written < samples.size()) {
            const std::size_t count = std::min(kChunk, samples.size() - written);
            float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(count));
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(written), count, buffer[0]);
            vorbis_analysis_wrote(&e.dsp, static_cast<int>(count));
            written += count;
        } else if (!ended) {
            vorbis_analysis_wrote(&e.dsp, 0);  // end of stream
            ended = true;
        }
        while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
            vorbis_analysis(&e.block, nullptr);
            vorbis_bitrate_addblock(&e.block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
                ogg_stream_packetin(&e.stream, &packet);
                while (ogg_stream_pageout(&e.stream, &page) != 0) {
                    AppendPage(out, page);
                    finished = finished || ogg_page_eos(&page) != 0;
                }
            }
        }
        if (ended && !finished) {
            // Whatever the stream still holds goes out as a last page.
            while (ogg_stream_flush(&e.stream, &page) != 0) {
                AppendPage(out, page);
                finished = finished || ogg_page_eos(&page) != 0;
            }
            // No more input can come after the end mark, so without this exit the loop would spin
            // forever.
            if (!finished) {
                error = "libvorbis ended without an end-of-stream page";
                return false;
            }
        }
    }
    return WriteBytes(file, out, error);
}

}  // namespace soundgen
