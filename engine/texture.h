// Textures: pictures decoded from PNG (a file, or bytes the resource layer read from an archive),
// pictures made from pixels, and render textures that a camera draws into and that anything
// can then draw like any other texture. Also Image, pixels in memory, for screenshots and tests.
//
// A texture is uploaded to the renderer when first drawn, so textures can be loaded before a
// window exists (and outlive it: a new renderer uploads them again). A PNG is decoded only when
// first needed (a draw, or the draw's question of which of its regions are opaque): its header
// gives the size at once. Once uploaded, the renderer's copy is the one copy of its pixels: the
// texture keeps one bit a pixel of which are opaque, and the PNG's bytes, which a later renderer
// decodes again. A texture made from pixels in memory keeps them.
// A render texture's contents live on the renderer only; they are blank until a camera draws
// into them and are lost with the renderer.
//
// Bad input (a file that is missing, bytes that do not decode) is logged as an error and gives
// a null texture; callers carry on without the picture. A PNG whose header reads but whose
// pixels do not decode is found out at its first use: logged once, it draws nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics.h"

namespace engine {

// Pixels in memory: rows from the top, each pixel packed 0xRRGGBBAA.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    static Image Filled(int width, int height, Color color);
    bool Empty() const { return width <= 0 || height <= 0; }
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    void Set(int x, int y, std::uint32_t rgba) {
        pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)] = rgba;
    }

    // PNG (or any format SDL_image reads) from a file or from bytes; nothing (logged) on failure.
    static std::optional<Image> Load(const std::string& path);
    static std::optional<Image> Decode(std::span<const std::uint8_t> bytes, std::string_view name);
    // Writes a PNG; false (logged) when it cannot be written.
    bool SavePng(const std::string& path) const;
};

// 0xRRGGBBAA of a colour, each channel rounded to 8 bits.
std::uint32_t PackRgba(Color color);

// Textures from pictures. `name` appears in log messages.
std::shared_ptr<Texture> LoadTexture(const std::string& path);
std::shared_ptr<Texture> DecodeTexture(std::span<const std::uint8_t> pngBytes,
                                       std::string_view name);
// The same, keeping `bytes` (a PNG's are its source until it is decoded) without a copy.
std::shared_ptr<Texture> DecodeOwnedTexture(std::vector<std::uint8_t> bytes, std::string_view name);
std::shared_ptr<Texture> CreateTexture(const Image& image, std::string_view name = "image");

// A sprite showing a whole texture.
std::shared_ptr<Sprite> SpriteFromTexture(std::shared_ptr<Texture> texture, std::string name,
                                          float pixelsPerUnit = 100, Vec2 pivot = {0.5f, 0.5f});

// A texture a camera renders into (its target), drawn elsewhere like any texture.
class RenderTexture : public Texture {
public:
    // Sizes below 1 are raised to 1 (logged).
    static std::shared_ptr<RenderTexture> Create(int width, int height);
    ~RenderTexture() override = default;
};

}  // namespace engine
