// Frame cost of the engine core: live components and running tweens.
#include <benchmark/benchmark.h>

#include "engine/engine.h"

namespace {

// The cheapest meaningful behaviour: a counter bumped each frame, so the update is not removed.
class Ticker : public engine::Component {
public:
    void Update() override { ticks++; }
    int ticks = 0;
};

void BM_Scene_Update10000Components(benchmark::State& state) {
    engine::Engine engine;
    constexpr int kCount = 10000;
    // A realistic tree: a hundred parents of a hundred children each.
    for (int p = 0; p < 100; ++p) {
        engine::Node* parent = engine::Node::Create("parent");
        for (int c = 0; c < kCount / 100; ++c) {
            engine::Node::Create("child", parent)->AddComponent<Ticker>();
        }
    }
    engine.RunFrame(1.0f / 60.0f);  // starts every component
    for (auto _ : state) {
        engine.RunFrame(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Scene_Update10000Components);

void BM_Tween_Update1000Tweens(benchmark::State& state) {
    engine::Engine engine;
    constexpr int kCount = 1000;
    std::vector<engine::Node*> nodes;
    for (int i = 0; i < kCount; ++i) {
        nodes.push_back(engine::Node::Create("n"));
    }
    for (engine::Node* n : nodes) {
        engine::tween::Play(engine::tween::LocalMoveX(*n, 100.0f, 1e6f));
    }
    engine.GetTweens().Update(0.0f);  // made before this update: they begin with the next
    for (auto _ : state) {
        engine.GetTweens().Update(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Tween_Update1000Tweens);

}  // namespace
