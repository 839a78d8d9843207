/*
 * Builds and extends the path of a run and finds the brick to revive on. Cells maps a key to a
 * solid or empty cell, and each solid cell gets a pooled brick that cellBases lists by Id. The two
 * numberings differ: keys count gaps as well, Ids count only placed bricks. A run needs
 * InitClearMap before CreatInitMap; after that MoveStep raises CellNums, and ReshCreatCell adds a
 * batch of cells once that count reaches intCreatNums.
 */
#include "game/maps_mgr.h"

#include <string>
#include <vector>

#include "data/table_database.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "game/cell_base.h"
#include "game/coin_mgr.h"
#include "game/game_access.h"
#include "game/handle.h"
#include "game/screen_links.h"
#include "game/user_mgr.h"
#include "pools/pool_mgr.h"

namespace {

constexpr const char* kTimeTableName = "BrickTimeConfig";

engine::Node* MapsNode() {
    GameController* game = game_access::Find();
    return game ? game->Maps.Get() : nullptr;
}

engine::Node* PlayerNode() {
    GameController* game = game_access::Find();
    return game ? game->Player.Get() : nullptr;
}

}  // namespace

void MapsMgr::Init() {
    _isIncell = false;
    // Loaded before the template check, so a missing coin text does not cost the bricks their drop
    // times.
    _timeConfigs = TableDatabase::Load<BrickTimeConfig>(kTimeTableName);
    _dropTimeFaultLogged = false;
    GameController* game = game_access::Find();
    engine::Node* numText = game ? game->Numtext.Get() : nullptr;
    if (!numText) {
        engine::log::Error("MapsMgr: no coin-gain text template (GameController Numtext)");
        return;
    }
    TryPool([numText] {
        PoolMgr::Instance()->InitPool(PoolType::TipsCoin, *numText, kNumTextPoolSize);
    });
}

void MapsMgr::InitClearMap() {
    Cells.clear();
    // The Ids are copied first because the loop below erases from cellBases, which would
    // invalidate an iterator walking it.
    std::vector<int> ids;
    for (const auto& [id, brick] : cellBases) {
        ids.push_back(id);
    }
    PoolMgr* pools = ids.empty() ? nullptr : PoolMgr::Instance();
    for (int id : ids) {
        CellBase* cellBase = cellBases[id].Get();
        engine::Node* brick = cellBase ? cellBase->GetNode().Parent() : nullptr;
        if (brick) {
            // The coin goes back to its own pool before the brick does; otherwise it would enter
            // the brick pool still attached.
            if (brick->ChildCount() > CellBase::kCoinChild) {
                pools->PutPoolObj(PoolType::Coin, brick->GetChild(CellBase::kCoinChild));
            }
            pools->PutPoolObj(PoolType::Cell, brick);
        }
        cellBases.erase(id);
    }
    curCellCount = 0;
    cellBases.clear();
    _cellCount = 0;
    intCreatNums = kBatchCells;
}

void MapsMgr::CreatInitMap() {
    if (!Cells.empty()) {
        engine::log::Error("MapsMgr: CreatInitMap on a path that was not cleared");
        return;
    }
    CreatCell();
    CreatCellObj();
    if (CoinMgr* coins = game_access::Find(&GameController::CoinMgr)) {
        coins->CreatCoin();
    }
    // The flag and the character's position are reset in the same call: with IsFail cleared and
    // the character still below the fall limit, the next Handle::Update would fail the run again.
    if (Handle* handle = Handle::instance()) {
        handle->IsFail = false;
    }
    if (engine::Node* player = PlayerNode()) {
        player->SetPosition(kPlayerStart);
    }
    if (engine::Node* maps = MapsNode()) {
        maps->SetPosition({0, 0, 0});
    }
}

// The first cell is solid, so the run has a brick to start on, and nums more follow it. After a
// clear the keys run from 0 to nums, which makes nums + 1 cells.
void MapsMgr::CreatCell() {
    Cells[_cellCount] = Cell{::Maptype::One, _startPos.x, _startPos.y};
    for (int i = 0; i < nums; ++i) {
        ++_cellCount;
        Cells[_cellCount] = RandomCell(_cellCount);
    }
}

// Only a solid cell may be followed by a gap, so two generated gaps never stand side by side and a
// two-cell step can cross each of them. The first kSolidLeadCells cells are all solid. The new
// cell is not yet in Cells here, so the size counts only the cells before it.
Cell MapsMgr::RandomCell(int pos) {
    ::Maptype type = ::Maptype::One;
    if (static_cast<int>(Cells.size()) >= kSolidLeadCells) {
        const auto previous = Cells.find(pos - 1);
        if (previous != Cells.end() && previous->second.Maptype == ::Maptype::One) {
            // After a solid cell: solid one time in three, a gap otherwise.
            type = engine::random::Range(0, 3) == 1 ? ::Maptype::One : ::Maptype::None;
        }
    }
    return Cell{type, _startPos.x + _spacingDistance * static_cast<float>(pos), _startPos.y};
}

// Returns false when no brick could be placed, which tells CreatBricksFrom to stop.
bool MapsMgr::CreatBrick(int key) {
    engine::Node* maps = MapsNode();
    if (!maps) {
        engine::log::Error("MapsMgr: no path node (GameController Maps) to put bricks under");
        return false;
    }
    engine::Node* brick =
        TryPool([] { return PoolMgr::Instance()->GetPoolObj(PoolType::Cell, true); });
    if (!brick) {
        return false;
    }
    CellBase* cellBase =
        brick->ChildCount() > 0 ? brick->GetChild(0)->GetComponent<CellBase>() : nullptr;
    if (!cellBase) {
        engine::log::Error("MapsMgr: the brick object has no CellBase on child 0");
        // The unusable object is handed back so that it is not lost to the pool.
        PoolMgr::Instance()->PutPoolObj(PoolType::Cell, brick);
        return false;
    }
    // The counter rises only once a brick is certain, so Ids have no holes: if keys 0, 1 and 3 are
    // solid after a clear, their bricks get Ids 1, 2 and 3. The revive search relies on this when
    // it looks for the last Id plus one.
    ++curCellCount;
    const Cell& cell = Cells[key];
    brick->SetParent(maps, false);
    brick->SetLocalScale(kBrickScale);
    // The position is local to the path, so bricks added in mid-run line up with the earlier ones
    // however far the path has slid.
    brick->SetLocalPosition({cell.X, cell.Y, 0});
    cellBase->Id = curCellCount;
    cellBase->Cellkey = key;
    cellBases[curCellCount] = cellBase;
    return true;
}

// Walks the keys in ascending order, so Ids also rise along the path and a higher Id lies further
// ahead.
void MapsMgr::CreatBricksFrom(int firstKey) {
    for (auto it = Cells.lower_bound(firstKey); it != Cells.end(); ++it) {
        if (it->second.Maptype == ::Maptype::One && !CreatBrick(it->first)) {
            return;  // no bricks to be had: the rest of this batch would fail the same way
        }
    }
}

void MapsMgr::CreatCellObj() {
    CreatBricksFrom(0);
}

void MapsMgr::ReshCreatCell() {
    // At or past the threshold is enough, because a two-cell step can jump over it. With a batch
    // of 10, going from 9 to 11 cells adds ten cells and moves the threshold from 10 to 20.
    if (CellNums < intCreatNums) {
        return;
    }
    // Starting at the first new key keeps the cells already on the path from getting a second
    // brick.
    const int firstKey = _cellCount + 1;
    for (int i = 0; i < kBatchCells; ++i) {
        ++_cellCount;
        Cells[_cellCount] = RandomCell(_cellCount);
    }
    CreatBricksFrom(firstKey);
    if (CoinMgr* coins = game_access::Find(&GameController::CoinMgr)) {
        coins->AddCoin();
    }
    intCreatNums += kBatchCells;
}

// CellNums advances even when there is no UserMgr; only the score and its notice depend on one.
void MapsMgr::MoveStep(int step) {
    CellNums += step < 2 ? 1 : 2;
    UserMgr* user = game_access::Find(&GameController::UserMgr);
    if (!user) {
        return;
    }
    user->Addgrade(step);
    Tell(ScreenLinks::Current().ScoreChanged, user->Grade());
}

// Looks up the drop time for the current score, taking 0 without a UserMgr. Both faults share one
// flag, so at most one message is logged until Init resets it.
float MapsMgr::CurTimeDrop() {
    const UserMgr* user = game_access::Find(&GameController::UserMgr);
    const int score = user ? user->Grade() : 0;
    std::optional<BrickDropTime> found;
    if (_timeConfigs) {
        found = LookUpBrickDropTime(*_timeConfigs, score);
    }
    if (!found) {
        if (!_dropTimeFaultLogged) {
            _dropTimeFaultLogged = true;
            engine::log::Error(
                engine::Format("{0} has no records: bricks hold {1} s whatever the score",
                               kTimeTableName, kDefaultDropTime));
        }
        return kDefaultDropTime;
    }
    if (found->usedLastRow && !_dropTimeFaultLogged) {
        _dropTimeFaultLogged = true;
        engine::log::Error(engine::Format(
            "{0} has no record whose Id is its record count {1}: past the last Sorce threshold "
            "bricks hold the Time of its last row",
            kTimeTableName, _timeConfigs->count()));
    }
    return found->time;
}

// The entry stays in the map as a gap, so the key order and the cell count used by RandomCell do
// not change. If it is the last cell, the next one generated will be solid.
void MapsMgr::SetCellNull(int key) {
    if (auto it = Cells.find(key); it != Cells.end()) {
        it->second.Maptype = ::Maptype::None;
    }
}

// Ids start again at 1 after InitClearMap, so a late call from an old brick can carry the Id of a
// new one; comparing addresses tells them apart.
void MapsMgr::ClearCellBaes(const CellBase& cellBase) {
    // Only the brick itself leaves: an Id of this run is never taken by a brick of another.
    if (auto it = cellBases.find(cellBase.Id);
        it != cellBases.end() && it->second.Get() == &cellBase) {
        cellBases.erase(it);
    }
}

CellBase* MapsMgr::GetCellBase(int id) const {
    const auto it = cellBases.find(id);
    return it == cellBases.end() ? nullptr : it->second.Get();
}

// Not a plain lookup: each call also counts one more cell in CellNums, even when the brick is gone
// and null is returned.
CellBase* MapsMgr::GetNextCellBase() {
    ++CellNums;
    return GetCellBase(CurResurgenceId + 1);
}

CellBase* MapsMgr::GetNextRecCellbase() {
    ++CellNums;
    return GetCellBase(CurResurgenceId + 1);
}

CellBase* MapsMgr::FindReviveBrick() {
    if (CellBase* next = GetNextCellBase()) {
        return next;
    }
    // The brick after the last one landed on is gone: revive over the nearest one ahead, and
    // make it the revive brick, so that landing on it enables stepping and it does not drop.
    for (auto it = cellBases.upper_bound(CurResurgenceId + 1); it != cellBases.end(); ++it) {
        if (CellBase* ahead = it->second.Get()) {
            engine::log::Warning(
                engine::Format("MapsMgr: no brick {0} to revive on; reviving on brick {1}",
                               CurResurgenceId + 1, ahead->Id));
            // Keeps the rule that the revive brick is CurResurgenceId + 1. With 7 stored and
            // bricks 8 and 9 gone, the search finds 10 and stores 9.
            CurResurgenceId = ahead->Id - 1;
            return ahead;
        }
    }
    engine::log::Error(
        engine::Format("MapsMgr: no brick after brick {0} to revive on", CurResurgenceId));
    return nullptr;
}

void MapsMgr::Resurgence() {
    engine::Node* player = PlayerNode();
    if (player) {
        if (auto* body = player->GetComponent<engine::RigidBody2D>()) {
            body->SetSimulated(false);
            body->SetSimulated(true);
        }
    }
    if (Handle* handle = Handle::instance()) {
        handle->IsFail = false;
    }
    if (player) {
        player->SetPosition(kPlayerStart);
    }
    CellBase* reviveBrick = FindReviveBrick();
    engine::Node* maps = MapsNode();
    if (reviveBrick && maps && reviveBrick->GetNode().Parent()) {
        // The character returns to its fixed start, so the path is moved to meet it: a brick at
        // local x = 12 puts the path at x = -12. The parent's position is used because CellBase
        // sits on a child of the brick.
        maps->SetPosition({-reviveBrick->GetNode().Parent()->LocalPosition().x, 0, 0});
    }
    if (GameController* game = game_access::Find()) {
        // Shown only after the character and the path have been moved, so neither appears at its
        // old place.
        game->GameSate(true);
    }
    _isIncell = false;
}
