/*
 * Counts the advertisements watched towards each role sold for them and hands unlocked or bought
 * roles and bags to the role manager. Counters come from the store, or are seeded from the role
 * table when the store has no readable list, so the tables are loaded before the counters are
 * read. A counter exists only until its role is unlocked. Purchases and watches change memory
 * only; SaveInfo writes the counters.
 */
#include "game/collection/shop_mgr.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "data/table_database.h"
#include "engine/log.h"
#include "game/collection/role_mgr.h"
#include "game/collection/stored_value.h"
#include "game/reward_type.h"
#include "pools/pool_mgr.h"
#include "resources/resources_database.h"
#include "util/json_writer.h"

void ShopMgr::Init(RoleMgrSource roleMgr) {
    // Kept as a function and called at each use, so the role manager need not exist yet when the
    // shop is set up.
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
    const stored_value::ListCap cap = stored_value::CapForTable(
        static_cast<std::size_t>(_rolesCofig ? std::max(0, _rolesCofig->count()) : 0));
    std::vector<AdRole> stored;
    stored_value::Refusal refusal;
    const stored_value::ReadResult read = stored_value::ReadList(_adRolekey, stored, cap, refusal);
    if (read == stored_value::ReadResult::Read) {
        bool clamped = false;
        for (AdRole adRole : stored) {
            if (adRole.AdedNums < 0) {
                engine::log::Warning(
                    "Stored value of \"AdRoleKey\": role " + std::to_string(adRole.Id) + " has " +
                    std::to_string(adRole.AdedNums) + " advertisements watched; clamped to 0");
                adRole.AdedNums = 0;
                clamped = true;
            }
            _adRoles.TryAdd(adRole.Id, adRole);
        }
        if (clamped) {
            // Saved after the loop, when the map is complete; saving at the first clamped entry
            // would store a list cut short there.
            SaveInfo();
        }
        // A list that reads is final and the table is not consulted. That keeps a counter erased
        // by an unlock from being seeded again.
        return;
    }
    // Seeded from the table; a text that cannot be read gives back the counts it still names
    // (a counter of a role unlocked since is harmless: watching for an owned role adds nothing).
    std::vector<long long> ids;
    std::vector<long long> counts;
    if (read == stored_value::ReadResult::Refused) {
        ids = stored_value::SalvageNumbers(refusal.text, "Id");
        counts = stored_value::SalvageNumbers(refusal.text, "AdedNums");
        // Ids and counts are matched by position. With ids 4 and 9 but a single count, nothing
        // tells whose it is, so all counts are dropped and every role starts at 0.
        if (ids.size() != counts.size()) {
            ids.clear();
        }
    }
    if (_rolesCofig) {
        for (const std::shared_ptr<RoleConfig>& role : *_rolesCofig) {
            if (role && role->CurrencyType == static_cast<int>(RewardType::Ad)) {
                int count = 0;
                for (std::size_t i = 0; i < ids.size(); ++i) {
                    if (ids[i] == role->Id) {
                        // Clamped while still a long long, so the narrowing to int cannot change
                        // the value; a salvaged -2 becomes 0.
                        count = static_cast<int>(std::clamp<long long>(counts[i], 0, INT_MAX));
                        break;
                    }
                }
                _adRoles.TryAdd(role->Id, AdRole{role->Id, count});
            }
        }
    }
    // Only a refused text is replaced at once. Counters seeded because the key was absent stay in
    // memory until SaveInfo.
    if (read == stored_value::ReadResult::Refused) {
        stored_value::KeepAside(
            _adRolekey, refusal, json_writer::ToJson(_adRoles.Values()),
            std::to_string(_adRoles.size()) + " counters of the table's advertisement roles");
    }
}

void ShopMgr::SaveInfo() {
    stored_value::Write(_adRolekey, _adRoles.Values());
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

// Points at the counter inside the map, not at a copy. Do not keep it past TryBuyAdRole, which
// erases the entry on unlock.
AdRole* ShopMgr::GetAdRole(int id) {
    return _adRoles.Find(id);
}

bool ShopMgr::IsOwnAdRole(int id) const {
    return _adRoles.Contains(id);
}

// Counts one watched advertisement and returns true only for the one that unlocks the role. At a
// price of 3, the first two calls return false and the third returns true; a fourth finds no
// counter and returns false.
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
    // Tests for "fewer than" rather than equality, so a counter that stayed at its price because
    // no role manager was there still unlocks on the next watch.
    if (adRole->AdedNums < role->CurrencyCount) {
        return false;
    }
    // Without a role manager the unlock would be lost: the counter stays, at its count.
    RoleMgr* roles = Roles();
    if (!roles) {
        return false;
    }
    _adRoles.Erase(id);
    roles->AddRole(id);
    return true;
}

// Takes no payment, leaves the advertisement counters alone and does not store the role; the
// caller sees to these.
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

// Logs the absence itself, so callers just skip their work on null.
RoleMgr* ShopMgr::Roles() const {
    RoleMgr* roles = _roleMgr ? _roleMgr() : nullptr;
    if (!roles) {
        engine::log::Error("ShopMgr: there is no role manager to hand the role to");
    }
    return roles;
}
