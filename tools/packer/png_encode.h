// PNG encoding for shipping: decoded pixels written again as the smallest PNG this encoder
// finds that decodes to exactly the same pixels. rsvg-convert writes every picture as 8-bit RGBA
// with zlib's default effort; most of the game's art is opaque, grey, or flat enough for a
// palette, and all of it compresses better with a stronger deflate (libdeflate's strongest
// level) and a better choice of row filters.
//
// Candidates: a palette (1, 2, 4 or 8 bits a pixel, with a transparency table when some entries
// are not opaque) when there are at most 256 colours; grey or grey with alpha when every pixel
// has equal red, green and blue; RGB when every pixel is opaque; RGBA always. Each is filtered
// five fixed ways and one adaptive way (the filter with the smallest sum of absolute values per
// row); the smallest compressed stream wins. Transparent pixels keep their colour channels, so
// nothing changes even where a scaled draw would sample them. No metadata chunks are written.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/texture.h"

namespace packer {

// Names the encoder's output: raise it whenever a change here changes the bytes written, so that
// pictures cached by an earlier encoder are encoded again rather than shipped as they were.
constexpr int kPngEncoderVersion = 2;

// A complete PNG file of `image` (0xRRGGBBAA pixels, rows top first). `image` must not be empty.
std::vector<std::uint8_t> EncodeSmallestPng(const engine::Image& image);

}  // namespace packer
