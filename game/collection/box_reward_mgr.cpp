/*
 * Keeps the list of reward boxes still on offer and the time of the next free opening, both backed
 * by the store. Init loads the tables and then calls ReadInfo, which fills the offer from the
 * store or from the box table; the other methods work on that list in memory. Changes to the list
 * reach the store only through SaveInfo, while SaveBoxTime and ResidueTime go to the store
 * directly.
 */
#include "game/collection/box_reward_mgr.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>

#include "data/table_database.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/store.h"
#include "game/collection/stored_value.h"
#include "util/json_writer.h"

namespace {

// Stored times are 32-bit, as the store's ints are.
int ToStoredTime(std::int64_t seconds) {
    return static_cast<int>(static_cast<std::int32_t>(seconds));
}

// Differences of two 32-bit times can exceed an int, so they are formed in 64 bits and limited
// here instead of wrapping.
int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace

BoxRewardMgr::BoxRewardMgr(std::shared_ptr<BoxClockSource> clockSource)
    : _clock(std::move(clockSource)) {}

// The ownership test and the tables must be in place before ReadInfo, which uses both to build an
// offer.
void BoxRewardMgr::Init(std::function<bool(int)> isOwnedRole) {
    _isOwnedRole = std::move(isOwnedRole);
    _rolesCofig = TableDatabase::Load<RoleConfig>("RoleConfig");
    _boxRewardCofig = TableDatabase::Load<BoxRewardConfig>("BoxRewardConfig");
    ReadInfo();
}

// Without a test passed to Init, no role counts as owned, so a rebuilt offer then leaves out
// nothing.
bool BoxRewardMgr::IsOwned(int roleId) const {
    return _isOwnedRole && _isOwnedRole(roleId);
}

void BoxRewardMgr::ReadInfo() {
    _curRoleBox.clear();
    engine::Store& store = engine::Store::Current();
    // The longest list accepted follows from the table's size; a table that failed to load counts
    // as 0 rows.
    const stored_value::ListCap cap = stored_value::CapForTable(
        static_cast<std::size_t>(_boxRewardCofig ? std::max(0, _boxRewardCofig->count()) : 0));
    stored_value::Refusal refusal;
    const stored_value::ReadResult read =
        stored_value::ReadList(_BoxKey, _curRoleBox, cap, refusal);
    if (read != stored_value::ReadResult::Read) {
        // A readable offer stands as stored: a box whose role the player owns may stay on it
        // (the start role's), and drawing it makes that role current again. A first start
        // offers every box of the table; an offer rebuilt from an unreadable one leaves out
        // the boxes of the roles the player owns.
        const bool rebuilt = read != stored_value::ReadResult::Absent;
        if (_boxRewardCofig) {
            for (const std::shared_ptr<BoxRewardConfig>& box : *_boxRewardCofig) {
                if (box && !(rebuilt && IsOwned(box->RoleId))) {
                    _curRoleBox.push_back(*box);
                }
            }
        }
        // Only a first start saves the offer here. An unreadable value goes to KeepAside together
        // with its refusal and the rebuilt list as JSON.
        if (read == stored_value::ReadResult::Absent) {
            SaveInfo();
        } else {
            stored_value::KeepAside(_BoxKey, refusal, json_writer::ToJson(_curRoleBox),
                                    std::to_string(_curRoleBox.size()) +
                                        " boxes of the table, less those of owned roles");
        }
    }
    // A countdown never runs longer than one interval from now.
    const std::int64_t latest = static_cast<std::int64_t>(CurrentTime()) + kFreeInterval;
    _boxTime = store.HasKey(_BoxTimeKey)
                   ? stored_value::ReadInt(_BoxTimeKey, 0, INT_MIN, ClampToInt(latest))
                   : CurrentTime();
}

void BoxRewardMgr::SaveInfo() {
    stored_value::Write(_BoxKey, _curRoleBox);
}

int BoxRewardMgr::CurrentTime() {
    return ToStoredTime(_clock.Now());
}

// Reads the time back from the store, so it sees what SaveBoxTime wrote, which does not update
// _boxTime itself. A stored 1000043200 at time 1000000000 leaves 43200 seconds; an absent key
// reads as 0 and gives a negative result, meaning free.
int BoxRewardMgr::ResidueTime() {
    _boxTime = engine::Store::Current().GetInt(_BoxTimeKey, 0);
    return ClampToInt(static_cast<std::int64_t>(_boxTime) - CurrentTime());
}

void BoxRewardMgr::SaveBoxTime() {
    engine::Store::Current().SetInt(
        _BoxTimeKey, ToStoredTime(static_cast<std::int64_t>(CurrentTime()) + kFreeInterval));
}

// The index must stay below the size: with 3 boxes it is 0, 1 or 2. The result is the box's Id,
// not its position in the list or its role id.
int BoxRewardMgr::RandomBoxId() {
    if (_curRoleBox.empty()) {
        engine::log::Warning("RandomBoxId: no box is left on offer");
        return 0;
    }
    const int index = engine::random::Range(0, static_cast<int>(_curRoleBox.size()));
    return _curRoleBox[static_cast<std::size_t>(index)].Id;
}

std::shared_ptr<BoxRewardConfig> BoxRewardMgr::GetBoxCofigById(int id) const {
    if (_boxRewardCofig) {
        for (std::shared_ptr<BoxRewardConfig> box : *_boxRewardCofig) {
            if (box && box->Id == id) {
                return box;
            }
        }
    }
    return nullptr;
}

// Takes a role id, unlike GetBoxCofigById. If several rows grant the same role, only the first is
// found, and so only that one is removed by RemoveIsownedBox.
std::shared_ptr<BoxRewardConfig> BoxRewardMgr::GetBoxCofigByRoleId(int id) const {
    if (_boxRewardCofig) {
        for (std::shared_ptr<BoxRewardConfig> box : *_boxRewardCofig) {
            if (box && box->RoleId == id) {
                return box;
            }
        }
    }
    return nullptr;
}

bool BoxRewardMgr::IsContains(const BoxRewardConfig& boxRewardConfig) const {
    for (const BoxRewardConfig& box : _curRoleBox) {
        engine::log::Info(std::to_string(box.RoleId));
        if (box.Id == boxRewardConfig.Id) {
            return true;
        }
    }
    return false;
}

// Translates the role id into a box id through the table, then removes the entry with that box id.
// If box 3 grants role 7, passing 7 removes entry 3. The store is not written, so the removal
// lasts beyond this run only once SaveInfo is called.
void BoxRewardMgr::RemoveIsownedBox(int id) {
    const std::shared_ptr<BoxRewardConfig> box = GetBoxCofigByRoleId(id);
    if (!box) {
        return;
    }
    engine::log::Info(std::to_string(box->Id));
    if (IsContains(*box)) {
        engine::log::Info("有这个");
        const auto found =
            std::find_if(_curRoleBox.begin(), _curRoleBox.end(),
                         [&](const BoxRewardConfig& entry) { return entry.Id == box->Id; });
        // IsContains has just matched the same Id, so the search cannot end at end(), which would
        // be undefined to erase.
        _curRoleBox.erase(found);
    }
    engine::log::Info("宝箱数量" + std::to_string(_curRoleBox.size()));
}

int BoxRewardMgr::BoxCount() const {
    engine::log::Info("宝箱数量" + std::to_string(_curRoleBox.size()));
    return static_cast<int>(_curRoleBox.size());
}
