/*
 * Lays the same pixels out in up to three ways, runs each layout through six filter choices,
 * compresses every result and wraps the smallest in PNG chunks. Layout carries the work between
 * the steps: Direct or Indexed fills it, Filtered reads it without changing it, and File writes
 * its header fields and palette. The palette order set in Indexed matters later, because File
 * writes the transparency table on the understanding that the entries that are not opaque come
 * first.
 */
#include "png_encode.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <span>

#include "engine/assert.h"

namespace packer {
namespace {

// PNG colour types.
constexpr std::uint8_t kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6;

// The four readers split a 0xRRGGBBAA pixel, and the cast drops whatever lies above the wanted
// byte: 0x11223344 gives 0x11, 0x22, 0x33 and 0x44 from R, G, B and A.
std::uint8_t R(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 24);
}
std::uint8_t G(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 16);
}
std::uint8_t B(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 8);
}
std::uint8_t A(std::uint32_t p) {
    return static_cast<std::uint8_t>(p);
}

// One way of laying the pixels out: the colour type, bits per sample, and the rows as bytes
// (unfiltered, without the filter byte).
struct Layout {
    std::uint8_t colourType = kRgba;
    std::uint8_t bitDepth = 8;
    std::vector<std::uint32_t> palette;  // 0xRRGGBBAA, for kPalette
    // Rounded up to whole bytes, so row y of `rows` starts at y * rowBytes at any bit depth.
    std::size_t rowBytes = 0;
    std::size_t filterStride = 0;  // bytes from a byte to the same byte of the pixel before
    std::vector<std::uint8_t> rows;
};

Layout Direct(const engine::Image& image, std::uint8_t colourType) {
    // Indexed by PNG colour type; the zeros fill numbers that are not passed here (3 goes through
    // Indexed) or that PNG does not define. An RGB image 5 pixels wide gets 3 channels, so a
    // stride of 3 and rows of 15 bytes.
    static constexpr std::array<int, 7> kChannels = {1, 0, 3, 0, 2, 0, 4};
    const std::size_t channels = static_cast<std::size_t>(kChannels[colourType]);
    Layout l;
    l.colourType = colourType;
    l.filterStride = channels;
    l.rowBytes = channels * static_cast<std::size_t>(image.width);
    l.rows.reserve(l.rowBytes * static_cast<std::size_t>(image.height));
    for (std::uint32_t p : image.pixels) {
        switch (colourType) {
            case kGrey:
                l.rows.push_back(R(p));
                break;
            case kGreyAlpha:
                l.rows.insert(l.rows.end(), {R(p), A(p)});
                break;
            case kRgb:
                l.rows.insert(l.rows.end(), {R(p), G(p), B(p)});
                break;
            default:
                l.rows.insert(l.rows.end(), {R(p), G(p), B(p), A(p)});
                break;
        }
    }
    return l;
}

// A palette of the image's colours, or nothing when it has more than 256. Entries that are not
// opaque come first so the transparency table is as short as it can be; within each group the
// most used colours come first (ties by value, so the result never depends on anything else).
std::optional<Layout> Indexed(const engine::Image& image) {
    std::map<std::uint32_t, std::size_t> uses;
    for (std::uint32_t p : image.pixels) {
        // The size is tested only when a colour is new, so the scan gives up at the 257th distinct
        // colour instead of reading the rest of the image.
        if (++uses[p] == 1 && uses.size() > 256) {
            return std::nullopt;
        }
    }
    Layout l;
    l.colourType = kPalette;
    for (const auto& [colour, count] : uses) {
        l.palette.push_back(colour);
    }
    // The colours are distinct, so the last comparison by value settles each tie and the order is
    // total. Looking up `uses` with [] inserts nothing here, since the palette was filled from its
    // keys.
    std::sort(l.palette.begin(), l.palette.end(), [&](std::uint32_t a, std::uint32_t b) {
        const bool aOpaque = A(a) == 0xFF, bOpaque = A(b) == 0xFF;
        if (aOpaque != bOpaque) {
            return !aOpaque;
        }
        if (uses[a] != uses[b]) {
            return uses[a] > uses[b];
        }
        return a < b;
    });
    std::map<std::uint32_t, std::uint8_t> index;
    for (std::size_t i = 0; i < l.palette.size(); ++i) {
        index[l.palette[i]] = static_cast<std::uint8_t>(i);
    }
    const std::size_t n = l.palette.size();
    // The smallest depth PNG allows that can number n colours: 5 colours need 4 bits, because 2
    // bits reach only 4.
    l.bitDepth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
    const std::size_t width = static_cast<std::size_t>(image.width);
    // Adding 7 before dividing rounds up: 5 pixels at 4 bits are 20 bits, and (20 + 7) / 8 gives 3
    // bytes.
    l.rowBytes = (width * l.bitDepth + 7) / 8;
    // PNG filters work on bytes, and when a pixel is smaller than a byte the distance is still one
    // byte.
    l.filterStride = 1;
    // The rows must start as zeros because the loop below ORs each index in; unused bits at the
    // end of a row stay zero, which keeps the output repeatable.
    l.rows.assign(l.rowBytes * static_cast<std::size_t>(image.height), 0);
    const int perByte = 8 / l.bitDepth;
    for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t i = index[image.pixels[y * width + x]];
            // The first pixel of a byte sits in its highest bits.
            const int shift = (perByte - 1 - static_cast<int>(x % perByte)) * l.bitDepth;
            // With 2 bits a pixel, perByte is 4, so pixel x = 5 goes into byte 1 of its row with a
            // shift of (4 - 1 - 1) * 2 = 4.
            l.rows[y * l.rowBytes + x / perByte] |= static_cast<std::uint8_t>(i << shift);
        }
    }
    return l;
}

// Picks whichever of left, up and upper left is nearest to a + b - c. Ties must go to a, then b,
// then c, as PNG decoders do the same, or pixels would come back wrong. For a = 100, b = 120, c =
// 100 the estimate is 120 and b wins. The estimate can leave the range 0 to 255, hence int.
std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Row `y` of `l` under filter type `f` (0-4), written after its filter byte into `out`.
void FilterRow(const Layout& l, std::size_t y, int f, std::uint8_t* out) {
    const std::uint8_t* row = l.rows.data() + y * l.rowBytes;
    const std::uint8_t* up = y > 0 ? row - l.rowBytes : nullptr;
    const std::size_t stride = l.filterStride;
    out[0] = static_cast<std::uint8_t>(f);
    for (std::size_t i = 0; i < l.rowBytes; ++i) {
        // Predictions use the unfiltered bytes, which a decoder has already rebuilt by this point.
        // Neighbours outside the image count as zero.
        const int a = i >= stride ? row[i - stride] : 0;
        const int b = up ? up[i] : 0;
        const int c = up && i >= stride ? up[i - stride] : 0;
        int predicted = 0;
        switch (f) {
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                // The sum is made in int, so 200 + 100 halves to 150 instead of wrapping at 256
                // first.
                predicted = (a + b) / 2;
                break;
            case 4:
                predicted = Paeth(a, b, c);
                break;
            default:
                break;
        }
        // The difference wraps modulo 256 and a decoder adds it back the same way: 5 minus a
        // prediction of 10 is stored as 251, and 251 + 10 wraps to 5.
        out[1 + i] = static_cast<std::uint8_t>(row[i] - predicted);
    }
}

// The filtered image: every row under filter `fixed`, or, with -1, under the filter whose bytes
// read as signed have the smallest sum of magnitudes (the usual heuristic).
std::vector<std::uint8_t> Filtered(const Layout& l, std::size_t height, int fixed) {
    const std::size_t line = l.rowBytes + 1;
    std::vector<std::uint8_t> out(line * height);
    std::vector<std::uint8_t> trial(line);
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* dest = out.data() + y * line;
        if (fixed >= 0) {
            FilterRow(l, y, fixed, dest);
            continue;
        }
        std::size_t best = SIZE_MAX;
        for (int f = 0; f <= 4; ++f) {
            FilterRow(l, y, f, trial.data());
            std::size_t cost = 0;
            // Starts at 1 to leave the filter number out of the cost.
            for (std::size_t i = 1; i < line; ++i) {
                // A stored 255 means a difference of -1, so it costs 1, not 255.
                cost += static_cast<std::size_t>(std::abs(static_cast<std::int8_t>(trial[i])));
            }
            // The first filter always beats SIZE_MAX, so `dest` is filled for every row; on equal
            // cost the lower filter number stays.
            if (cost < best) {
                best = cost;
                std::copy(trial.begin(), trial.end(), dest);
            }
        }
    }
    return out;
}

// Memory from libdeflate's allocator has to go back through its own free function, not delete.
struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

std::vector<std::uint8_t> Zlib(libdeflate_compressor* compressor,
                               const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(compressor, data.size()));
    const std::size_t size =
        libdeflate_zlib_compress(compressor, data.data(), data.size(), out.data(), out.size());
    BH_ASSERT(size > 0, "the bound libdeflate gives is always enough");
    out.resize(size);
    return out;
}

// The bytes the palette chunks (PLTE and tRNS, with their length, type and check) add to a file.
std::size_t PaletteBytes(const Layout& l) {
    if (l.colourType != kPalette) {
        return 0;
    }
    // Four bytes each for length, type and check.
    constexpr std::size_t kChunk = 12;
    const auto seeThrough = static_cast<std::size_t>(std::count_if(
        l.palette.begin(), l.palette.end(), [](std::uint32_t p) { return A(p) != 0xFF; }));
    // With 10 colours, 3 of them not opaque, this is 12 + 30 + 12 + 3 = 57 bytes.
    return kChunk + 3 * l.palette.size() + (seeThrough ? kChunk + seeThrough : 0);
}

// PNG stores its numbers with the highest byte first.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

void Chunk(std::vector<std::uint8_t>& out, const char (&type)[5],
           std::span<const std::uint8_t> data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because the check covers the type and the data but not
    // the length.
    const std::size_t start = out.size();
    // Copies the four letters and leaves out the terminating zero of the literal.
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const auto crc = libdeflate_crc32(0, out.data() + start, out.size() - start);
    Put32(out, crc);
}

std::vector<std::uint8_t> File(const engine::Image& image, const Layout& l,
                               const std::vector<std::uint8_t>& idat) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(image.width));
    Put32(header, static_cast<std::uint32_t>(image.height));
    // The three zeros are PNG's deflate compression, its standard filter set, and no interlacing.
    header.insert(header.end(), {l.bitDepth, l.colourType, 0, 0, 0});
    Chunk(out, "IHDR", header);
    if (l.colourType == kPalette) {
        std::vector<std::uint8_t> rgb, alpha;
        for (std::uint32_t p : l.palette) {
            rgb.insert(rgb.end(), {R(p), G(p), B(p)});
            if (A(p) != 0xFF) {
                alpha.push_back(A(p));  // the non-opaque entries come first
            }
        }
        Chunk(out, "PLTE", rgb);
        // Entry i of tRNS belongs to entry i of PLTE, and entries past its end count as opaque, so
        // a shorter table is enough. PNG wants it after PLTE and before IDAT.
        if (!alpha.empty()) {
            Chunk(out, "tRNS", alpha);
        }
    }
    Chunk(out, "IDAT", idat);
    Chunk(out, "IEND", {});
    return out;
}

}  // namespace

std::vector<std::uint8_t> EncodeSmallestPng(const engine::Image& image) {
    BH_ASSERT(!image.Empty() && image.pixels.size() == static_cast<std::size_t>(image.width) *
                                                           static_cast<std::size_t>(image.height),
              "an image with pixels");
    bool opaque = true, grey = true;
    for (std::uint32_t p : image.pixels) {
        opaque = opaque && A(p) == 0xFF;
        grey = grey && R(p) == G(p) && G(p) == B(p);
    }
    std::vector<Layout> layouts;
    if (auto indexed = Indexed(image)) {
        layouts.push_back(std::move(*indexed));
    }
    if (grey) {
        layouts.push_back(Direct(image, opaque ? kGrey : kGreyAlpha));
    }
    // This layout is added for every image, so the list is never empty and `bestLayout` is set by
    // the time it is used.
    layouts.push_back(Direct(image, opaque ? kRgb : kRgba));

    // Candidates are ranked at a quick level; the winner is compressed at the strongest.
    const Compressor quick(libdeflate_alloc_compressor(6));
    const Compressor strongest(libdeflate_alloc_compressor(12));
    BH_ASSERT(quick && strongest, "libdeflate allocates its compressors");
    const std::size_t height = static_cast<std::size_t>(image.height);
    // Points into `layouts`, which must not grow from here on, or the pointer could dangle.
    const Layout* bestLayout = nullptr;
    int bestFilter = 0;
    std::size_t bestSize = SIZE_MAX;
    for (const Layout& l : layouts) {
        for (int filter = -1; filter <= 4; ++filter) {
            const std::size_t size =
                PaletteBytes(l) + Zlib(quick.get(), Filtered(l, height, filter)).size();
            // On equal size the earlier candidate stays, so the palette is preferred to direct
            // colour, and the adaptive filter (-1) to the fixed ones.
            if (size < bestSize) {
                bestSize = size;
                bestLayout = &l;
                bestFilter = filter;
            }
        }
    }
    return File(image, *bestLayout,
                Zlib(strongest.get(), Filtered(*bestLayout, height, bestFilter)));
}

}  // namespace packer
