// Random: the one seedable source behind every random draw of the game, so a run with the same
// seed and inputs is the same run. Draws are uniform and do not depend on the standard
// library's distribution implementation, so sequences are the same on every platform.
#pragma once

#include <cstdint>

namespace engine::random {

void Seed(std::uint64_t seed);
// Uniform integer in [min, max). Returns min when max <= min.
int Range(int min, int max);
// Uniform float in [0, 1).
float Value();

}  // namespace engine::random
