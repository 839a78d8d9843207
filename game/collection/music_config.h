// MusicConfig: one row of the "MusicConfig" table, a sound by id and name with its clip path
// and volume. The table's ids run from 1 to its record count without gaps.
#pragma once

#include <cstdint>
#include <string>

#include "data/conditionable.h"
#include "data/type_of.h"

struct MusicConfig : Conditionable {
    std::int32_t Id = 0;
    std::string Des;        // the sound's name; button sounds are looked up by it
    std::int32_t Type = 0;  // 1 background music, 2 button sound
    std::string MusicName;  // resource path of the clip
    float Volume = 0.0f;    // 0 to 1

    static constexpr auto Describe() {
        return Record("MusicConfig", Field("Id", &MusicConfig::Id), Field("Des", &MusicConfig::Des),
                      Field("Type", &MusicConfig::Type),
                      Field("MusicName", &MusicConfig::MusicName),
                      Field("Volume", &MusicConfig::Volume));
    }
};
