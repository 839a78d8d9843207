/*
 * Keeps two separate tables: queues of idle objects by exact class, and registered constructors by
 * class and name, so clearing the queues leaves registrations intact. TakeHead removes an object
 * from its queue with the in-pool flag still set; New clears the flag, and Free sets it once the
 * object is queued. CreateInstance finds the class's entry, and Make tries the constructors in it.
 */
#include "pools/pool.h"

#include <typeinfo>

#include "engine/log.h"

namespace {

struct RegisteredClass {
    std::string fullName;
    std::type_index type;
    std::vector<std::pair<std::size_t, Pool::Constructor>> constructors;  // by argument count
};

// Registered classes by full name and by class. Made on first use, since registrars run while
// the program starts.
struct ClassRegistry {
    // The two maps must stay in step: AddConstructor fills both for a new class, so a name found
    // in nameOf is a key of byName.
    std::unordered_map<std::string, RegisteredClass> byName;
    std::unordered_map<std::type_index, std::string> nameOf;
};

ClassRegistry& Registry() {
    static ClassRegistry registry;
    return registry;
}

std::shared_ptr<Conditionable> Make(const RegisteredClass& registered,
                                    const std::vector<std::any>& arguments) {
    // Arity filters first, then a constructor answers null when the argument types do not fit.
    // With constructors of 1, 1 and 2 arguments and one argument given, the second is tried only
    // if the first answers null, and the third is skipped.
    for (const auto& [arity, constructor] : registered.constructors) {
        if (arity != arguments.size()) {
            continue;
        }
        if (auto object = constructor(arguments)) {
            return object;
        }
    }
    engine::log::Error(
        engine::Format("CreateInstance: no constructor of {0} takes these {1} arguments",
                       registered.fullName, arguments.size()));
    return nullptr;
}

}  // namespace

Pool::PoolDict& Pool::Dict() {
    static PoolDict poolDict;
    return poolDict;
}

void Pool::SetCapacity(std::type_index type, int capacity) {
    // A pool made here starts with this capacity rather than the default.
    Dict()[type].capacity = capacity;
}

std::shared_ptr<IPool> Pool::TakeHead(std::type_index type) {
    // Uses find, since indexing would create an empty pool for a class merely asked about.
    const auto it = Dict().find(type);
    if (it == Dict().end() || it->second.objectQueue.empty()) {
        return nullptr;
    }
    std::shared_ptr<IPool> head = std::move(it->second.objectQueue.front());
    it->second.objectQueue.pop_front();
    return head;
}

IPool* Pool::PeekHead(std::type_index type) {
    const auto it = Dict().find(type);
    if (it == Dict().end() || it->second.objectQueue.empty()) {
        return nullptr;
    }
    return it->second.objectQueue.front().get();
}

void Pool::Free(std::shared_ptr<IPool> object) {
    if (!object) {
        return;
    }
    // The dynamic class picks the queue, so an object freed through its base pointer still joins
    // its own class's queue.
    IPool& ref = *object;
    ObjectPool& pool = Dict()[typeid(ref)];  // a new pool gets defaultCapacity
    // With capacity 2 and 2 objects queued, a third is refused. The signed comparison makes a
    // negative capacity refuse everything.
    if (static_cast<long long>(pool.objectQueue.size()) >= pool.capacity || object->GetInPool()) {
        object->OnDestroy();
        return;
    }
    // Copied, not moved, because object is still needed for the two calls below.
    pool.objectQueue.push_back(object);
    object->Recycle();
    object->SetInPool(true);
}

void Pool::FreeAll() {
    // A snapshot: the hooks may free or take objects themselves.
    std::vector<std::shared_ptr<IPool>> queued;
    for (const auto& [type, pool] : Dict()) {
        queued.insert(queued.end(), pool.objectQueue.begin(), pool.objectQueue.end());
    }
    for (auto& object : queued) {
        Free(std::move(object));
    }
}

void Pool::Clear(std::optional<std::type_index> type) {
    if (!type) {
        Dict().clear();
        return;
    }
    const auto it = Dict().find(*type);
    if (it != Dict().end()) {
        // The entry stays, so a capacity set for this class survives; dropping the whole
        // dictionary loses it.
        it->second.objectQueue.clear();
    }
}

std::shared_ptr<Conditionable> Pool::CreateInstance(std::type_index type,
                                                    const std::vector<std::any>& arguments) {
    const ClassRegistry& registry = Registry();
    const auto name = registry.nameOf.find(type);
    if (name == registry.nameOf.end()) {
        engine::log::Error(engine::Format(
            "CreateInstance: the class {0} is not registered with the pool", type.name()));
        return nullptr;
    }
    return Make(registry.byName.at(name->second), arguments);
}

std::shared_ptr<Conditionable> Pool::CreateInstance(std::string_view typeName,
                                                    const std::vector<std::any>& arguments) {
    const ClassRegistry& registry = Registry();
    const auto it = registry.byName.find(std::string(typeName));
    if (it == registry.byName.end()) {
        // An unknown name is answered without a log entry, unlike an unknown class.
        return nullptr;
    }
    return Make(it->second, arguments);
}

void Pool::AddConstructor(const std::string& fullName, std::type_index type, std::size_t arity,
                          Constructor constructor) {
    ClassRegistry& registry = Registry();
    auto it = registry.byName.find(fullName);
    // A further constructor under a known name skips this block and joins the existing entry.
    if (it == registry.byName.end()) {
        const auto other = registry.nameOf.find(type);
        BH_ASSERT(other == registry.nameOf.end(), "a class is registered under one name only");
        it = registry.byName.emplace(fullName, RegisteredClass{fullName, type, {}}).first;
        registry.nameOf.emplace(type, fullName);
    }
    BH_ASSERT(it->second.type == type, "two classes registered under the same full name");
    it->second.constructors.emplace_back(arity, std::move(constructor));
}
