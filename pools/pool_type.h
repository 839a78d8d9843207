// PoolType: the kinds of scene node that PoolMgr keeps pools of, and their names as the scene
// shows them (a pool's root node is "Pool" + the name: PoolCell, PoolTips ...).
//
// Limits: there is no value 0; Player_2 .. Player_10 exist as values but no pool of them is
// ever made.
#pragma once

#include <iterator>
#include <string>
#include <string_view>

enum class PoolType {
    Player_1 = 1,
    Player_2 = 2,
    Player_3 = 3,
    Player_4 = 4,
    Player_5 = 5,
    Player_6 = 6,
    Player_7 = 7,
    Player_8 = 8,
    Player_9 = 9,
    Player_10 = 10,
    Tips = 11,
    Cell = 12,
    Coin = 13,
    Role = 14,
    TipsCoin = 15,
};

// The value's name ("Cell"); a value outside the enumeration reads as its number ("42").
inline std::string PoolTypeName(PoolType type) {
    constexpr std::string_view kNames[] = {"Player_1", "Player_2",  "Player_3", "Player_4",
                                           "Player_5", "Player_6",  "Player_7", "Player_8",
                                           "Player_9", "Player_10", "Tips",     "Cell",
                                           "Coin",     "Role",      "TipsCoin"};
    const int value = static_cast<int>(type);
    if (value >= 1 && value <= static_cast<int>(std::size(kNames))) {
        return std::string(kNames[value - 1]);
    }
    return std::to_string(value);
}
