// AdRole: the advertisement counter of one role that is unlocked by watching advertisements:
// how many the player has watched towards it. Stored in "AdRoleKey" as {"Id":..,"AdedNums":..}.
#pragma once

#include <cstdint>

#include "data/type_of.h"

struct AdRole {
    std::int32_t Id = 0;        // the role's id
    std::int32_t AdedNums = 0;  // advertisements watched towards it so far

    static constexpr auto Describe() {
        return Record("AdRole", Field("Id", &AdRole::Id), Field("AdedNums", &AdRole::AdedNums));
    }
};
