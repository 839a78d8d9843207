/*
 * Keeps a counter of watched advertisements per locked role and hands roles to the role manager.
 * Init loads the tables first, since ReadInfo seeds the counters from them when the store gives
 * none. TryBuyAdRole raises a counter and, once it reaches the role's price, swaps it for
 * ownership; SaveInfo writes whatever counters remain. The role manager is looked up at each use
 * because it is made after the shop.
 */
#include "game/collection/shop_mgr.h"

#include <string>
#include <utility>

#include "data/table_database.h"
#include "engine/log.h"
#include "game/collection/role_mgr.h"
#include "game/reward_type.h"
#include "pools/pool_mgr.h"
#include "resources/resources_database.h"
#include "util/stored_json.h"

void ShopMgr::Init(RoleMgrSource roleMgr) {
    _roleMgr = std::move(roleMgr);
    LoadTables();
    ResourcesDatabase::Load(std::string(kRoleItemPath), [](const Asset& asset) {
        const engine::Node* item = asset.AsNode();
        if (!item) {
            engine::log::Error("ShopMgr: " + asset.Path() + " is not a template");
            return;
        }
        TryPool(
            [item] { PoolMgr::Instance()->InitPool(PoolType::Role, *item, kRoleItemPoolSize); });
    });
    ReadInfo();
}

void ShopMgr::LoadTables() {
    _roleGiftBages = TableDatabase::Load<RoleGiftBageCofig>("RoleGiftBagConfig");
    _rolesCofig = TableDatabase::Load<RoleConfig>("RoleConfig");
}

void ShopMgr::ReadInfo() {
    _adRoles.Clear();
    std::vector<AdRole> stored;
    // A successful read ends here even when the list is empty, which keeps roles already unlocked
    // from being seeded again.
    if (stored_json::Read(_adRolekey, stored) == stored_json::ReadResult::Read) {
        for (const AdRole& adRole : stored) {
            _adRoles.TryAdd(adRole.Id, adRole);
        }
        return;
    }
    if (!_rolesCofig) {
        return;
    }
    for (const std::shared_ptr<RoleConfig>& role : *_rolesCofig) {
        if (role && role->CurrencyType == static_cast<int>(RewardType::Ad)) {
            _adRoles.TryAdd(role->Id, AdRole{role->Id, 0});
        }
    }
}

void ShopMgr::SaveInfo() {
    stored_json::Write(_adRolekey, _adRoles.Values());
}

std::vector<std::shared_ptr<RoleConfig>> ShopMgr::GetRoleCogfigs() const {
    std::vector<std::shared_ptr<RoleConfig>> roles;
    if (_rolesCofig) {
        for (std::shared_ptr<RoleConfig> role : *_rolesCofig) {
            roles.push_back(std::move(role));
        }
    }
    return roles;
}

int ShopMgr::AllRoleCount() const {
    return _rolesCofig ? _rolesCofig->count() : 0;
}

AdRole* ShopMgr::GetAdRole(int id) {
    return _adRoles.Find(id);
}

// True while the role still has a counter, which means it is not yet unlocked.
bool ShopMgr::IsOwnAdRole(int id) const {
    return _adRoles.Contains(id);
}

bool ShopMgr::TryBuyAdRole(int id) {
    AdRole* adRole = _adRoles.Find(id);
    if (!adRole) {
        return false;
    }
    ++adRole->AdedNums;
    const std::shared_ptr<RoleConfig> role = _rolesCofig ? _rolesCofig->GetSection(id) : nullptr;
    if (!role) {
        return false;
    }
    // With a CurrencyCount of 3, the first two calls leave the counter at 1 and 2 and return
    // false; the third makes it 3 and goes on to the unlock.
    if (adRole->AdedNums < role->CurrencyCount) {
        return false;
    }
    // Without a role manager the unlock would be lost: the counter stays, at its count.
    RoleMgr* roles = Roles();
    if (!roles) {
        return false;
    }
    // adRole points into this map and must not be used after the erase.
    _adRoles.Erase(id);
    roles->AddRole(id);
    return true;
}

void ShopMgr::PurchaseRole(int id) {
    if (RoleMgr* roles = Roles()) {
        roles->AddRole(id);
    }
}

void ShopMgr::PurchaseRoleBage(int id) {
    if (RoleMgr* roles = Roles()) {
        roles->AddRoleBage(id);
    }
}

RoleMgr* ShopMgr::Roles() const {
    RoleMgr* roles = _roleMgr ? _roleMgr() : nullptr;
    if (!roles) {
        engine::log::Error("ShopMgr: there is no role manager to hand the role to");
    }
    return roles;
}
