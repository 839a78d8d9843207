#include "engine/internal/render_context.h"

#include <algorithm>

#include "engine/internal/render_gpu_texture.h"
#include "engine/log.h"

namespace engine::internal {
namespace {

SDL_Color ToSdl(Color c) {
    auto channel = [](float v) {
        return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// A foreign Texture (not made by the render module) cannot be drawn; say so once per texture.
void ReportForeignTexture(const Texture* texture) {
    static const Texture* lastReported = nullptr;
    if (texture != lastReported) {
        lastReported = texture;
        log::Error("Render: a texture not made by the render module cannot be drawn");
    }
}

}  // namespace

void SdlRenderContext::DrawSprite(const Sprite& sprite, const Affine& localToWorld, Color color,
                                  bool flipX) {
    if (clippedAway_ || !sprite.texture || sprite.pixelsPerUnit <= 0) {
        return;
    }
    GpuTexture* gpu = AsGpu(sprite.texture.get());
    if (!gpu) {
        ReportForeignTexture(sprite.texture.get());
        return;
    }
    SDL_Texture* texture = gpu->Bind(renderer_);
    if (!texture) {
        return;
    }
    const float texW = static_cast<float>(sprite.texture->Width());
    const float texH = static_cast<float>(sprite.texture->Height());
    RectI region = sprite.region;
    if (region.w <= 0 || region.h <= 0) {
        region = {0, 0, sprite.texture->Width(), sprite.texture->Height()};
    }
    // Corners in the sprite's own units, pivot at the origin; the region's top row is v0.
    const float w = static_cast<float>(region.w) / sprite.pixelsPerUnit;
    const float h = static_cast<float>(region.h) / sprite.pixelsPerUnit;
    float left = -sprite.pivot.x * w, right = left + w;
    const float bottom = -sprite.pivot.y * h, top = bottom + h;
    if (flipX) {
        // Mirrored about the pivot: the left edge of the picture lands on the right.
        left = -left;
        right = -right;
    }
    const float u0 = static_cast<float>(region.x) / texW;
    const float u1 = static_cast<float>(region.x + region.w) / texW;
    const float v0 = static_cast<float>(region.y) / texH;
    const float v1 = static_cast<float>(region.y + region.h) / texH;

    const SDL_Color tint = ToSdl(color);
    auto corner = [&](float x, float y, float u, float v) {
        const Vec3 world = localToWorld.TransformPoint({x, y, 0});
        return SDL_Vertex{mapping_.ToPixel(world.x, world.y), tint, {u, v}};
    };
    // Top-left first, clockwise on screen: SDL's software renderer recognises two triangles in
    // this order as a rectangle and copies it directly, much faster than rasterising them.
    const SDL_Vertex quad[4] = {corner(left, top, u0, v0), corner(right, top, u1, v0),
                                corner(right, bottom, u1, v1), corner(left, bottom, u0, v1)};
    static constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, texture, quad, 4, kQuadIndices, 6);
}

void SdlRenderContext::DrawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                                     std::span<const int> indices) {
    if (clippedAway_ || vertices.empty() || indices.empty()) {
        return;
    }
    if (indices.size() % 3 != 0) {
        log::Error(Format("Render: {0} triangle indices is not a whole number of triangles",
                          indices.size()));
        return;
    }
    const int count = static_cast<int>(vertices.size());
    for (int index : indices) {
        if (index < 0 || index >= count) {
            log::Error(Format("Render: triangle index {0} outside {1} vertices", index, count));
            return;
        }
    }
    SDL_Texture* sdlTexture = nullptr;
    if (texture) {
        GpuTexture* gpu = AsGpu(texture);
        if (!gpu) {
            ReportForeignTexture(texture);
            return;
        }
        sdlTexture = gpu->Bind(renderer_);
        if (!sdlTexture) {
            return;
        }
    }
    scratch_.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        scratch_[i] = {
            mapping_.ToPixel(v.position.x, v.position.y), ToSdl(v.color), {v.uv.x, v.uv.y}};
    }
    SDL_RenderGeometry(renderer_, sdlTexture, scratch_.data(), count, indices.data(),
                       static_cast<int>(indices.size()));
}

void SdlRenderContext::SetClip(const DesignRect* rect) {
    clippedAway_ = false;
    if (!rect) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    if (rect->width <= 0 || rect->height <= 0) {
        // SDL reads an empty clip rectangle as "no clipping"; an empty clip shows nothing.
        clippedAway_ = true;
        return;
    }
    // Design rectangles count y from the bottom; SDL clip rectangles from the top.
    const SDL_FPoint topLeft = mapping_.ToPixel(rect->x, rect->y + rect->height);
    const SDL_Rect clip{static_cast<int>(topLeft.x), static_cast<int>(topLeft.y),
                        static_cast<int>(rect->width * mapping_.pixelsPerUnit + 0.5f),
                        static_cast<int>(rect->height * mapping_.pixelsPerUnit + 0.5f)};
    SDL_RenderSetClipRect(renderer_, &clip);
}

}  // namespace engine::internal
