// RoleSound: the five sounds every role has. Each is named by one sound id of the role's
// record (a "MusicConfig" id) and plays on a channel of its own (AudiosMgr), so a sound of one
// kind only cuts off the previous sound of the same kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct RoleConfig;

enum class RoleSound {
    StartSound = 0,    // a run starts or restarts; the role is chosen in the shop
    OneStepSound = 1,  // a one-brick step
    TwoStepSound = 2,  // a two-brick step
    DeadSound = 3,     // a run failed
    PickUpSound = 4,   // a coin was collected
};

// The role's sound id for `roleSound`; none for a value outside the five.
std::optional<std::int32_t> RoleSoundId(const RoleConfig& roleConfig, RoleSound roleSound);

// The value's name, for messages ("OneStepSound"); "RoleSound(other)" outside the five.
std::string_view RoleSoundName(RoleSound roleSound);
