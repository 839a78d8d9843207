// PoolMgr: pools of reusable scene nodes (bricks, coins, tips, coin-gain numbers, role models,
// shop role items), one per PoolType, each filled with copies of a template by its owner and
// then drawn from and given back. A pool never hands out its last node: when down to one it
// first grows by _expansion (5) copies of that node.
//
// Scene layout: a root node "PoolMgr"; under it one node per pool, "Pool" + the type's name
// (PoolCell ...); under each pool root its nodes, each named exactly as its template. Pooled
// nodes are inactive; a taken node is active and stays under its pool root unless the caller
// moves it.
//
// Errors (a pool made twice; adding to, taking from or clearing a pool that does not exist)
// are thrown to the caller as PoolError with the game's message; nothing in the pool changed.
// Callers meet it through TryPool (below), which logs its what() as an error and answers the
// failure, and skip their step. Giving a node back never throws.
//
// Limits: main thread only. Nodes are handed out as raw pointers valid for the current call
// (keep a Ref). A node given back must not be used afterwards and must be given back once:
// the pool does not check for doubles.
#pragma once

#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/object.h"
#include "pools/pool_type.h"
#include "pools/sing_base.h"

// A pool operation that could not be carried out; what() is the message for the log.
class PoolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PoolMgr final : public SingBase<PoolMgr> {
public:
    // Where CreatorItem makes its copies, where CreatItem2 makes its copies, and where a node
    // given back is parked (three different points, on purpose far outside every camera).
    static constexpr engine::Vec3 kCreatorItemPosition{100000, 100000, 10000};
    static constexpr engine::Vec3 kCreatItem2Position{0, 0, 0};
    static constexpr engine::Vec3 kParkPosition{10000, 100000, 100000};

    PoolMgr();

    // Makes the pool of `poolType` and fills it with `count` copies of `prefab` (a template or
    // a scene node). Throws when the pool already exists (nothing is made then).
    void InitPool(PoolType poolType, const engine::Node& prefab, int count);

    // Takes the node at the head of the pool, with its active flag set to `value`. Throws when
    // the pool does not exist or is empty.
    engine::Node* GetPoolObj(PoolType poolType, bool value);
    engine::Node* GetOutObj(PoolType poolType, bool value);

    // Gives `obj` back: parked, inactive, queued last. A node of a type without a pool is
    // destroyed instead; null is ignored.
    void PutPoolObj(PoolType poolType, engine::Node* obj);

    // Destroys one pool with every node under its root, pooled or taken out. Throws when the
    // pool does not exist.
    void Clear(PoolType poolType);
    // Destroys every pool and the common root.
    void ClearAll();

    // The pool's root node, or null when the pool does not exist.
    engine::Node* GetPool(PoolType poolType) const;

    // Adds `count` copies of `prefab` to an existing pool: CreatorItem makes them at
    // kCreatorItemPosition (the Tips pool's way), CreatItem2 at the origin (every other
    // pool's). Throws when the pool does not exist.
    void CreatorItem(PoolType poolType, const engine::Node& prefab, int count);
    void CreatItem2(PoolType poolType, const engine::Node& prefab, int count);

    // Nodes now queued in a pool (0 when it does not exist); for tests and the scene dump.
    int QueuedCount(PoolType poolType) const;

private:
    using NodeQueue = std::deque<engine::Ref<engine::Node>>;

    void AddCopies(PoolType poolType, const engine::Node& prefab, int count, engine::Vec3 position);
    // The copy routine a pool grows with: CreatorItem for Tips, CreatItem2 for the others.
    void GrowBy(PoolType poolType, const engine::Node& prefab, int count);

    std::map<PoolType, NodeQueue> _poolDic;
    std::map<PoolType, engine::Ref<engine::Node>> _pathDic;
    int _expansion = 5;
    engine::Ref<engine::Node> _poolTotal;
    bool _isNnifiedMgr = false;
};

// The one way callers meet a PoolError. Runs `operation` (its calls into PoolMgr); a PoolError
// it throws is logged (its what(), as an error) and answered as a failure, so the caller skips
// its step and the game goes on. Answers what the operation gives (a node; null when it threw)
// or, for an operation that gives nothing, whether it went through.
template <class Operation>
auto TryPool(Operation&& operation) {
    using Result = std::invoke_result_t<Operation&>;
    if constexpr (std::is_void_v<Result>) {
        try {
            operation();
            return true;
        } catch (const PoolError& error) {
            engine::log::Error(error.what());
            return false;
        }
    } else {
        try {
            return operation();
        } catch (const PoolError& error) {
            engine::log::Error(error.what());
            return Result{};
        }
    }
}
