/*
 * Gives each Object a slot index and generation when it is constructed and retires that pair when
 * it is destroyed, so Resolve can tell a live object from a stale id by comparing generations.
 * Freed slots are reused last in, first out, and all state sits in one registry without a lock.
 */
#include "engine/object.h"

#include <vector>

#include "engine/assert.h"

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

struct Registry {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty: the null id
    std::vector<std::uint32_t> free;
    std::size_t live = 0;
};

// Never freed: objects held by static storage may leave the registry during exit.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

Object::Object() {
    Registry& r = TheRegistry();
    std::uint32_t index;
    if (!r.free.empty()) {
        index = r.free.back();
        r.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(r.slots.size());
        r.slots.push_back(Slot{});
    }
    r.slots[index].object = this;
    id_ = ObjectId{index, r.slots[index].generation};
    r.live++;
}

Object::~Object() {
    Registry& r = TheRegistry();
    Slot& slot = r.slots[id_.index];
    BH_ASSERT(slot.object == this, "object registry slot does not hold this object");
    slot.object = nullptr;
    // An object in slot 5 at generation 1 leaves the slot at generation 2. The next object placed
    // there gets id {5, 2}, so a kept {5, 1} still resolves to null.
    slot.generation++;
    r.free.push_back(id_.index);
    r.live--;
}

namespace detail {

Object* Resolve(ObjectId id) {
    Registry& r = TheRegistry();
    if (id.index == 0 || id.index >= r.slots.size()) {
        return nullptr;
    }
    const Slot& slot = r.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t LiveObjectCount() { return TheRegistry().live; }

}  // namespace detail
}  // namespace engine
