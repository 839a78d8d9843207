// Graphics types shared by everything that draws: colours, textures, sprites, the vertices of
// textured triangles, and the Renderable base that cameras draw. The drawing itself (SDL
// renderer, cameras, render textures, screenshots) lives behind RenderContext in the render
// module; this header holds only what drawing components need to know.
//
// Units: world positions are scene units; a sprite maps its pixels to units through its
// pixels-per-unit; texture regions are in pixels with y down, as images are stored.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// The portrait design screen (pixels): pointer positions and UI overlays are laid out on it,
// and the window shows it letterboxed to this aspect.
inline constexpr int kDesignWidth = 720;
inline constexpr int kDesignHeight = 1280;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    // From 0xRRGGBB and an alpha in [0, 1].
    static constexpr Color FromHex(std::uint32_t rgb, float alpha = 1) {
        return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f,
                alpha};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

struct RectI {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const RectI&) const = default;
};

// A picture in video memory (or the software renderer's memory), made by the render module.
class Texture {
public:
    virtual ~Texture() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

// A region of a texture with a pivot, placed in the world at pixelsPerUnit.
struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    RectI region;            // pixels of the texture, y down
    Vec2 pivot{0.5f, 0.5f};  // in the region, 0..1, from its bottom-left corner
    float pixelsPerUnit = 100;
    // Nine-slice borders in pixels (left, bottom, right, top); all 0 for a plain sprite.
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;

    Vec2 SizeInUnits() const { return {region.w / pixelsPerUnit, region.h / pixelsPerUnit}; }
};

// A corner of a textured triangle, in world units, with texture coordinates in 0..1.
struct Vertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

// What a camera hands to each Renderable while it draws.
class RenderContext {
public:
    virtual ~RenderContext() = default;
    // Draws a sprite whose pivot sits at the origin of `localToWorld`.
    virtual void DrawSprite(const Sprite& sprite, const Affine& localToWorld, Color color,
                            bool flipX = false) = 0;
    // Draws textured triangles (three indices each); a null texture draws plain colour.
    virtual void DrawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                               std::span<const int> indices) = 0;
};

// A component that a camera draws: lower sorting orders are drawn first (behind).
class Renderable : public Component {
public:
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    virtual void Render(RenderContext& context) = 0;
    // The texture this draws from, when it draws from one; the renderer draws a camera into
    // its target texture only while something shows that texture (engine/render.h).
    virtual const Texture* ShownTexture() const { return nullptr; }

private:
    int sortingOrder_ = 0;
};

// Draws one sprite at its node, tinted by a colour.
class SpriteRenderer : public Cloneable<SpriteRenderer, Renderable> {
public:
    const std::shared_ptr<const Sprite>& GetSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }
    Color GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    bool FlipX() const { return flipX_; }
    void SetFlipX(bool flip) { flipX_ = flip; }
    void Render(RenderContext& context) override;
    const Texture* ShownTexture() const override {
        return sprite_ && color_.a > 0 ? sprite_->texture.get() : nullptr;
    }

private:
    std::shared_ptr<const Sprite> sprite_;
    Color color_ = Color::White();
    bool flipX_ = false;
};

}  // namespace engine
