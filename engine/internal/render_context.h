// The drawing context cameras and overlays hand to what they draw: maps world units to pixels
// of the current SDL render target (y flipped) and issues SDL_RenderGeometry calls.
#pragma once

#include <SDL.h>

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
    SdlRenderContext(SDL_Renderer* renderer, ViewMapping mapping)
        : renderer_(renderer), mapping_(mapping) {}

    void DrawSprite(const Sprite& sprite, const Affine& localToWorld, Color color,
                    bool flipX) override;
    void DrawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                       std::span<const int> indices) override;
    void SetClip(const DesignRect* rect) override;

    void SetMapping(ViewMapping mapping) { mapping_ = mapping; }

private:
    SDL_Renderer* renderer_;
    ViewMapping mapping_;
    std::vector<SDL_Vertex> scratch_;
    bool clippedAway_ = false;  // the clip rectangle is empty: nothing shows
};

}  // namespace engine::internal
