// Feeds arbitrary bytes to the template reader: it must refuse what it cannot read with a logged
// error, and whatever it accepts must copy into the scene and run a few frames without faults.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/template.h"

namespace {

// Any sprite or texture path resolves, so fields that name assets are exercised too.
class AnyAsset : public engine::AssetResolver {
public:
    std::shared_ptr<const engine::Sprite> ResolveSprite(std::string_view path) override {
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->name = std::string(path);
        sprite->region = {0, 0, 8, 8};
        return sprite;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::log::SetEcho(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    AnyAsset resolver;
    auto tree = engine::ReadTemplate(text, "fuzz", resolver);
    if (!tree) {
        return 0;
    }
    engine::Engine engine;
    engine::Node* copy = tree->Clone();
    for (int frame = 0; frame < 3; ++frame) {
        engine.RunFrame(1.0f / 60.0f);
    }
    copy->Destroy();
    engine.RunFrame(1.0f / 60.0f);
    return 0;
}
