// Drawing cost of one headless frame (software renderer, 720x1280): 500 sprites of a brick's
// size spread over the screen, some rotated and tinted, through the camera and render system.
#include <benchmark/benchmark.h>

#include "engine/camera.h"
#include "engine/driver.h"
#include "engine/node.h"
#include "engine/texture.h"

namespace {

void BM_Render_500Sprites(benchmark::State& state) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    if (!driver.Ok()) {
        state.SkipWithError("headless driver did not start");
        return;
    }
    auto* camera = engine::Node::Create("Camera")->AddComponent<engine::Camera>();
    camera->SetOrthographicSize(6.4f);
    auto texture = engine::CreateTexture(
        engine::Image::Filled(64, 32, engine::Color::FromHex(0xE8894A)), "brick");
    auto sprite = engine::SpriteFromTexture(texture, "brick");
    constexpr int kSprites = 500;
    for (int i = 0; i < kSprites; ++i) {
        engine::Node* node = engine::Node::Create("Brick");
        node->SetPosition({-3.2f + static_cast<float>(i % 20) * 0.34f,
                           -6.0f + static_cast<float>(i / 20) * 0.5f, 0});
        if (i % 5 == 0) {
            node->SetLocalRotation(static_cast<float>(i % 90));
        }
        auto* renderer = node->AddComponent<engine::SpriteRenderer>();
        renderer->SetSprite(sprite);
        renderer->SetSortingOrder(i % 7);
        if (i % 3 == 0) {
            renderer->SetColor({1, 1, 1, 0.7f});
        }
    }
    driver.Step();  // uploads the texture once, outside the timing
    for (auto _ : state) {
        // A whole frame as the game runs it: events, the frame's stages, drawing, present.
        driver.Step();
        benchmark::DoNotOptimize(driver.GetRender().DrawnLastFrame());
    }
    if (driver.GetRender().DrawnLastFrame() != kSprites) {
        state.SkipWithError("not every sprite was drawn");
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_Render_500Sprites)->Unit(benchmark::kMicrosecond);

}  // namespace
