// The drawing context cameras and overlays hand to what they draw: maps world units to pixels
// of the current SDL render target (y flipped) and issues SDL_RenderGeometry calls.
//
// On the software renderer, blending is most of a frame's cost; what can only write opaque
// pixels (an opaque tint over an opaque texture region, or an opaque fill) is drawn without it,
// which gives the same picture. A GPU blends for free, and its filtering may reach texels beside
// a region, so there everything is blended.
#pragma once

#include <SDL.h>

#include <span>
#include <vector>

#include "engine/render.h"

namespace engine::internal {

// World to pixels: pixel = (W/2 + (x - cx) * scale, H/2 - (y - cy) * scale).
struct ViewMapping {
    float centreX = 0, centreY = 0;
    float pixelsPerUnit = 1;
    float width = 0, height = 0;  // target size in pixels

    SDL_FPoint ToPixel(float x, float y) const {
        return {width * 0.5f + (x - centreX) * pixelsPerUnit,
                height * 0.5f - (y - centreY) * pixelsPerUnit};
    }
};

class SdlRenderContext final : public OverlayContext {
public:
    // `skipOpaqueBlending`: draw what is opaque without blending (for the software renderer).
    SdlRenderContext(SDL_Renderer* renderer, ViewMapping mapping, bool skipOpaqueBlending)
        : renderer_(renderer), mapping_(mapping), skipOpaqueBlending_(skipOpaqueBlending) {}

    void DrawSprite(const Sprite& sprite, const Affine& localToWorld, Color color,
                    bool flipX) override;
    void DrawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                       std::span<const int> indices) override;
    void SetClip(const DesignRect* rect) override;

    void SetMapping(ViewMapping mapping) { mapping_ = mapping; }

private:
    // The screen rectangle two triangles (six indices into scratch_) fill exactly, in one
    // colour; false when they are not such a pair.
    bool AsRect(std::span<const int> quad, SDL_FRect& rect) const;
    // Draws untextured triangles (indices into scratch_).
    void DrawFills(std::span<const int> indices);
    // Whether the triangles of `indices` (into scratch_) write only opaque pixels.
    bool WritesOnlyOpaque(const Texture* texture, std::span<const int> indices) const;
    // Draws the textured triangles of `indices` (into scratch_), blended or not; untextured ones
    // are always blended.
    void DrawRun(SDL_Texture* texture, std::span<const int> indices, bool opaque);

    SDL_Renderer* renderer_;
    ViewMapping mapping_;
    bool skipOpaqueBlending_;
    std::vector<SDL_Vertex> scratch_;
    bool clippedAway_ = false;  // the clip rectangle is empty: nothing shows
};

}  // namespace engine::internal
