// RoleConfig: one row of the "RoleConfig" table, a role the player can own and wear. Its
// fields, in this order, are also the members of a role's stored JSON form.
#pragma once

#include <cstdint>
#include <string>

#include "data/conditionable.h"
#include "data/type_of.h"

struct RoleConfig : Conditionable {
    std::int32_t Id = 0;              // role 1 is the role every player starts with
    std::string RoleName;             // display name
    std::string SpriteName;           // picture in the role picture set
    std::int32_t RolePrefab = 0;      // skin number on the character model
    std::int32_t CurrencyType = 0;    // how it is acquired: 1 coins, 2 advertisements, 3 gold
    std::int32_t CurrencyCount = 0;   // price, or advertisements to watch
    std::int32_t OneStepSoundId = 0;  // MusicConfig ids of the role's sounds
    std::int32_t TwoStepSoundId = 0;
    std::int32_t DeadSoundId = 0;
    std::int32_t PickupSoundId = 0;
    std::int32_t StartId = 0;

    static constexpr auto Describe() {
        return Record("RoleConfig", Field("Id", &RoleConfig::Id),
                      Field("RoleName", &RoleConfig::RoleName),
                      Field("SpriteName", &RoleConfig::SpriteName),
                      Field("RolePrefab", &RoleConfig::RolePrefab),
                      Field("CurrencyType", &RoleConfig::CurrencyType),
                      Field("CurrencyCount", &RoleConfig::CurrencyCount),
                      Field("OneStepSoundId", &RoleConfig::OneStepSoundId),
                      Field("TwoStepSoundId", &RoleConfig::TwoStepSoundId),
                      Field("DeadSoundId", &RoleConfig::DeadSoundId),
                      Field("PickupSoundId", &RoleConfig::PickupSoundId),
                      Field("StartId", &RoleConfig::StartId));
    }
};
