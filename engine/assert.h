// Assertions for programmer bugs: a broken invariant stops the program at once with the file,
// line and condition, in every build type. Misuse and bad data are not asserted: they are
// logged and fail safe (see docs/conventions.md).
//
// BH_DEBUG_ASSERT is the same check for hot paths (every handle dereference): it runs only in
// debug builds (NDEBUG not defined) and compiles to nothing, its condition unevaluated, in
// release builds.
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

#ifdef NDEBUG
#define BH_DEBUG_ASSERT(condition, message) \
    do {                                    \
        (void)sizeof(condition);            \
    } while (false)
#else
#define BH_DEBUG_ASSERT(condition, message) BH_ASSERT(condition, message)
#endif
