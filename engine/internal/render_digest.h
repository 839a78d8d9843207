// Frame digests: what a frame would draw, reduced to 64 bits without drawing it. The render
// system walks the frame's draw list through a DigestContext before rastering; a frame whose
// digest equals the last drawn frame's would give the same picture, and is not drawn.
//
// Exact by construction: the digest covers every argument of every draw call (texture
// identities, regions, pivots, vertices, colours, transforms, clips), the views they are drawn
// through and the drawable's size, and the picture is a function of those alone. Texture
// identities (engine/internal/render_gpu_texture.h) stand for their pixels; a render texture's
// pixels are the draw calls of its camera, digested with the rest of the frame. What the calls
// cannot tell (a camera drawing over the old contents of its texture) makes the frame inexact.
// A call whose every corner maps outside its target (a pooled character parked far off screen,
// still playing its idle) paints no pixel and is left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "engine/internal/render_context.h"
#include "engine/render.h"

namespace engine::internal {

// A 64-bit digest of a stream of bytes, fed in pieces.
class FrameDigest {
public:
    void Add(const void* data, std::size_t bytes);
    template <class T>
    void AddValue(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Add(&value, sizeof value);
    }
    std::uint64_t Value() const { return state_; }

private:
    void Mix(std::uint64_t word);

    std::uint64_t state_ = 0x243F6A8885A308D3ull;
};

// A drawing context that draws nothing: each call adds its arguments to a digest.
class DigestContext final : public OverlayContext {
public:
    explicit DigestContext(FrameDigest& digest) : digest_(digest) {}

    void DrawSprite(const Sprite& sprite, const Affine& localToWorld, Color color,
                    bool flipX) override;
    void DrawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                       std::span<const int> indices) override;
    void SetClip(const DesignRect* rect) override;

    // What follows is drawn through `mapping` (a camera's view, or the overlays' design space).
    void BeginView(const ViewMapping& mapping);

private:
    // Whether the points, mapped to pixels, all lie outside the target on one side.
    template <class Points>
    bool OffTarget(const Points& points) const;

    FrameDigest& digest_;
    ViewMapping mapping_;
};

// The identity of a texture's pixels (0 for none, or for a texture the render module did not
// make, which draws nothing).
std::uint64_t TextureIdentity(const Texture* texture);

}  // namespace engine::internal
