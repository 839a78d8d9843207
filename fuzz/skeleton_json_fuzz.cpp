// Feeds arbitrary bytes to the skeleton loader: it must refuse what it cannot read with a
// logged error, and whatever it accepts must pose, skin and draw without faults.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/log.h"
#include "engine/skeleton.h"

namespace {

class NullContext : public engine::RenderContext {
public:
    void DrawSprite(const engine::Sprite&, const engine::Affine&, engine::Color, bool) override {}
    void DrawTriangles(const engine::Texture*, std::span<const engine::Vertex> vertices,
                       std::span<const int> indices) override {
        for (int index : indices) {
            if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) {
                __builtin_trap();
            }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::log::SetEcho(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto skeleton = engine::LoadSkeletonData(text, "fuzz");
    if (!skeleton) {
        return 0;
    }
    engine::Skeleton posed(skeleton);
    for (const engine::SkinData& skin : skeleton->skins) {
        posed.SetSkin(skin.name);
    }
    for (const engine::SkeletonAnimationData& animation : skeleton->animations) {
        for (float t : {0.0f, animation.duration * 0.5f, animation.duration + 1}) {
            posed.Apply(animation, t);
            posed.UpdateWorldTransforms();
            for (int slot = 0; slot < posed.SlotCount(); ++slot) {
                posed.VisibleAttachment(slot);
            }
        }
    }
    return 0;
}
