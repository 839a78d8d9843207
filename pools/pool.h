// Pool: a static store of reusable plain objects (not scene nodes), one first-in-first-out
// queue per exact class, so that per-request records (the resource queues' load and copy
// requests) are not allocated anew on every request. Objects derive from IPool and follow its
// Init / Reset / Recycle / OnDestroy protocol.
//
// Objects are handed around by std::shared_ptr, as every Conditionable is: one handed out is
// the caller's until it passes it to Free, and must not be used after that. An object refused
// by Free (OnDestroy) is simply no longer held by the pool.
//
// Making an object from a class value or a class name (CreateInstance, New(type, ...)) needs
// the class to be registered once with its constructors, e.g. in the class's own .cpp:
//     static const PoolClassRegistrar<LoadInfo> registrar("ResourcesDatabase.LoadInfo");
// (a registrar in a source file nothing else of the program refers to may be dropped by the
// linker; New<T>() and Cache<T>() need no registration). Registered classes derive from
// Conditionable, the root of every game object.
//
// Limits: main thread only, no locking.
#pragma once

#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/conditionable.h"
#include "engine/assert.h"
#include "pools/ipool.h"

class Pool {
public:
    // The capacity of a pool that Free creates.
    static constexpr int defaultCapacity = 1024;

    struct ObjectPool {
        int capacity = defaultCapacity;  // the most objects the queue may hold
        std::deque<std::shared_ptr<IPool>> objectQueue;
    };
    using PoolDict = std::unordered_map<std::type_index, ObjectPool>;

    // Makes an object of a registered class from constructor arguments; none when the
    // arguments do not fit this constructor.
    using Constructor =
        std::function<std::shared_ptr<Conditionable>(const std::vector<std::any>& arguments)>;

    static const PoolDict& AllPools() { return Dict(); }

    // Creates the class's pool if needed and sets its capacity; objects queued beyond a lowered
    // capacity stay.
    static void SetCapacity(std::type_index type, int capacity);
    template <class T>
    static void SetCapacity(int capacity) {
        SetCapacity(typeid(T), capacity);
    }

    template <class T>
    static int GetCount() {
        const auto it = Dict().find(typeid(T));
        return it == Dict().end() ? 0 : static_cast<int>(it->second.objectQueue.size());
    }

    // Pre-fills T's pool with `count` new objects (each made, Init, Reset, then freed).
    template <class T>
    static void Cache(int count) {
        static_assert(std::is_base_of_v<IPool, T>, "pooled objects derive from IPool");
        for (int i = 0; i < count; ++i) {
            auto object = std::make_shared<T>();
            object->Init();
            object->Reset();
            Free(std::move(object));
        }
    }

    // The oldest queued T, or a new one (then Init); Reset either way.
    template <class T>
    static std::shared_ptr<T> New() {
        static_assert(std::is_base_of_v<IPool, T>, "pooled objects derive from IPool");
        std::shared_ptr<T> object;
        if (auto queued = TakeHead(typeid(T))) {
            object = std::static_pointer_cast<T>(std::move(queued));
        } else {
            object = std::make_shared<T>();
            object->Init();
        }
        object->Reset();
        object->SetInPool(false);
        return object;
    }

    // An object of class `type` as a T: the oldest queued one (beforeInit, then Reset), or one
    // made with CreateInstance (beforeInit, then Init, and no Reset). None when `type` is not
    // a T or cannot be made.
    template <class T = IPool>
    static std::shared_ptr<T> New(
        std::type_index type,
        const std::type_identity_t<std::function<void(const std::shared_ptr<T>&)>>& beforeInit);

    // Queues `object` in its exact class's pool (then Recycle), or refuses it (OnDestroy) when
    // that queue is full or the object is queued already. None does nothing.
    static void Free(std::shared_ptr<IPool> object);
    // Passes every queued object to Free; since each is queued already, each hears OnDestroy
    // and stays in its queue.
    static void FreeAll();
    // Drops every pool (none) or empties one class's queue; dropped objects hear nothing.
    static void Clear(std::optional<std::type_index> type);

    static std::shared_ptr<Conditionable> CreateInstance(
        std::type_index type, const std::vector<std::any>& arguments = {});
    // None when no class is registered under `typeName` (exact case).
    static std::shared_ptr<Conditionable> CreateInstance(
        std::string_view typeName, const std::vector<std::any>& arguments = {});

    // Registers a constructor of T taking Args (matched by exact argument types) under T's full
    // name. A class may register several constructors; a name belongs to one class.
    template <class T, class... Args>
    static void RegisterClass(const std::string& fullName) {
        static_assert(std::is_base_of_v<Conditionable, T>, "registered classes are game objects");
        AddConstructor(
            fullName, typeid(T), sizeof...(Args),
            [](const std::vector<std::any>& arguments) -> std::shared_ptr<Conditionable> {
                return Construct<T, Args...>(arguments, std::index_sequence_for<Args...>{});
            });
    }

private:
    template <class T, class... Args, std::size_t... I>
    static std::shared_ptr<Conditionable> Construct(const std::vector<std::any>& arguments,
                                                    std::index_sequence<I...>) {
        if (arguments.size() != sizeof...(Args)) {
            return nullptr;
        }
        std::tuple<const std::decay_t<Args>*...> values{
            std::any_cast<std::decay_t<Args>>(&arguments[I])...};
        if (((std::get<I>(values) == nullptr) || ...)) {
            return nullptr;
        }
        return std::make_shared<T>(*std::get<I>(values)...);
    }

    static void AddConstructor(const std::string& fullName, std::type_index type, std::size_t arity,
                               Constructor constructor);
    // Removes and returns the head of `type`'s queue, or none.
    static std::shared_ptr<IPool> TakeHead(std::type_index type);
    static IPool* PeekHead(std::type_index type);
    // poolDict, made on first use so that objects freed while the program starts find it.
    static PoolDict& Dict();
};

// Registers T (with the constructor taking Args) under its full name when constructed.
template <class T, class... Args>
struct PoolClassRegistrar {
    explicit PoolClassRegistrar(const std::string& fullName) {
        Pool::RegisterClass<T, Args...>(fullName);
    }
};

template <class T>
std::shared_ptr<T> Pool::New(
    std::type_index type,
    const std::type_identity_t<std::function<void(const std::shared_ptr<T>&)>>& beforeInit) {
    static_assert(std::is_base_of_v<IPool, T>, "pooled objects derive from IPool");
    BH_ASSERT(beforeInit != nullptr, "Pool::New(type, beforeInit) needs beforeInit");
    if (IPool* head = PeekHead(type)) {
        if (dynamic_cast<T*>(head) == nullptr) {
            return nullptr;  // the class is not a T; its objects stay queued
        }
        auto object = std::dynamic_pointer_cast<T>(TakeHead(type));
        beforeInit(object);
        object->Reset();
        object->SetInPool(false);
        return object;
    }
    auto object = std::dynamic_pointer_cast<T>(CreateInstance(type));
    if (!object) {
        return nullptr;
    }
    beforeInit(object);
    object->Init();
    return object;
}
