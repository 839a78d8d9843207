#include "engine/memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using engine::memory::AllocatorName;
using engine::memory::FromMimalloc;

// Linking mimalloc is not enough: it must be the allocator that malloc and new reach, which a
// link order putting the C library first would quietly undo.
TEST(MemoryTest, MallocAndNewComeFromTheAllocatorTheBuildChose) {
    const auto fromNew = std::make_unique<std::string>(64, 'x');
    void* const fromMalloc = std::malloc(24);
    int onTheStack = 0;
#if BRICKHOP_MIMALLOC
    EXPECT_TRUE(AllocatorName().starts_with("mimalloc 2.")) << AllocatorName();
    EXPECT_TRUE(FromMimalloc(fromNew->data()));
    EXPECT_TRUE(FromMimalloc(fromMalloc));
#else
    EXPECT_EQ(AllocatorName(), "system malloc");
    EXPECT_FALSE(FromMimalloc(fromNew->data()));
    EXPECT_FALSE(FromMimalloc(fromMalloc));
#endif
    EXPECT_FALSE(FromMimalloc(&onTheStack));
    std::free(fromMalloc);
}

}  // namespace
