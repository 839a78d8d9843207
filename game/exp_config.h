// ExpConfig: one row of an experience table, the experience needed to leave a level.
#pragma once

#include <cstdint>

#include "data/conditionable.h"
#include "data/type_of.h"

struct ExpConfig : Conditionable {
    std::int32_t Id = 0;
    std::int32_t Level = 0;
    std::int32_t UpLevelExp = 0;
    std::int32_t RedPacket = 0;

    static constexpr auto Describe() {
        return Record("ExpConfig", Field("Id", &ExpConfig::Id), Field("Level", &ExpConfig::Level),
                      Field("UpLevelExp", &ExpConfig::UpLevelExp),
                      Field("RedPacket", &ExpConfig::RedPacket));
    }
};
