// BrickTimeConfig: one row of the "BrickTimeConfig" table, how long a brick holds under the
// character for scores below a threshold.
#pragma once

#include <cstdint>

#include "data/conditionable.h"
#include "data/type_of.h"

struct BrickTimeConfig : Conditionable {
    std::int32_t Id = 0;
    std::int32_t Sorce = 0;  // score threshold, exclusive upper bound
    float Time = 0.0f;       // seconds a brick holds after the character lands on it

    static constexpr auto Describe() {
        return Record("BrickTimeConfig", Field("Id", &BrickTimeConfig::Id),
                      Field("Sorce", &BrickTimeConfig::Sorce),
                      Field("Time", &BrickTimeConfig::Time));
    }
};
