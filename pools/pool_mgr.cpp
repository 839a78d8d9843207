#include "pools/pool_mgr.h"

#include <memory>
#include <utility>

#include "engine/log.h"
#include "engine/scene.h"

namespace {

constexpr const char* kPoolExists = "该池子已存在：‘{0}’已存在，请勿重复创建";
// Adding copies quotes the name with curly quotes; taking and clearing with straight ones.
constexpr const char* kPoolMissingForCopies = "该池子：‘{0}’不存在或已被清理，请先初始化！";
constexpr const char* kPoolMissing = "该池子：'{0}'不存在或已被清理，请先初始化！";

[[noreturn]] void Fail(const char* pattern, PoolType poolType) {
    throw PoolError(engine::Format(pattern, PoolTypeName(poolType)));
}

}  // namespace

PoolMgr::PoolMgr() : _isNnifiedMgr(true) {}

void PoolMgr::InitPool(PoolType poolType, const engine::Node& prefab, int count) {
    // A common root on its way out (destroyed this frame) counts as gone: a pool root put
    // under it would go with it at the end of the frame.
    if (!_poolTotal || _poolTotal->DestroyRequested()) {
        _poolTotal = engine::Node::Create("PoolMgr");
    }
    if (_poolDic.contains(poolType)) {
        Fail(kPoolExists, poolType);
    }
    engine::Node* root = engine::Node::Create("Pool" + PoolTypeName(poolType));
    root->SetParent(_poolTotal.Get(), true);
    _pathDic[poolType] = root;
    _poolDic[poolType];
    GrowBy(poolType, prefab, count);
}

void PoolMgr::CreatorItem(PoolType poolType, const engine::Node& prefab, int count) {
    AddCopies(poolType, prefab, count, kCreatorItemPosition);
}

void PoolMgr::CreatItem2(PoolType poolType, const engine::Node& prefab, int count) {
    AddCopies(poolType, prefab, count, kCreatItem2Position);
}

void PoolMgr::GrowBy(PoolType poolType, const engine::Node& prefab, int count) {
    if (poolType == PoolType::Tips) {
        CreatorItem(poolType, prefab, count);
    } else {
        CreatItem2(poolType, prefab, count);
    }
}

void PoolMgr::AddCopies(PoolType poolType, const engine::Node& prefab, int count,
                        engine::Vec3 position) {
    auto pool = _poolDic.find(poolType);
    if (pool == _poolDic.end()) {
        Fail(kPoolMissingForCopies, poolType);
    }
    engine::Node* root = _pathDic[poolType].Get();
    for (int i = 0; i < count; ++i) {
        // Switched off before it enters the scene, so a pooled copy's components first wake
        // when the copy is taken out, not while the pool fills.
        std::unique_ptr<engine::Node> copy = prefab.CloneDetached();
        copy->SetActive(false);
        copy->SetName(prefab.Name());
        engine::Node* node = engine::Scene::Current().Adopt(std::move(copy), root);
        node->SetPosition(position);
        node->SetRotation(0);
        pool->second.push_back(node);
    }
}

engine::Node* PoolMgr::GetPoolObj(PoolType poolType, bool value) {
    return GetOutObj(poolType, value);
}

engine::Node* PoolMgr::GetOutObj(PoolType poolType, bool value) {
    while (true) {
        auto pool = _poolDic.find(poolType);
        if (pool == _poolDic.end()) {
            Fail(kPoolMissing, poolType);
        }
        NodeQueue& queue = pool->second;
        // A pooled node destroyed behind the pool's back cannot be handed out.
        std::erase_if(queue, [](const engine::Ref<engine::Node>& node) {
            return !node || node->DestroyRequested();
        });
        if (queue.empty()) {
            Fail(kPoolMissing, poolType);
        }
        if (queue.size() >= 2) {
            engine::Node* node = queue.front().Get();
            queue.pop_front();
            node->SetActive(value);
            return node;
        }
        // Down to the last node: grow from it as it stands, then take again.
        GrowBy(poolType, *queue.front(), _expansion);
    }
}

void PoolMgr::PutPoolObj(PoolType poolType, engine::Node* obj) {
    auto pool = _poolDic.find(poolType);
    if (pool == _poolDic.end()) {
        if (obj) {
            obj->Destroy();
        }
        return;
    }
    if (!obj) {
        return;
    }
    engine::Node* root = _pathDic[poolType].Get();
    if (!root) {
        // The pool's root went with its scene; the node has nowhere to be parked.
        obj->Destroy();
        return;
    }
    obj->SetParent(root, true);
    obj->SetPosition(kParkPosition);
    obj->SetActive(false);
    pool->second.push_back(obj);
}

void PoolMgr::Clear(PoolType poolType) {
    auto pool = _poolDic.find(poolType);
    if (pool == _poolDic.end()) {
        Fail(kPoolMissing, poolType);
    }
    if (auto root = _pathDic.find(poolType); root != _pathDic.end()) {
        if (root->second) {
            root->second->Destroy();
        }
        _pathDic.erase(root);
    }
    _poolDic.erase(pool);
}

void PoolMgr::ClearAll() {
    if (_poolTotal) {
        _poolTotal->Destroy();
    }
    _poolTotal.Reset();
    _pathDic.clear();
    _poolDic.clear();
}

engine::Node* PoolMgr::GetPool(PoolType poolType) const {
    auto root = _pathDic.find(poolType);
    return root == _pathDic.end() ? nullptr : root->second.Get();
}

int PoolMgr::QueuedCount(PoolType poolType) const {
    auto pool = _poolDic.find(poolType);
    return pool == _poolDic.end() ? 0 : static_cast<int>(pool->second.size());
}
