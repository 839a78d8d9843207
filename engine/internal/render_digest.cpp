#include "engine/internal/render_digest.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/internal/render_gpu_texture.h"

namespace engine::internal {
namespace {

// Tags keep calls of different kinds from reading alike when their bytes happen to match.
enum class Tag : std::uint32_t { Sprite = 1, Triangles, Clip, NoClip, View };

// No padding: every byte digested is an argument's.
static_assert(sizeof(Affine) == 8 * sizeof(float));
static_assert(sizeof(Vertex) == 8 * sizeof(float));
static_assert(sizeof(ViewMapping) == 5 * sizeof(float));

// Beyond this many pixels outside the target, no filtering or rounding reaches a pixel.
constexpr float kOffTargetMargin = 2;

}  // namespace

template <class Points>
bool DigestContext::OffTarget(const Points& points) const {
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (const Vec2 p : points) {
        const SDL_FPoint pixel = mapping_.ToPixel(p.x, p.y);
        if (!(pixel.x == pixel.x) || !(pixel.y == pixel.y)) {
            return false;  // not a number: leave it to the digest
        }
        minX = first ? pixel.x : std::min(minX, pixel.x);
        maxX = first ? pixel.x : std::max(maxX, pixel.x);
        minY = first ? pixel.y : std::min(minY, pixel.y);
        maxY = first ? pixel.y : std::max(maxY, pixel.y);
        first = false;
    }
    return !first &&
           (maxX < -kOffTargetMargin || maxY < -kOffTargetMargin ||
            minX > mapping_.width + kOffTargetMargin || minY > mapping_.height + kOffTargetMargin);
}

void FrameDigest::Mix(std::uint64_t word) {
    // A bijective mix of state and word (splitmix64's finaliser): two streams that differ in
    // one word never meet at that word.
    std::uint64_t z = state_ ^ word;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    state_ = z ^ (z >> 31);
}

void FrameDigest::Add(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    Mix(bytes);
    for (; bytes >= 8; bytes -= 8, p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        Mix(word);
    }
    if (bytes > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, bytes);
        Mix(word);
    }
}

void DigestContext::DrawSprite(const Sprite& sprite, const Affine& localToWorld, Color color,
                               bool flipX) {
    const Texture* texture = sprite.texture.get();
    if (texture && sprite.pixelsPerUnit > 0) {
        // The quad drawing makes: the region (the whole texture when empty) about the pivot.
        const bool whole = sprite.region.w <= 0 || sprite.region.h <= 0;
        const float w =
            static_cast<float>(whole ? texture->Width() : sprite.region.w) / sprite.pixelsPerUnit;
        const float h =
            static_cast<float>(whole ? texture->Height() : sprite.region.h) / sprite.pixelsPerUnit;
        const float left = -sprite.pivot.x * w, bottom = -sprite.pivot.y * h;
        std::array<Vec2, 4> corners{};
        const float xs[2] = {left, left + w}, ys[2] = {bottom, bottom + h};
        for (int i = 0; i < 4; ++i) {
            // Mirroring flips the quad about the pivot: both signs of x are covered.
            const float x = flipX ? -xs[i % 2] : xs[i % 2];
            const Vec3 world = localToWorld.TransformPoint({x, ys[i / 2], 0});
            corners[static_cast<std::size_t>(i)] = {world.x, world.y};
        }
        if (OffTarget(corners)) {
            return;
        }
    }
    digest_.AddValue(Tag::Sprite);
    digest_.AddValue(TextureIdentity(texture));
    // A texture's size is part of how a region maps to texels.
    const int size[2] = {texture ? texture->Width() : 0, texture ? texture->Height() : 0};
    digest_.AddValue(size);
    digest_.AddValue(sprite.region);
    const float shape[7] = {sprite.pivot.x,    sprite.pivot.y,      sprite.pixelsPerUnit,
                            sprite.borderLeft, sprite.borderBottom, sprite.borderRight,
                            sprite.borderTop};
    digest_.AddValue(shape);
    digest_.AddValue(localToWorld);
    digest_.AddValue(color);
    digest_.AddValue(flipX);
}

void DigestContext::DrawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                                  std::span<const int> indices) {
    struct Positions {
        std::span<const Vertex> vertices;
        struct Iterator {
            const Vertex* at;
            Vec2 operator*() const { return at->position; }
            Iterator& operator++() {
                ++at;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return at != other.at; }
        };
        Iterator begin() const { return {vertices.data()}; }
        Iterator end() const { return {vertices.data() + vertices.size()}; }
    };
    if (OffTarget(Positions{vertices})) {
        return;
    }
    digest_.AddValue(Tag::Triangles);
    digest_.AddValue(TextureIdentity(texture));
    digest_.Add(vertices.data(), vertices.size_bytes());
    digest_.Add(indices.data(), indices.size_bytes());
}

void DigestContext::SetClip(const DesignRect* rect) {
    if (rect) {
        digest_.AddValue(Tag::Clip);
        digest_.AddValue(*rect);
    } else {
        digest_.AddValue(Tag::NoClip);
    }
}

void DigestContext::BeginView(const ViewMapping& mapping) {
    mapping_ = mapping;
    digest_.AddValue(Tag::View);
    digest_.AddValue(mapping);
}

std::uint64_t TextureIdentity(const Texture* texture) {
    const GpuTexture* gpu = texture ? AsGpu(texture) : nullptr;
    return gpu ? gpu->Identity() : 0;
}

}  // namespace engine::internal
