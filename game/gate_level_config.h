// GateLevelConfig: one row of the "GateLevelConfig" table, the tuning of one gate level.
#pragma once

#include <cstdint>

#include "data/conditionable.h"
#include "data/type_of.h"

// A plain record of five 32-bit integers, zero until filled; Describe pairs each field name with
// its member, so a member added here also needs its own Field entry to be part of the description.
struct GateLevelConfig : Conditionable {
    std::int32_t Id = 0;
    std::int32_t GateLevel = 0;
    std::int32_t ObjectBallNum = 0;
    std::int32_t RandBallNumMin = 0;
    std::int32_t RandBallNumMax = 0;

    static constexpr auto Describe() {
        return Record("GateLevelConfig", Field("Id", &GateLevelConfig::Id),
                      Field("GateLevel", &GateLevelConfig::GateLevel),
                      Field("ObjectBallNum", &GateLevelConfig::ObjectBallNum),
                      Field("RandBallNumMin", &GateLevelConfig::RandBallNumMin),
                      Field("RandBallNumMax", &GateLevelConfig::RandBallNumMax));
    }
};
