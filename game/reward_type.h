// RewardType: the kinds of currency, which are also the ways a role is acquired (a role's
// CurrencyType holds one of these values).
#pragma once

#include <string_view>

#include "data/type_of.h"

enum class RewardType {
    coin = 1,  // coins, earned on the path
    Ad = 2,    // watching advertisements (a way to unlock roles, not a currency)
    gold = 3,  // gold, only ever spent
};

template <>
struct EnumTraits<RewardType> {
    static constexpr std::string_view name = "RewardType";
    static constexpr EnumMember members[] = {{"coin", 1}, {"Ad", 2}, {"gold", 3}};
};
