// BoxRewardConfig: one row of the "BoxRewardConfig" table, a timed reward box and the role it
// grants.
#pragma once

#include <cstdint>

#include "data/conditionable.h"
#include "data/type_of.h"

struct BoxRewardConfig : Conditionable {
    std::int32_t Id = 0;
    std::int32_t RoleId = 0;  // the RoleConfig id the box grants

    static constexpr auto Describe() {
        return Record("BoxRewardConfig", Field("Id", &BoxRewardConfig::Id),
                      Field("RoleId", &BoxRewardConfig::RoleId));
    }
};
