// Object identity and weak handles. Every node, component and tween sequence registers itself
// in one table of slots when it is made and leaves it when it is freed; a Ref<T> names a slot
// and the generation that slot had, so it reads as null once its object is gone, however long
// it was kept. Anything kept across frames holds a Ref; raw pointers live only within one call.
//
// Get() and the bool conversion are the way to ask whether the object is still there;
// dereferencing (->, *) says it must be, and a null or stale handle dereferenced is a
// programmer bug that stops a debug build (BH_DEBUG_ASSERT).
//
// Limits: main thread only; about four billion reuses of one slot before generations wrap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/assert.h"

namespace engine {

struct ObjectId {
    std::uint32_t index = 0;  // 0 is the null id
    std::uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr explicit operator bool() const { return index != 0; }
};

class Object {
public:
    virtual ~Object();
    ObjectId Id() const { return id_; }

protected:
    Object();
    // A copy is a new object with an identity of its own.
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) { return *this; }

private:
    ObjectId id_;
};

namespace detail {
Object* Resolve(ObjectId id);
std::size_t LiveObjectCount();
}  // namespace detail

// Weak handle to an object of type T (or derived from it).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Through Object, so a class with a member of its own named Id (a table's key) still works.
    Ref(T* object) : id_(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}
    template <class U>
    Ref(const std::unique_ptr<U>& owner) : Ref(owner.get()) {}

    T* Get() const { return static_cast<T*>(detail::Resolve(id_)); }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

    bool operator==(const Ref& other) const { return id_ == other.id_; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    T* Checked() const {
        T* object = Get();
        BH_DEBUG_ASSERT(object, "a null or stale Ref is dereferenced; ask Get() first");
        return object;
    }

    ObjectId id_;
};

}  // namespace engine
