// Textures as the render module draws them: every engine texture can hand out its SDL texture
// for a given renderer, uploading on first use. Live textures are listed so that a renderer that
// goes away can first take every upload back (SDL frees a renderer's textures with it; a texture
// that outlives the renderer must not free its SDL texture a second time).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/graphics.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace engine::internal {

class GpuTexture {
public:
    GpuTexture();
    virtual ~GpuTexture();
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;

    // The SDL texture on `renderer`, made on first use; null (logged once) when it cannot be.
    SDL_Texture* Bind(SDL_Renderer* renderer);
    // Frees the upload while its renderer still exists.
    void ReleaseUpload();
    // Whether every pixel of `region` (texture pixels, y down) is fully opaque. False when not
    // known: a render texture's pixels live on the renderer only.
    virtual bool OpaqueIn(const RectI& region) const { return false; }
    // Whether the texture holds pixels of its own in memory (beside the renderer's copy).
    virtual bool HoldsPixels() const { return false; }
    // Names these pixels among all textures ever made: a texture made where a freed one was
    // gets another identity, so what a frame draws can be told apart by identities alone
    // (engine/internal/render_digest.h). Whatever changes a texture's pixels in place calls
    // PixelsChanged. A render texture's pixels are those its camera draws, known from them.
    std::uint64_t Identity() const { return identity_; }
    void PixelsChanged() { identity_ = NextIdentity(); }

protected:
    // Makes the SDL texture on `renderer`; null (after logging why) when it cannot.
    virtual SDL_Texture* Upload(SDL_Renderer* renderer) = 0;

private:
    static std::uint64_t NextIdentity() {
        static std::atomic<std::uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }

    std::uint64_t identity_ = NextIdentity();
    SDL_Texture* texture_ = nullptr;
    SDL_Renderer* owner_ = nullptr;
    SDL_Renderer* failedOn_ = nullptr;  // a failed upload is not retried on the same renderer
};

// The GPU side of an engine texture; null (logged once per call site's texture) for textures
// not made by the render module.
GpuTexture* AsGpu(const Texture* texture);

// Whether every pixel of `region` of `texture` is known to be fully opaque.
bool IsOpaqueRegion(const Texture* texture, const RectI& region);

// Takes every upload back; the render system calls this before its renderer is destroyed.
void ReleaseAllUploads();

// A texture owning a copy of `surface` (any format; the caller keeps its own surface). Text
// rendering and image decoding come through here. Null (logged) when the copy fails.
std::shared_ptr<Texture> TextureFromSurface(SDL_Surface* surface, std::string_view name);

}  // namespace engine::internal
