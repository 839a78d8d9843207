// ConfettiBurst: a short celebration over a screen: a few dozen small tinted pictures thrown
// out from a point, tumbling and fluttering down under gravity and air drag, fading out at the
// end. The pieces are copies of one template piece, made once and hidden between bursts; one
// tween moves them all, so a burst costs one sequence and ends by itself.
//
// Limits: main thread only. The pieces live under the layer node given to Build, which is also
// the tween's target: a layer that is destroyed ends the burst silently.
#pragma once

#include <functional>
#include <vector>

#include "engine/graphics.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_controls.h"

namespace views {

class ConfettiBurst {
public:
    static constexpr int kPieces = 48;
    // How long the pieces fly, and the last part of it in which they fade out.
    static constexpr float kFlightTime = 2.6f;
    static constexpr float kFadeTime = 0.7f;

    // Makes kPieces hidden pieces under `layer` from its first child, the template piece
    // (logged, and no burst, when the layer has none).
    void Build(engine::Node& layer);
    // After `delay` seconds the pieces fly out from `origin` (a point of the layer's local
    // space) and `onStart` runs; a burst still flying is stopped first.
    void Play(engine::Vec2 origin, float delay, std::function<void()> onStart);
    // Ends a burst where it stands and hides the pieces.
    void Stop();

    // A burst is waiting or flying.
    bool IsPlaying() const;
    // The pieces shown now.
    int ShownPieces() const;

private:
    struct Piece {
        engine::Ref<engine::Node> node;
        engine::Ref<engine::UiImage> image;
        engine::Vec2 velocity;  // design pixels a second, at the throw
        float spin = 0;         // degrees a second
        float flipRate = 0;     // radians a second of the flutter (a turn about its long axis)
        float phase = 0;
        engine::Vec2 shape{1, 1};  // the piece's scale: a strip or a square
        engine::Color color;
    };

    // Where every piece is `t` seconds into the flight.
    void Pose(float t);
    void Hide();

    std::vector<Piece> _pieces;
    engine::Ref<engine::Node> _layer;
    engine::Ref<engine::Sequence> _burst;
    engine::Vec2 _origin;
};

}  // namespace views
