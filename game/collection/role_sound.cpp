/*
 * Maps each kind of role sound to the role's sound id and to a printable name, in two switches
 * that have to be extended together.
 */
#include "game/collection/role_sound.h"

#include "game/collection/role_config.h"

std::optional<std::int32_t> RoleSoundId(const RoleConfig& roleConfig, RoleSound roleSound) {
    switch (roleSound) {
        case RoleSound::StartSound:
            return roleConfig.StartId;
        case RoleSound::OneStepSound:
            return roleConfig.OneStepSoundId;
        case RoleSound::TwoStepSound:
            return roleConfig.TwoStepSoundId;
        case RoleSound::DeadSound:
            return roleConfig.DeadSoundId;
        case RoleSound::PickUpSound:
            return roleConfig.PickupSoundId;
    }
    // Reached only by a value outside the enumerators; neither switch has a default case, so a
    // compiler can warn about a forgotten one.
    return std::nullopt;
}

std::string_view RoleSoundName(RoleSound roleSound) {
    switch (roleSound) {
        case RoleSound::StartSound:
            return "StartSound";
        case RoleSound::OneStepSound:
            return "OneStepSound";
        case RoleSound::TwoStepSound:
            return "TwoStepSound";
        case RoleSound::DeadSound:
            return "DeadSound";
        case RoleSound::PickUpSound:
            return "PickUpSound";
    }
    return "RoleSound(other)";
}
