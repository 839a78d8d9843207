// CoinConfig: one row of the "CoinConfig" table. Row i (0-based, in table order) stands for a
// distance of i + 2 bricks between coins, drawn with the row's relative weight.
#pragma once

#include <cstdint>

#include "data/conditionable.h"
#include "data/type_of.h"

struct CoinConfig : Conditionable {
    std::int32_t Id = 0;
    std::int32_t Weight = 0;

    static constexpr auto Describe() {
        return Record("CoinConfig", Field("Id", &CoinConfig::Id),
                      Field("Weight", &CoinConfig::Weight));
    }
};
