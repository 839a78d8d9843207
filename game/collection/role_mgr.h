// RoleMgr: the roles the player owns, the gift bags the player owns and the current role, kept
// in the save store, and the dressing of the two character nodes (the in-run player and the
// shop's preview) with the current role's skin. All roles share one skeletal character model
// and differ by skin ("s01", "s02", …), name, picture, price and sounds.
//
// Stored state (JSON text in the one stored form, util/json_writer.h): "RoleKeys" (owned
// roles, in the order acquired), "ROleGiftsKeys" (owned gift bags), "_curRoleKey" (the current
// role). They are written at each loss of focus (SaveRoleInfo); a first start writes the start
// role as owned and current at once, so a first session killed before any save still owns it,
// and a purchase stores the owned roles with its payment (SaveOwnedRoles). Records read back from
// the store are copies independent of the table: an owned role keeps the values it had when stored,
// and the current role wears the stored skin and plays the stored sounds until another role is made
// current.
//
// RoleMgr does not know the game controller: Init takes what it needs as a RoleMgrScene.
//
// A stored value that cannot be read, or a list longer than the role table allows, is kept
// aside and recovered (game/collection/stored_value.h): the owned roles to the ids its text
// still names, the current role and the start role; the gift bags to the ids their text names;
// the current role to the owned role its text names, or the start role. The start role is always
// owned, and the current role is always an owned one.
//
// Limits: main thread only. Roles and gift bags whose id the tables lack are never added
// (logged).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "data/table_t.h"
#include "engine/node.h"
#include "engine/object.h"
#include "game/collection/role_config.h"
#include "game/collection/role_gift_bage_cofig.h"
#include "game/collection/stored_value.h"
#include "util/insertion_map.h"

namespace engine {
class SkeletonAnimation;
}
class BoxRewardMgr;

// What the role manager needs from the scene and from its neighbours.
struct RoleMgrScene {
    // The character model template (an inactive node with a SkeletonAnimation); the pool
    // Player_1 is filled with 4 copies of it.
    engine::Ref<engine::Node> RolePreFab;
    // The in-run character and the shop's preview character; each carries one model as its
    // first child once dressed.
    engine::Ref<engine::Node> Player;
    engine::Ref<engine::Node> PlayerShow;
    // Attaches step control to the player node; run once the brick template has arrived and
    // the brick pool is filled.
    std::function<void(engine::Node& player)> AttachStepControl;
    // The reward box manager (made after the roles); told of every newly acquired role.
    std::function<::BoxRewardMgr*()> BoxRewardMgr;
};

class RoleMgr {
public:
    static constexpr std::string_view _roleKeys = "RoleKeys";
    static constexpr std::string_view _roleGiftskeys = "ROleGiftsKeys";
    static constexpr std::string_view _curRoleKey = "_curRoleKey";
    static constexpr std::string_view kCellPrefabPath = "entity/Prefabs/Cell.prefab";
    static constexpr int kRoleModelPoolSize = 4;
    static constexpr int kCellPoolSize = 100;
    // The role every player starts with.
    static constexpr int kStartRoleId = 1;

    // Fills the model pool, loads the tables, requests the brick template (the brick pool and
    // step control are set up when it arrives), then ReadRoleInfo.
    void Init(RoleMgrScene scene);
    void ReadRoleInfo();
    // Stores all three keys, then SaveCurRole.
    void SaveRoleInfo();
    // Stores the owned roles ("RoleKeys") now: a purchase does, in the batch that pays for it.
    void SaveOwnedRoles();
    // Reads the current role back from "_curRoleKey", or makes role 1 current and stores it.
    void SaveCurRole();

    const std::shared_ptr<RoleConfig>& CurRoleConfig() const { return _curRoleConfig; }
    // Setting the current role does not store it (the next SaveRoleInfo does).
    void SetCurRoleConfig(std::shared_ptr<RoleConfig> roleConfig) {
        _curRoleConfig = std::move(roleConfig);
    }
    bool IsCurRoleCongfig(const RoleConfig& roleConfig) const;

    bool IsOwnRole(int id) const { return _roles.Contains(id); }
    // Acquires a role (nothing when owned already) and takes it out of the reward box. Neither
    // makes it current nor saves.
    void AddRole(int id);
    // The table's record with that id, or null.
    std::shared_ptr<RoleConfig> GetRole(int id) const;
    void AddRoleBage(int id);
    // The first gift bag of the table with that id, or null.
    std::shared_ptr<RoleGiftBageCofig> GetBageCofig(int id) const;
    int OwnRoleCount() const { return static_cast<int>(_roles.size()); }

    // The owned roles and gift bags, in the order acquired.
    const InsertionMap<int, std::shared_ptr<RoleConfig>>& Roles() const { return _roles; }
    const InsertionMap<int, std::shared_ptr<RoleGiftBageCofig>>& RoleBages() const {
        return _roleBages;
    }

    // Dresses the player node, then the preview node.
    void InitRoleSprite();
    // Dresses one character node with the current role's skin, placing a model from the pool
    // under it first when it has none.
    void ReplaceRole(engine::Node& player);
    // The skin number a model wears by its initial skin name ("s07" gives 7); 0 when the name
    // does not carry one.
    static int GetRolePrefab(const engine::Node& roleObj);
    // Dresses a model with skin "s0N" (N up to 9) or "sN".
    static void SetSkin(engine::SkeletonAnimation& skeletonAnimation, int rolePrefabId);
    static std::string SkinName(int rolePrefabId);

private:
    std::shared_ptr<RoleConfig> StartRole() const;
    void ReadRoleBages();
    stored_value::ListCap RoleListCap() const;

    InsertionMap<int, std::shared_ptr<RoleConfig>> _roles;
    InsertionMap<int, std::shared_ptr<RoleGiftBageCofig>> _roleBages;
    std::shared_ptr<TableT<RoleConfig>> _rolesCofig;
    std::shared_ptr<TableT<RoleGiftBageCofig>> _roleGiftBages;
    std::shared_ptr<RoleConfig> _curRoleConfig;
    RoleMgrScene _scene;
};
