// Eases: the shapes of a tween's progress. Each maps 0 to 0 and 1 to 1.
// OutQuad is the default of every tween. Flash is a soft in-and-out bob (half a cosine wave):
// slow at both ends, quickest in the middle, the shape the game's bobbing coins use.
#pragma once

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    Flash,
};

// Progress at t in [0, 1]; t is clamped.
float Evaluate(Ease ease, float t);

}  // namespace engine
