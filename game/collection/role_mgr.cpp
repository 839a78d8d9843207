/*
 * Tracks which roles and gift bags the player owns and which role is worn, and dresses the
 * character models to match. Init sets up the model pool and the tables before ReadRoleInfo, which
 * needs the role table for the start role; ReplaceRole later draws on that pool. AddRole and
 * AddRoleBage change memory only, and SaveRoleInfo writes the result. For the worn role the store
 * has the last word: SaveCurRole reloads it from there.
 */
#include "game/collection/role_mgr.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "data/table_database.h"
#include "engine/log.h"
#include "engine/skeleton.h"
#include "engine/store.h"
#include "game/collection/box_reward_mgr.h"
#include "pools/pool_mgr.h"
#include "resources/resources_database.h"
#include "util/stored_json.h"

namespace {

// Where a model sits under its character node.
constexpr engine::Vec3 kModelScale{0.5f, 0.5f, 0.5f};
// The skin a model wears when no role is current.
constexpr int kDefaultSkin = 1;

engine::SkeletonAnimation* ModelSkeleton(engine::Node& model) {
    auto* skeleton = model.GetComponentInChildren<engine::SkeletonAnimation>(true);
    if (!skeleton) {
        engine::log::Error("RoleMgr: the role model \"" + model.Name() +
                           "\" has no SkeletonAnimation");
    }
    return skeleton;
}

// A model from the pool, placed as the first child of `player`; null (logged) when the pool
// cannot give one.
engine::Node* PlaceModel(engine::Node& player) {
    engine::Node* model =
        TryPool([] { return PoolMgr::Instance()->GetOutObj(PoolType::Player_1, true); });
    if (!model) {
        return nullptr;
    }
    model->SetParent(&player);
    // ReplaceRole takes child 0 as the model, so a model placed behind other children would not be
    // recognised on the next call.
    model->SetAsFirstSibling();
    model->SetLocalScale(kModelScale);
    model->SetLocalPosition({0, 0, 0});
    return model;
}

}  // namespace

void RoleMgr::Init(RoleMgrScene scene) {
    _scene = std::move(scene);
    if (engine::Node* prefab = _scene.RolePreFab.Get()) {
        TryPool([prefab] {
            PoolMgr::Instance()->InitPool(PoolType::Player_1, *prefab, kRoleModelPoolSize);
        });
    } else {
        engine::log::Error("RoleMgr: there is no role template to fill the role model pool");
    }

    _roleGiftBages = TableDatabase::Load<RoleGiftBageCofig>("RoleGiftBagConfig");
    _rolesCofig = TableDatabase::Load<RoleConfig>("RoleConfig");

    // The callback runs on a later frame: it holds what it needs, not the manager.
    ResourcesDatabase::Load(
        std::string(kCellPrefabPath),
        [player = _scene.Player, attach = _scene.AttachStepControl](const Asset& asset) {
            if (const engine::Node* cell = asset.AsNode()) {
                TryPool([cell] {
                    PoolMgr::Instance()->InitPool(PoolType::Cell, *cell, kCellPoolSize);
                });
            } else {
                engine::log::Error("RoleMgr: " + asset.Path() + " is not a template");
            }
            // The player node may be gone by the time the load completes, so the reference is
            // resolved only now. The step control is attached after the attempt to fill the Cell
            // pool, and also when the asset was not a template.
            if (engine::Node* node = player.Get(); node && attach) {
                attach(*node);
            }
        });
    ReadRoleInfo();
}

void RoleMgr::ReadRoleInfo() {
    _roles.Clear();
    _roleBages.Clear();

    std::vector<RoleConfig> roles;
    const stored_json::ReadResult rolesRead = stored_json::Read(_roleKeys, roles);
    for (RoleConfig& role : roles) {
        const int id = role.Id;
        _roles.TryAdd(id, std::make_shared<RoleConfig>(std::move(role)));
    }

    std::vector<RoleGiftBageCofig> bages;
    if (stored_json::Read(_roleGiftskeys, bages) == stored_json::ReadResult::Read) {
        for (RoleGiftBageCofig& bage : bages) {
            const int id = bage.Id;
            _roleBages.TryAdd(id, std::make_shared<RoleGiftBageCofig>(std::move(bage)));
        }
    }

    // The first start, or a first session that ended without a save (killed before the
    // application lost focus): the player owns the start role, stored at once with the current
    // role so that the next start finds both.
    const bool rolesAbsent = rolesRead == stored_json::ReadResult::Absent;
    // The batch lives until the function returns, so the write of the owned roles and the one made
    // by SaveCurRole below both fall inside it. A narrower scope would part them.
    engine::Store::Batch firstRoles(engine::Store::Current());
    if (rolesAbsent) {
        if (std::shared_ptr<RoleConfig> start = StartRole()) {
            // The id is read before the move, because function arguments may be evaluated in
            // either order and the pointer could already be empty.
            const int id = start->Id;
            _roles.TryAdd(id, std::move(start));
            SaveOwnedRoles();
        }
    }

    RoleConfig current;
    const stored_json::ReadResult currentRead = stored_json::Read(_curRoleKey, current);
    if (currentRead == stored_json::ReadResult::Read) {
        _curRoleConfig = std::make_shared<RoleConfig>(std::move(current));
        engine::log::Info("当前角色id:" + std::to_string(_curRoleConfig->Id));
        return;
    }
    _curRoleConfig = StartRole();
    // An absent list was seeded above, so only an unreadable one still lacks the start role. It is
    // added in memory, and the stored list is not overwritten here.
    if (rolesRead == stored_json::ReadResult::Unreadable && _curRoleConfig) {
        _roles.TryAdd(_curRoleConfig->Id, _curRoleConfig);
    }
    // An unreadable current role stays in the store until the next save.
    if (currentRead == stored_json::ReadResult::Absent) {
        SaveCurRole();
    }
}

void RoleMgr::SaveOwnedRoles() {
    stored_json::Write(_roleKeys, _roles.Values());
}

void RoleMgr::SaveRoleInfo() {
    SaveOwnedRoles();
    stored_json::Write(_roleGiftskeys, _roleBages.Values());
    // This write has to precede SaveCurRole, which reloads the record from the store. With role 2
    // stored and role 5 just chosen, the reverse order would put role 2 back on.
    if (_curRoleConfig) {
        stored_json::Write(_curRoleKey, *_curRoleConfig);
    }
    SaveCurRole();
}

// Brings memory in line with the store: a readable record replaces the one in memory, and a write
// happens only when the key is absent. A new choice must therefore be written before this is
// called, or it is dropped.
void RoleMgr::SaveCurRole() {
    RoleConfig stored;
    switch (stored_json::Read(_curRoleKey, stored)) {
        case stored_json::ReadResult::Read:
            // This is a new object, so a pointer to the current role taken earlier keeps the
            // former record.
            _curRoleConfig = std::make_shared<RoleConfig>(std::move(stored));
            break;
        case stored_json::ReadResult::Unreadable:
            // Keep wearing what is in memory; the start role if there is nothing.
            if (!_curRoleConfig) {
                _curRoleConfig = StartRole();
            }
            break;
        case stored_json::ReadResult::Absent:
            _curRoleConfig = StartRole();
            if (_curRoleConfig) {
                stored_json::Write(_curRoleKey, *_curRoleConfig);
            }
            break;
    }
}

// Null when the table did not load or has no such row, so callers have to check before using the
// result.
std::shared_ptr<RoleConfig> RoleMgr::StartRole() const {
    std::shared_ptr<RoleConfig> role =
        _rolesCofig ? _rolesCofig->GetSection(kStartRoleId) : nullptr;
    if (!role) {
        engine::log::Error("RoleMgr: RoleConfig has no role " + std::to_string(kStartRoleId));
    }
    return role;
}

// Ids are compared because the current role may be a copy read from the store, a different object
// from the table's record.
bool RoleMgr::IsCurRoleCongfig(const RoleConfig& roleConfig) const {
    return _curRoleConfig && _curRoleConfig->Id == roleConfig.Id;
}

// A role already owned returns before the box step, so the offer is touched only when a role is
// new to the player. An id the table lacks is neither added nor taken off the offer.
void RoleMgr::AddRole(int id) {
    if (_roles.Contains(id)) {
        return;
    }
    std::shared_ptr<RoleConfig> role = GetRole(id);
    if (!role) {
        engine::log::Warning("AddRole: RoleConfig has no role " + std::to_string(id));
        return;
    }
    _roles.TryAdd(id, std::move(role));
    // The box manager is asked for at the moment of use and may be missing; the role is then owned
    // and no offer changes.
    if (::BoxRewardMgr* box = _scene.BoxRewardMgr ? _scene.BoxRewardMgr() : nullptr) {
        box->RemoveIsownedBox(id);
    }
}

std::shared_ptr<RoleConfig> RoleMgr::GetRole(int id) const {
    if (!_rolesCofig) {
        return nullptr;
    }
    for (const std::shared_ptr<RoleConfig>& role : *_rolesCofig) {
        if (role && role->Id == id) {
            // Reached only for an id the walk has found, so an unknown id gives null without
            // asking GetSection.
            return _rolesCofig->GetSection(id);
        }
    }
    return nullptr;
}

void RoleMgr::AddRoleBage(int id) {
    if (_roleBages.Contains(id)) {
        return;
    }
    std::shared_ptr<RoleGiftBageCofig> bage = GetBageCofig(id);
    if (!bage) {
        engine::log::Warning("AddRoleBage: RoleGiftBagConfig has no gift bag " +
                             std::to_string(id));
        return;
    }
    _roleBages.TryAdd(id, std::move(bage));
}

std::shared_ptr<RoleGiftBageCofig> RoleMgr::GetBageCofig(int id) const {
    if (_roleGiftBages) {
        for (std::shared_ptr<RoleGiftBageCofig> bage : *_roleGiftBages) {
            if (bage && bage->Id == id) {
                return bage;
            }
        }
    }
    return nullptr;
}

void RoleMgr::InitRoleSprite() {
    if (engine::Node* player = _scene.Player.Get()) {
        ReplaceRole(*player);
    }
    if (engine::Node* playerShow = _scene.PlayerShow.Get()) {
        ReplaceRole(*playerShow);
    }
}

// Reuses the model under the node where there is one. With a current role, an empty node gets a
// model from the pool, a model already in the right skin is left alone, and another is reskinned
// in place: one at "s03" with RolePrefab 7 becomes "s07". Without a current role, only an empty
// node is filled, in the default skin.
void RoleMgr::ReplaceRole(engine::Node& player) {
    const int childCount = player.ChildCount();
    engine::Node* model = childCount > 0 ? player.GetChild(0) : nullptr;
    int skin = kDefaultSkin;
    if (_curRoleConfig) {
        if (!model) {
            model = PlaceModel(player);
        } else if (GetRolePrefab(*model) == _curRoleConfig->RolePrefab) {
            return;
        }
        skin = _curRoleConfig->RolePrefab;
    } else {
        if (model) {
            return;
        }
        model = PlaceModel(player);
    }
    if (!model) {
        return;
    }
    if (engine::SkeletonAnimation* skeleton = ModelSkeleton(*model)) {
        SetSkin(*skeleton, skin);
    }
}

// Reads the number back from the skin name that SetSkin stored. The result is 0 when there is no
// skeleton or no number, which ReplaceRole takes as a mismatch for a role whose RolePrefab is not
// 0.
int RoleMgr::GetRolePrefab(const engine::Node& roleObj) {
    const auto* skeleton = roleObj.GetComponentInChildren<engine::SkeletonAnimation>(true);
    if (!skeleton) {
        return 0;
    }
    // The name split at every "s": the number is the second piece ("s07" -> "", "07").
    const std::string& name = skeleton->InitialSkin();
    const std::size_t first = name.find('s');
    if (first == std::string::npos) {
        return 0;
    }
    const std::size_t begin = first + 1;
    // Without a second "s", find gives npos, the largest value, and min turns it into the end of
    // the name: "s07" yields begin 1 and end 3, hence 7.
    const std::size_t end = std::min(name.find('s', begin), name.size());
    int number = 0;
    const auto result = std::from_chars(name.data() + begin, name.data() + end, number);
    // from_chars stops quietly at the first character that is not a digit, so the end pointer is
    // checked as well: "s07a" parses 7 but gives 0.
    if (result.ec != std::errc() || result.ptr != name.data() + end) {
        return 0;
    }
    return number;
}

// Pads to two digits, so 7 gives "s07" and 12 gives "s12"; GetRolePrefab undoes this.
std::string RoleMgr::SkinName(int rolePrefabId) {
    return (rolePrefabId <= 9 ? "s0" : "s") + std::to_string(rolePrefabId);
}

void RoleMgr::SetSkin(engine::SkeletonAnimation& skeletonAnimation, int rolePrefabId) {
    const std::string name = SkinName(rolePrefabId);
    // Both settings are needed: GetRolePrefab reads the initial skin to learn what the model
    // wears, while the live skeleton takes the skin from the second call. Without the first,
    // ReplaceRole would compare against the former number.
    skeletonAnimation.SetInitialSkin(name);
    skeletonAnimation.Skeleton().SetSkin(name);
}
