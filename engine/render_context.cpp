#include "engine/internal/render_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// An unturned, unmirrored quad drawn within a hair of its region's own size in pixels (a
// picture drawn 1:1 whose size went through world units, 1975.99 pixels for 1976) is put on
// whole pixels at exactly that size. SDL's software renderer would otherwise scale it by a
// fraction of a pixel through a temporary copy of the whole picture, every frame.
void SnapToOwnSize(SDL_Vertex (&quad)[4], int width, int height) {
    constexpr float kHair = 0.05f;
    const SDL_FPoint tl = quad[0].position, tr = quad[1].position, br = quad[2].position,
                     bl = quad[3].position;
    const bool unturned = tl.y == tr.y && bl.y == br.y && tl.x == bl.x && tr.x == br.x;
    if (!unturned || std::fabs(tr.x - tl.x - static_cast<float>(width)) > kHair ||
        std::fabs(bl.y - tl.y - static_cast<float>(height)) > kHair) {
        return;
    }
    const float x0 = std::round(tl.x), y0 = std::round(tl.y);
    const float x1 = x0 + static_cast<float>(width), y1 = y0 + static_cast<float>(height);
    quad[0].position = {x0, y0};
    quad[1].position = {x1, y0};
    quad[2].position = {x1, y1};
    quad[3].position = {x0, y1};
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
    SDL_Vertex quad[4] = {corner(left, top, u0, v0), corner(right, top, u1, v0),
                          corner(right, bottom, u1, v1), corner(left, bottom, u0, v1)};
    if (skipOpaqueBlending_) {
        SnapToOwnSize(quad, region.w, region.h);
    }
    static constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
    const bool opaque =
        skipOpaqueBlending_ && tint.a == 255 && IsOpaqueRegion(sprite.texture.get(), region);
    if (opaque) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    }
    SDL_RenderGeometry(renderer_, texture, quad, 4, kQuadIndices, 6);
    if (opaque) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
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
    if (!sdlTexture) {
        DrawFills(indices);
        return;
    }
    if (!skipOpaqueBlending_) {
        DrawRun(sdlTexture, indices, false);
        return;
    }
    // Meshes come as quads (two triangles each: images, nine slices, glyphs); each run of quads
    // that write only opaque pixels, or not, is one draw, in the mesh's order.
    constexpr std::size_t kQuad = 6;
    std::size_t runStart = 0;
    bool runOpaque = false;
    for (std::size_t at = 0; at < indices.size(); at += kQuad) {
        const std::span<const int> quad = indices.subspan(at, std::min(kQuad, indices.size() - at));
        const bool opaque = WritesOnlyOpaque(texture, quad);
        if (at > runStart && opaque != runOpaque) {
            DrawRun(sdlTexture, indices.subspan(runStart, at - runStart), runOpaque);
            runStart = at;
        }
        runOpaque = opaque;
    }
    DrawRun(sdlTexture, indices.subspan(runStart), runOpaque);
}

bool SdlRenderContext::AsRect(std::span<const int> quad, SDL_FRect& rect) const {
    if (quad.size() != 6) {
        return false;
    }
    const SDL_Vertex& first = scratch_[static_cast<std::size_t>(quad[0])];
    float x0 = first.position.x, y0 = first.position.y, x1 = x0, y1 = y0;
    for (int index : quad) {
        const SDL_Vertex& v = scratch_[static_cast<std::size_t>(index)];
        if (std::memcmp(&v.color, &first.color, sizeof v.color) != 0) {
            return false;
        }
        x0 = std::min(x0, v.position.x);
        y0 = std::min(y0, v.position.y);
        x1 = std::max(x1, v.position.x);
        y1 = std::max(y1, v.position.y);
    }
    // Two triangles fill their bounding box when every corner sits on a corner of it, each
    // triangle has three different corners, and the two share a diagonal.
    auto cornerOf = [&](int index) {
        const SDL_FPoint p = scratch_[static_cast<std::size_t>(index)].position;
        const bool left = p.x == x0, right = p.x == x1, top = p.y == y0, bottom = p.y == y1;
        if (!(left || right) || !(top || bottom)) {
            return -1;
        }
        return (right ? 1 : 0) | (bottom ? 2 : 0);
    };
    int corners[6];
    for (std::size_t i = 0; i < 6; ++i) {
        corners[i] = cornerOf(quad[i]);
        if (corners[i] < 0) {
            return false;
        }
    }
    auto triangleMask = [&](int at) {
        const int a = corners[at], b = corners[at + 1], c = corners[at + 2];
        return a != b && b != c && a != c ? (1 << a | 1 << b | 1 << c) : 0;
    };
    const int t1 = triangleMask(0), t2 = triangleMask(3);
    const int shared = t1 & t2;
    // Corners 0 and 3, or 1 and 2, are opposite.
    const bool diagonal = shared == (1 << 0 | 1 << 3) || shared == (1 << 1 | 1 << 2);
    if (!t1 || !t2 || (t1 | t2) != 0xF || !diagonal || x1 <= x0 || y1 <= y0) {
        return false;
    }
    rect = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

void SdlRenderContext::DrawFills(std::span<const int> indices) {
    // A fill of an axis-aligned rectangle is drawn as one (SDL's own reading of such triangles
    // always blends), opaque ones without blending; anything else as triangles.
    constexpr std::size_t kQuad = 6;
    for (std::size_t at = 0; at < indices.size(); at += kQuad) {
        const std::span<const int> quad = indices.subspan(at, std::min(kQuad, indices.size() - at));
        SDL_FRect rect;
        if (!AsRect(quad, rect)) {
            DrawRun(nullptr, quad, false);
            continue;
        }
        const SDL_Color c = scratch_[static_cast<std::size_t>(quad[0])].color;
        const bool opaque = c.a == 255;
        if (opaque) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        }
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &rect);
        if (opaque) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        }
    }
}

bool SdlRenderContext::WritesOnlyOpaque(const Texture* texture,
                                        std::span<const int> indices) const {
    const SDL_FPoint first = scratch_[static_cast<std::size_t>(indices.front())].tex_coord;
    float u0 = first.x, v0 = first.y, u1 = first.x, v1 = first.y;
    for (int index : indices) {
        const SDL_Vertex& v = scratch_[static_cast<std::size_t>(index)];
        if (v.color.a != 255) {
            return false;
        }
        u0 = std::min(u0, v.tex_coord.x);
        v0 = std::min(v0, v.tex_coord.y);
        u1 = std::max(u1, v.tex_coord.x);
        v1 = std::max(v1, v.tex_coord.y);
    }
    if (!texture) {
        return true;  // a fill in an opaque colour
    }
    // Every texel the triangles can sample: their texture-coordinate box, rounded outwards.
    const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
    const int x0 = static_cast<int>(std::floor(u0 * w)), y0 = static_cast<int>(std::floor(v0 * h));
    const int x1 = static_cast<int>(std::ceil(u1 * w)), y1 = static_cast<int>(std::ceil(v1 * h));
    return IsOpaqueRegion(texture, {x0, y0, std::max(x1 - x0, 1), std::max(y1 - y0, 1)});
}

void SdlRenderContext::DrawRun(SDL_Texture* texture, std::span<const int> indices, bool opaque) {
    if (opaque) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    }
    SDL_RenderGeometry(renderer_, texture, scratch_.data(), static_cast<int>(scratch_.size()),
                       indices.data(), static_cast<int>(indices.size()));
    if (opaque) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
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
