/*
 * Spreads coins over the path in two steps: weighted draws first extend an increasing list of
 * brick Ids, then pooled coins are hung on the bricks bearing those Ids. CreatCoin starts the list
 * afresh and AddCoin carries it on from its last entry, both measuring against the path's newest
 * brick Id. Init has to come first, since it loads the weights and its callback fills the pool.
 */
#include "game/coin_mgr.h"

#include <limits>

#include "data/table_database.h"
#include "engine/log.h"
#include "engine/random.h"
#include "game/cell_base.h"
#include "game/game_access.h"
#include "game/maps_mgr.h"
#include "pools/pool_mgr.h"
#include "resources/resources_database.h"

namespace {

constexpr const char* kCoinTableName = "CoinConfig";

int NewestBrickId() {
    const MapsMgr* maps = game_access::Find(&GameController::MapsMgr);
    return maps ? maps->curCellCount : 0;
}

}  // namespace

void CoinMgr::Init() {
    _coinTables = TableDatabase::Load<CoinConfig>(kCoinTableName);
    ResourcesDatabase::Load(kCoinTemplate, [](const Asset& asset) {
        engine::Node* coin = asset.AsNode();
        if (!coin) {
            engine::log::Error(engine::Format("CoinMgr: {0} is not a template", kCoinTemplate));
            return;
        }
        TryPool([coin] { PoolMgr::Instance()->InitPool(PoolType::Coin, *coin, kCoinPoolSize); });
    });
}

// With weights {2, 3} and total 5, a = 1 gives index 0 and a = 2 to 4 give index 1; a = 5 is below
// no running sum and falls through to 0. The fallback thus completes row 0's share: 2 draws in 5,
// as its weight says.
int CoinMgr::RandomIndex(const std::vector<int>& array, int total) {
    // The draw's bound is exclusive; at the top of the int range total + 1 would overflow.
    constexpr int kIntMax = std::numeric_limits<int>::max();
    const int a = total > 0 ? engine::random::Range(1, total < kIntMax ? total + 1 : kIntMax) : 1;
    std::int64_t sum = 0;  // weights of any size add up without overflow
    for (std::size_t i = 0; i < array.size(); ++i) {
        sum += array[i];
        if (a < sum) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

int CoinMgr::RandomCoinPos() {
    std::vector<int> weights;
    std::int64_t total = 0;
    if (_coinTables) {
        for (auto it = _coinTables->begin(); it != _coinTables->end(); ++it) {
            if (std::shared_ptr<CoinConfig> row = *it) {
                weights.push_back(row->Weight);
                total += row->Weight;
            }
        }
    }
    // This check must precede the narrowing cast below, which is why the sum is kept in 64 bits.
    if (total > std::numeric_limits<int>::max()) {
        if (!_weightFaultLogged) {
            _weightFaultLogged = true;
            engine::log::Error(engine::Format(
                "{0}: the weights add up to {1}, past what a draw can reach: coins are spaced {2} "
                "bricks apart",
                kCoinTableName, total, kShortestDistance));
        }
        return kShortestDistance;
    }
    return RandomIndex(weights, static_cast<int>(total)) + kShortestDistance;
}

engine::Node* CoinMgr::GetCell(int cellId) {
    GameController* game = game_access::Find();
    engine::Node* maps = game ? game->Maps.Get() : nullptr;
    if (!maps) {
        return nullptr;
    }
    for (int i = 0; i < maps->ChildCount(); ++i) {
        engine::Node* brick = maps->GetChild(i);
        // A brick already marked for destruction can still be among the children; skipping it
        // keeps a coin off a brick about to vanish.
        if (brick->DestroyRequested() || brick->ChildCount() == 0) {
            continue;
        }
        if (auto* cellBase = brick->GetChild(0)->GetComponent<CellBase>();
            cellBase && cellBase->Id == cellId) {
            return brick;
        }
    }
    return nullptr;
}

bool CoinMgr::PlaceCoin(int id) {
    engine::Node* brick = GetCell(id);
    // More than two children means the coin slot, child 2, is taken. This and a missing brick both
    // count as done, so PlaceCoins goes on to the next Id.
    if (!brick || brick->ChildCount() > CellBase::kCoinChild) {
        return true;
    }
    engine::Node* coin =
        TryPool([] { return PoolMgr::Instance()->GetPoolObj(PoolType::Coin, true); });
    if (!coin) {
        return false;
    }
    // The parent is set first because the position and scale below are relative to the brick.
    coin->SetParent(brick, false);
    coin->SetLocalPosition(kCoinPosition);
    coin->SetLocalScale(engine::Vec3::One());
    return true;
}

void CoinMgr::PlaceCoins(std::size_t first) {
    for (std::size_t i = first; i < _coinId.size(); ++i) {
        if (!PlaceCoin(_coinId[i])) {
            return;  // no coins to be had: the rest would fail the same way
        }
    }
}

void CoinMgr::CreatCoin() {
    _coinId.clear();
    const int last = NewestBrickId();
    int pos = RandomCoinPos();
    while (true) {
        _coinId.push_back(pos);
        // With last = 10 the limit is 3: draws of 2 and 2 list bricks 2 and 4, and 4 ends the
        // loop. The final position starts from at most last - 7, so a distance of up to 7 stays
        // within the newest Id.
        if (pos > last - kLookAhead) {
            break;
        }
        pos += RandomCoinPos();
    }
    PlaceCoins(0);
}

void CoinMgr::AddCoin() {
    const int last = NewestBrickId();
    // Entries before this index had their turn in an earlier call, so only the new ones are
    // placed. When the list already reaches past the limit, nothing is added and PlaceCoins has
    // nothing to do.
    const std::size_t first = _coinId.size();
    // Before any run's first coins the list is empty: count from before brick 1, so that
    // brick 1 never carries a coin.
    int item = _coinId.empty() ? 0 : _coinId.back();
    while (item <= last - kLookAhead) {
        item += RandomCoinPos();
        _coinId.push_back(item);
    }
    PlaceCoins(first);
}
