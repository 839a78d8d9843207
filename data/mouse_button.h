// MouseButton: the numbers of the pointer buttons as input code passes them around.
#pragma once

#include <cstdint>

struct MouseButton {
    static constexpr std::int32_t left = 0;
    static constexpr std::int32_t right = 1;
    static constexpr std::int32_t middle = 2;
};
