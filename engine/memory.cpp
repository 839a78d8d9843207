/*
 * Reports the allocator chosen at build time by BRICKHOP_MIMALLOC; both functions compile either
 * way, so callers need no conditionals.
 */
#include "engine/memory.h"

#if BRICKHOP_MIMALLOC
#include <mimalloc.h>
#endif

namespace engine::memory {

std::string AllocatorName() {
#if BRICKHOP_MIMALLOC
    const int version = mi_version();  // 209 for 2.0.9
    // 209 splits into 209 / 100 = 2, 20 % 10 = 0 and 209 % 10 = 9.
    return "mimalloc " + std::to_string(version / 100) + "." + std::to_string(version / 10 % 10) +
           "." + std::to_string(version % 10);
#else
    return "system malloc";
#endif
}

bool FromMimalloc(const void* allocation) {
#if BRICKHOP_MIMALLOC
    return mi_is_in_heap_region(allocation);
#else
    (void)allocation;
    return false;
#endif
}

}  // namespace engine::memory
