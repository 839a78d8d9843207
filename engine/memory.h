// Memory: which allocator the process runs on.
//
// Release builds link mimalloc, which then serves every malloc and new of the process (SDL,
// Box2D and SQLite included): small allocations are several times cheaper than glibc's, which
// matters where the game makes many small objects in a row, such as loading a table whose
// rows each hold a list. Sanitizer and fuzz builds keep the system allocator, which the
// sanitizers replace with their own. Nothing here allocates or changes the allocator; it only
// tells which one is in use, for the start-up log and for the test that checks the link.
#pragma once

#include <string>

namespace engine::memory {

// "mimalloc 2.0.9" (its version), or "system malloc".
std::string AllocatorName();

// Whether `allocation`, a pointer malloc or new gave out, lies in mimalloc's heap. False for
// every pointer when mimalloc is not linked.
bool FromMimalloc(const void* allocation);

}  // namespace engine::memory
