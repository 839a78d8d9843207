// RoleGiftBageCofig: one row of the "RoleGiftBagConfig" table (the table's name differs from
// the record's), a bag of roles sold together. Its fields, in this order, are also the members
// of a bag's stored JSON form.
#pragma once

#include <cstdint>
#include <string>

#include "data/conditionable.h"
#include "data/type_of.h"

struct RoleGiftBageCofig : Conditionable {
    std::int32_t Id = 0;
    std::string RoleIds;  // the roles in the bag, carried as text and never parsed
    std::string Name;
    std::int32_t CurrencyType = 0;  // a RewardType value
    std::int32_t CurrencyCount = 0;
    std::string Description;

    static constexpr auto Describe() {
        return Record("RoleGiftBageCofig", Field("Id", &RoleGiftBageCofig::Id),
                      Field("RoleIds", &RoleGiftBageCofig::RoleIds),
                      Field("Name", &RoleGiftBageCofig::Name),
                      Field("CurrencyType", &RoleGiftBageCofig::CurrencyType),
                      Field("CurrencyCount", &RoleGiftBageCofig::CurrencyCount),
                      Field("Description", &RoleGiftBageCofig::Description));
    }
};
