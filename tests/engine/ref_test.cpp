// Handles: Get() and the bool test are the safe questions and read null once the object is
// gone, also after its slot is reused; dereferencing a null or stale handle stops a debug build.
#include "engine/object.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/component.h"

namespace engine {
namespace {

class Thing final : public Cloneable<Thing> {
public:
    int value = 5;
};

TEST(RefTest, AGoneObjectReadsNullEvenWhenItsSlotIsTakenAgain) {
    auto thing = std::make_unique<Thing>();
    Ref<Thing> ref(thing.get());
    ASSERT_EQ(ref.Get(), thing.get());
    EXPECT_EQ(ref->value, 5);
    EXPECT_EQ((*ref).value, 5);

    const ObjectId id = ref.Id();
    thing.reset();
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref == nullptr);

    // The freed slot goes to the next object; the old handle names the old generation.
    auto next = std::make_unique<Thing>();
    ASSERT_EQ(next->Id().index, id.index);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(ref);
}

#ifndef NDEBUG
TEST(RefDeathTest, DereferencingANullOrStaleHandleStopsADebugBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Ref<Thing> null;
    EXPECT_DEATH((void)null->value, "a null or stale Ref is dereferenced");
    EXPECT_DEATH((void)(*null).value, "a null or stale Ref is dereferenced");

    Ref<Thing> stale;
    {
        auto thing = std::make_unique<Thing>();
        stale = thing.get();
    }
    EXPECT_DEATH((void)stale->value, "a null or stale Ref is dereferenced");
    EXPECT_DEATH((void)(*stale).value, "a null or stale Ref is dereferenced");
}
#endif

}  // namespace
}  // namespace engine
