// Feeds arbitrary bytes to the animator controller loader: it must refuse what it cannot read
// with a logged error, and whatever it accepts must play on a node without faults.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::log::SetEcho(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto controller = engine::LoadAnimatorController(text, "fuzz");
    if (!controller) {
        return 0;
    }
    engine::Engine engine;
    engine::Node* node = engine::Node::Create("fuzz");
    engine::Node::Create("Body", node);
    node->AddComponent<engine::SpriteRenderer>();
    auto* animator = node->AddComponent<engine::Animator>(controller);
    animator->SetSpriteLookup([](std::string_view) { return nullptr; });
    for (int frame = 0; frame < 8; ++frame) {
        for (const engine::AnimatorParameter& p : controller->parameters) {
            animator->SetInteger(p.name, frame % 3);
        }
        engine.RunFrame(0.1f);
    }
    animator->GetCurrentStateInfo(0);
    return 0;
}
