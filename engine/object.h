// Object identity and weak handles. Every node, component and tween sequence registers itself
// in one table of slots when it is made and leaves it when it is freed; a Ref<T> names a slot
// and the generation that slot had, so it reads as null once its object is gone, however long
// it was kept. Anything kept across frames holds a Ref; raw pointers live only within one call.
//
// Limits: main thread only; about four billion reuses of one slot before generations wrap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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
    Ref(T* object) : id_(object ? object->Id() : ObjectId{}) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}
    template <class U>
    Ref(const std::unique_ptr<U>& owner) : Ref(owner.get()) {}

    T* Get() const { return static_cast<T*>(detail::Resolve(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

    bool operator==(const Ref& other) const { return id_ == other.id_; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    ObjectId id_;
};

}  // namespace engine
