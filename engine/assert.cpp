/*
 * Writes the failed check to stderr and flushes it before abort, which need not flush open
 * streams.
 */
#include "engine/assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "assertion failed: %s (%s) at %s:%d\n", condition, message, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine::detail
