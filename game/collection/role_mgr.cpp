/*
 * Rebuilds the player's roles, gift bags and current role from the save store, and puts the
 * current role's skin on the character nodes. Init has to come first, because the recovery, the
 * list limits and every newly acquired role draw on the two tables it loads. Reading settles the
 * owned roles before the current one, since the current role is checked against them. After that,
 * changes live in memory until a save method writes them. Dressing reads only the current role and
 * the node's first child, so it can be repeated at any time.
 */
#include "game/collection/role_mgr.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "data/table_database.h"
#include "engine/log.h"
#include "engine/skeleton.h"
#include "engine/store.h"
#include "game/collection/box_reward_mgr.h"
#include "game/collection/stored_value.h"
#include "pools/pool_mgr.h"
#include "resources/resources_database.h"
#include "util/json_writer.h"

namespace {

// Where a model sits under its character node.
constexpr engine::Vec3 kModelScale{0.5f, 0.5f, 0.5f};
// The skin a model wears when no role is current.
constexpr int kDefaultSkin = 1;

// Callers treat null as "nothing to dress", so a model without a skeleton costs an error line and
// keeps its place under the character.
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
    // ReplaceRole takes child 0 as the model. In any other position the next call would examine a
    // different child.
    model->SetAsFirstSibling();
    // Scale and position are local values, so they are set once the model hangs under its new
    // parent.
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

    // Both tables must be there before ReadRoleInfo below: the list limits, the start role and the
    // salvage of damaged texts all look into them.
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
            // The player node is resolved when the asset arrives, not when it was requested. This
            // step stands outside the template test, so step control is attached even after the
            // error above.
            if (engine::Node* node = player.Get(); node && attach) {
                attach(*node);
            }
        });
    ReadRoleInfo();
}

namespace {

// Builds the id text for the recovery messages: 1 and 4 give "1, 4", and an empty list gives
// "none". The text is empty only before the first id, which is how the separator is left out
// there.
std::string IdList(const std::vector<int>& ids) {
    std::string text;
    for (int id : ids) {
        text += (text.empty() ? "" : ", ") + std::to_string(id);
    }
    return text.empty() ? "none" : text;
}

template <class T>
std::vector<int> KeysOf(const InsertionMap<int, T>& map) {
    std::vector<int> ids;
    for (const auto& [id, value] : map) {
        ids.push_back(id);
    }
    return ids;
}

// The ids named by a text that does not read as a whole, each once, in text order.
std::vector<int> SalvageIds(std::string_view text) {
    std::vector<int> ids;
    for (long long number : stored_value::SalvageNumbers(text, "Id")) {
        // The range test comes before the cast, so a number too large for int is dropped instead
        // of turning into another id: 4294967297 would typically wrap to 1, the start role.
        if (number >= INT_MIN && number <= INT_MAX &&
            std::find(ids.begin(), ids.end(), static_cast<int>(number)) == ids.end()) {
            ids.push_back(static_cast<int>(number));
        }
    }
    return ids;
}

}  // namespace

// A missing table counts as 0 rows. A negative count is raised to 0 before the conversion to
// size_t, where -1 would become a huge limit.
stored_value::ListCap RoleMgr::RoleListCap() const {
    return stored_value::CapForTable(
        static_cast<std::size_t>(_rolesCofig ? std::max(0, _rolesCofig->count()) : 0));
}

void RoleMgr::ReadRoleInfo() {
    // Both maps are emptied first, so a repeated call rebuilds the state from the store instead of
    // merging into what memory held.
    _roles.Clear();
    _roleBages.Clear();
    // The first start's writes go in one batch at the end; a recovery is its own batch (with
    // the copy of what it replaces).
    bool storeOwned = false;
    bool storeCurrent = false;

    const stored_value::ListCap roleCap = RoleListCap();
    std::vector<RoleConfig> roles;
    stored_value::Refusal rolesRefusal;
    const stored_value::ReadResult rolesRead =
        stored_value::ReadList(_roleKeys, roles, roleCap, rolesRefusal);
    for (RoleConfig& role : roles) {
        // The id is taken before the record is moved from, so the key does not depend on a
        // moved-from object.
        const int id = role.Id;
        _roles.TryAdd(id, std::make_shared<RoleConfig>(std::move(role)));
    }

    ReadRoleBages();

    RoleConfig current;
    stored_value::Refusal currentRefusal;
    // Not const: a record that reads well but names a role the player does not own is turned into
    // a refusal further down. The byte limit is that of the whole role list.
    stored_value::ReadResult currentRead =
        stored_value::ReadJson(_curRoleKey, current, roleCap.bytes, currentRefusal);

    if (rolesRead == stored_value::ReadResult::Refused) {
        // What the player surely owns: the roles the text still names, the current role (only
        // owned roles are ever made current) and the start role.
        std::vector<int> evidence = SalvageIds(rolesRefusal.text);
        if (currentRead == stored_value::ReadResult::Read) {
            evidence.push_back(current.Id);
        } else if (currentRead == stored_value::ReadResult::Refused) {
            const std::vector<int> ids = SalvageIds(currentRefusal.text);
            evidence.insert(evidence.end(), ids.begin(), ids.end());
        }
        for (int id : evidence) {
            // Only ids the table knows are recovered, and with the table's record rather than the
            // stored values. If the text names 1, 3 and 99, the current role is 5 and the table
            // ends at 8, the player gets 1, 3 and 5.
            if (std::shared_ptr<RoleConfig> role = GetRole(id)) {
                _roles.TryAdd(id, std::move(role));
            }
        }
    }
    // The start role is always owned, and always the first acquired.
    const bool ownsStart = _roles.Contains(kStartRoleId);
    if (!ownsStart) {
        if (std::shared_ptr<RoleConfig> start = StartRole()) {
            // The map keeps insertion order, so adding role 1 to the existing map would put it
            // last. A new map is started with it and the others follow in their old order: 3, 5
            // becomes 1, 3, 5.
            InsertionMap<int, std::shared_ptr<RoleConfig>> withStart;
            withStart.TryAdd(kStartRoleId, std::move(start));
            for (const auto& [id, role] : _roles) {
                withStart.TryAdd(id, role);
            }
            _roles = std::move(withStart);
        }
    }
    // Runs after the start role has been put in, so the replacement text includes it. This branch
    // hands over the new list itself, which is why storeOwned is set only in the other one.
    if (rolesRead == stored_value::ReadResult::Refused) {
        stored_value::KeepAside(_roleKeys, rolesRefusal, json_writer::ToJson(_roles.Values()),
                                "roles " + IdList(KeysOf(_roles)));
    } else if (!ownsStart && _roles.Contains(kStartRoleId)) {
        // A first start, or a list that lost the start role: stored at once, so that a session
        // killed before any save still owns it.
        storeOwned = true;
    }

    // The current role must be one the player owns.
    if (currentRead == stored_value::ReadResult::Read && !_roles.Contains(current.Id)) {
        // Sends the unowned record down the same path as an unreadable one. With role 4 stored and
        // only 1 and 3 owned, the lookup of 4 fails in the recovery as well, and the start role is
        // worn.
        currentRefusal = {engine::Store::Current().GetText(_curRoleKey),
                          "role " + std::to_string(current.Id) + " is not owned"};
        currentRead = stored_value::ReadResult::Refused;
    }
    switch (currentRead) {
        case stored_value::ReadResult::Read:
            // The current role becomes an object of its own here, separate from the record with
            // the same id in _roles. Compare roles by Id, not by pointer.
            _curRoleConfig = std::make_shared<RoleConfig>(std::move(current));
            engine::log::Info("当前角色id:" + std::to_string(_curRoleConfig->Id));
            break;
        case stored_value::ReadResult::Refused: {
            // The owned role the text names, or the start role.
            _curRoleConfig = StartRole();
            // The start role is already set as the fallback; the first salvaged id that is owned
            // replaces it and ends the search.
            for (int id : SalvageIds(currentRefusal.text)) {
                if (const std::shared_ptr<RoleConfig>* owned = _roles.Find(id)) {
                    _curRoleConfig = *owned;
                    break;
                }
            }
            // Null here means that no owned role was named and the table has no start role. There
            // is then nothing to replace the stored text with, so it is left alone.
            if (_curRoleConfig) {
                stored_value::KeepAside(_curRoleKey, currentRefusal,
                                        json_writer::ToJson(*_curRoleConfig),
                                        "role " + std::to_string(_curRoleConfig->Id));
            }
            break;
        }
        case stored_value::ReadResult::Absent:
            _curRoleConfig = StartRole();
            storeCurrent = true;
            break;
    }
    // The batch lives to the end of the function and so spans both writes. When both values were
    // read normally, neither flag is set and nothing is written.
    engine::Store::Batch batch(engine::Store::Current());
    if (storeOwned) {
        SaveOwnedRoles();
    }
    // The key is still absent at this point, so SaveCurRole takes its Absent branch, which writes
    // the start role.
    if (storeCurrent) {
        SaveCurRole();
    }
}

// Works like the role list but has no start entry: a player without a stored list simply owns no
// bags, and nothing is written for that.
void RoleMgr::ReadRoleBages() {
    const stored_value::ListCap cap = stored_value::CapForTable(
        static_cast<std::size_t>(_roleGiftBages ? std::max(0, _roleGiftBages->count()) : 0));
    std::vector<RoleGiftBageCofig> bages;
    stored_value::Refusal refusal;
    switch (stored_value::ReadList(_roleGiftskeys, bages, cap, refusal)) {
        case stored_value::ReadResult::Read:
            for (RoleGiftBageCofig& bage : bages) {
                const int id = bage.Id;
                _roleBages.TryAdd(id, std::make_shared<RoleGiftBageCofig>(std::move(bage)));
            }
            break;
        case stored_value::ReadResult::Refused:
            for (int id : SalvageIds(refusal.text)) {
                if (std::shared_ptr<RoleGiftBageCofig> bage = GetBageCofig(id)) {
                    _roleBages.TryAdd(id, std::move(bage));
                }
            }
            // Done even when no id could be salvaged; the replacement is then an empty list.
            stored_value::KeepAside(_roleGiftskeys, refusal,
                                    json_writer::ToJson(_roleBages.Values()),
                                    "gift bags " + IdList(KeysOf(_roleBages)));
            break;
        case stored_value::ReadResult::Absent:
            break;
    }
}

void RoleMgr::SaveOwnedRoles() {
    stored_value::Write(_roleKeys, _roles.Values());
}

void RoleMgr::SaveRoleInfo() {
    SaveOwnedRoles();
    stored_value::Write(_roleGiftskeys, _roleBages.Values());
    // The current role must be written before SaveCurRole, which reads the key back. Without this
    // write, a role chosen through SetCurRoleConfig would be overwritten by the one stored
    // earlier. With no current role, SaveCurRole is left to find one.
    if (_curRoleConfig) {
        stored_value::Write(_curRoleKey, *_curRoleConfig);
    }
    SaveCurRole();
}

// The store wins over memory here: a readable record replaces _curRoleConfig, even one just set
// and not yet stored. Each successful read makes a new object, so a shared_ptr copied from
// CurRoleConfig earlier keeps pointing at the old one.
void RoleMgr::SaveCurRole() {
    RoleConfig stored;
    stored_value::Refusal refusal;
    switch (stored_value::ReadJson(_curRoleKey, stored, RoleListCap().bytes, refusal)) {
        case stored_value::ReadResult::Read:
            _curRoleConfig = std::make_shared<RoleConfig>(std::move(stored));
            break;
        case stored_value::ReadResult::Refused:
            // Still waiting to be kept aside: keep wearing what is in memory.
            if (!_curRoleConfig) {
                _curRoleConfig = StartRole();
            }
            break;
        case stored_value::ReadResult::Absent:
            _curRoleConfig = StartRole();
            if (_curRoleConfig) {
                stored_value::Write(_curRoleKey, *_curRoleConfig);
            }
            break;
    }
}

// Logs the missing record itself, so callers only have to test for null.
std::shared_ptr<RoleConfig> RoleMgr::StartRole() const {
    std::shared_ptr<RoleConfig> role =
        _rolesCofig ? _rolesCofig->GetSection(kStartRoleId) : nullptr;
    if (!role) {
        engine::log::Error("RoleMgr: RoleConfig has no role " + std::to_string(kStartRoleId));
    }
    return role;
}

// Compares ids because the current role is often a copy read from the store, not the object that
// the table or _roles holds.
bool RoleMgr::IsCurRoleCongfig(const RoleConfig& roleConfig) const {
    return _curRoleConfig && _curRoleConfig->Id == roleConfig.Id;
}

void RoleMgr::AddRole(int id) {
    // Leaving early for an owned role also means that the reward box is told once per acquisition,
    // not on every call.
    if (_roles.Contains(id)) {
        return;
    }
    std::shared_ptr<RoleConfig> role = GetRole(id);
    if (!role) {
        engine::log::Warning("AddRole: RoleConfig has no role " + std::to_string(id));
        return;
    }
    _roles.TryAdd(id, std::move(role));
    // The box manager is asked for at the time of the call because it is made after this one.
    // Either the function or its result may be null; the role is owned all the same. It is told
    // last, when IsOwnRole already answers true.
    if (::BoxRewardMgr* box = _scene.BoxRewardMgr ? _scene.BoxRewardMgr() : nullptr) {
        box->RemoveIsownedBox(id);
    }
}

std::shared_ptr<RoleConfig> RoleMgr::GetRole(int id) const {
    if (!_rolesCofig) {
        return nullptr;
    }
    // The scan confirms that a row with this id exists before GetSection is asked for it. Ids come
    // here from salvaged texts and callers, so unknown ones are expected and give null.
    for (const std::shared_ptr<RoleConfig>& role : *_rolesCofig) {
        if (role && role->Id == id) {
            return _rolesCofig->GetSection(id);
        }
    }
    return nullptr;
}

// Records the bag alone: the roles it contains are not added to _roles, and nothing is stored
// until SaveRoleInfo.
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

// An existing model is reused and only its skin changes. With current skin number 7, a node
// without a model gets one from the pool and then "s07", a model in "s03" is changed to "s07", and
// one already in "s07" is left alone. With no current role, an empty node gets a model in the
// default skin.
void RoleMgr::ReplaceRole(engine::Node& player) {
    const int childCount = player.ChildCount();
    engine::Node* model = childCount > 0 ? player.GetChild(0) : nullptr;
    int skin = kDefaultSkin;
    if (_curRoleConfig) {
        if (!model) {
            model = PlaceModel(player);
        } else if (GetRolePrefab(*model) == _curRoleConfig->RolePrefab) {
            // Works because SetSkin also writes the initial skin name that GetRolePrefab reads, so
            // a model dressed earlier is recognised.
            return;
        }
        skin = _curRoleConfig->RolePrefab;
    } else {
        if (model) {
            // With no current role there is no skin to prefer, so a model that is already there
            // keeps what it wears.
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
    // When there is no second "s", find returns npos, the largest size_t, and min turns it into
    // the end of the name. "s12" gives the piece from 1 to 3, "12".
    const std::size_t end = std::min(name.find('s', begin), name.size());
    int number = 0;
    const auto result = std::from_chars(name.data() + begin, name.data() + end, number);
    // The whole piece has to be a number. "s07b" stops at the "b" and gives 0, and "boss07" has an
    // empty piece between its two adjacent "s" and gives 0 too.
    if (result.ec != std::errc() || result.ptr != name.data() + end) {
        return 0;
    }
    return number;
}

// Pads to two digits, the form GetRolePrefab reads back: 7 gives "s07", 10 gives "s10".
std::string RoleMgr::SkinName(int rolePrefabId) {
    return (rolePrefabId <= 9 ? "s0" : "s") + std::to_string(rolePrefabId);
}

void RoleMgr::SetSkin(engine::SkeletonAnimation& skeletonAnimation, int rolePrefabId) {
    const std::string name = SkinName(rolePrefabId);
    // Both calls are needed: the initial name is what GetRolePrefab later compares, and the second
    // call changes the skin on the skeleton itself. With the second alone, ReplaceRole would go on
    // seeing the old number.
    skeletonAnimation.SetInitialSkin(name);
    skeletonAnimation.Skeleton().SetSkin(name);
}
