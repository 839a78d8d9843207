// ShopMgr: the data side of the role shop. It lists the role catalogue for the shop screen and
// keeps, for every role unlocked by watching advertisements (CurrencyType 2), how many the
// player has watched towards it. When the count reaches the role's CurrencyCount the role goes
// to the role manager and its counter is dropped for good. Coin and gold prices are charged by
// the buy dialog through UserMgr; there is no money logic here.
//
// The counters are seeded from the role table only while "AdRoleKey" has never been stored;
// they reach the store at each loss of focus (SaveInfo). Init also fills the scene-object pool
// Role with 10 shop items once "ui/Prefabs/role/Role.prefab" has loaded.
//
// A stored value that cannot be read, or longer than the role table allows, is kept aside and
// recovered to the table's advertisement roles at the counts its text still names
// (game/collection/stored_value.h); a negative count is clamped to 0 (logged).
//
// Limits: main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "data/table_t.h"
#include "game/collection/ad_role.h"
#include "game/collection/role_config.h"
#include "game/collection/role_gift_bage_cofig.h"
#include "util/insertion_map.h"

class RoleMgr;

class ShopMgr {
public:
    static constexpr std::string_view _adRolekey = "AdRoleKey";
    static constexpr std::string_view kRoleItemPath = "ui/Prefabs/role/Role.prefab";
    static constexpr int kRoleItemPoolSize = 10;

    // The role manager, made after the shop: an unlocked role is handed to it.
    using RoleMgrSource = std::function<RoleMgr*()>;

    // Loads the tables, requests the shop item template (pooled when it arrives), ReadInfo.
    void Init(RoleMgrSource roleMgr);
    void ReadInfo();
    // Stores "AdRoleKey".
    void SaveInfo();

    // Every record of the role table, in table order (a new list).
    std::vector<std::shared_ptr<RoleConfig>> GetRoleCogfigs() const;
    int AllRoleCount() const;

    // The counter of role `id`, or null when it is not an advertisement role or is unlocked;
    // valid until the counters next change.
    AdRole* GetAdRole(int id);
    bool IsOwnAdRole(int id) const;
    // Counts one watched advertisement towards role `id`; true when that unlocks the role.
    bool TryBuyAdRole(int id);

    // Hands a role (or a gift bag) to the role manager without any charge.
    void PurchaseRole(int id);
    void PurchaseRoleBage(int id);

private:
    void LoadTables();
    RoleMgr* Roles() const;

    std::shared_ptr<TableT<RoleConfig>> _rolesCofig;
    std::shared_ptr<TableT<RoleGiftBageCofig>> _roleGiftBages;
    InsertionMap<int, AdRole> _adRoles;
    RoleMgrSource _roleMgr;
};
