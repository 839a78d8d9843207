// The packer's PNG encoding: whatever layout it picks, the game's decoder reads back exactly the
// pixels it was given, and it picks the layout that the pixels make smallest.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "tools/packer/png_encode.h"

namespace {

struct EncodeCase {
    std::string what;
    int width, height;
    std::vector<std::uint32_t> colours;  // pixels are drawn from these; empty: any RGBA
    std::uint32_t mask;                  // then kept by this mask...
    std::uint32_t set;                   // ...and these bits set
    bool grey;                           // red and green copied from blue
    int colourType, bitDepth;            // what IHDR must say
};

engine::Image Make(const EncodeCase& c) {
    std::mt19937 random(7);
    engine::Image image;
    image.width = c.width;
    image.height = c.height;
    for (int i = 0; i < c.width * c.height; ++i) {
        std::uint32_t p = c.colours.empty() ? static_cast<std::uint32_t>(random())
                                            : c.colours[random() % c.colours.size()];
        p = (p & c.mask) | c.set;
        if (c.grey) {
            const std::uint32_t b = (p >> 8) & 0xFF;
            p = b << 24 | b << 16 | b << 8 | (p & 0xFF);
        }
        image.pixels.push_back(p);
    }
    return image;
}

std::vector<std::uint32_t> Palette(int n) {
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < n; ++i) {
        colours.push_back(0x10305000u + static_cast<std::uint32_t>(i) * 0x0B070300u + 0xFF);
    }
    return colours;
}

TEST(PngEncodeTest, DecodesToTheSamePixelsInTheSmallestLayout) {
    const std::uint32_t all = 0xFFFFFFFF;
    // Transparent and half-transparent colours keep their colour channels.
    const std::vector<std::uint32_t> seeThrough = {0x12345600, 0xFFFFFF00, 0x5B3A2980, 0xF7C843FF};
    const EncodeCase cases[] = {
        // Palettes: bits a pixel by colour count, rows that end inside a byte (odd widths).
        {"two colours", 13, 5, Palette(2), all, 0, false, 3, 1},
        {"four colours with transparency", 7, 9, seeThrough, all, 0, false, 3, 2},
        {"sixteen colours", 11, 6, Palette(16), all, 0, false, 3, 4},
        {"seventeen colours", 33, 33, Palette(17), all, 0, false, 3, 8},
        {"256 colours", 64, 64, Palette(256), all, 0, false, 3, 8},
        // Too many colours for a palette.
        {"opaque noise", 40, 30, {}, all, 0xFF, false, 2, 8},
        {"grey noise with alpha", 40, 30, {}, all, 0, true, 4, 8},
        {"noise", 40, 30, {}, all, 0, false, 6, 8},
        // A palette would cost more than it saves.
        {"one pixel", 1, 1, {0x01020304}, all, 0, false, 6, 8},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::Image image = Make(c);
        const std::vector<std::uint8_t> png = packer::EncodeSmallestPng(image);
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(png[24], c.bitDepth);
        EXPECT_EQ(png[25], c.colourType);
        const auto decoded = engine::Image::Decode(png, c.what);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, image.width);
        EXPECT_EQ(decoded->height, image.height);
        EXPECT_EQ(decoded->pixels, image.pixels);
    }
}

// Smooth art (a gradient with soft edges) is where row filters pay: it ships well below its
// raw size, and still exactly as drawn.
TEST(PngEncodeTest, FiltersMakeSmoothPicturesSmall) {
    engine::Image image;
    image.width = 300;
    image.height = 200;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const auto r = static_cast<std::uint32_t>(x * 255 / 299);
            const auto g = static_cast<std::uint32_t>(y * 255 / 199);
            const auto a = static_cast<std::uint32_t>((x + y) % 256);
            image.pixels.push_back(r << 24 | g << 16 | 0x4000 | a);
        }
    }
    const std::vector<std::uint8_t> png = packer::EncodeSmallestPng(image);
    EXPECT_LT(png.size(), image.pixels.size() * 4 / 50);
    const auto decoded = engine::Image::Decode(png, "gradient");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels, image.pixels);
}

}  // namespace
