// Assertions for programmer bugs: a broken invariant stops the program at once with the file,
// line and condition, in every build type. Misuse and bad data are not asserted: they are
// logged and fail safe (see docs/conventions.md).
#pragma once

namespace engine::detail {
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file,
                               int line);
}

#define BH_ASSERT(condition, message)                                                    \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            ::engine::detail::AssertFailed(#condition, message, __FILE__, __LINE__);     \
        }                                                                                \
    } while (false)
