// CoinMgr: which bricks of the path carry a coin. Coin positions are brick Ids spaced by a
// random distance of 2 or more bricks, drawn by weight from the "CoinConfig" table (row i, in
// table order, stands for a distance of i + 2); the list grows each time the path grows, and a
// pooled coin is put on each chosen brick that exists and has no coin yet. Coins are collected
// by the bricks when the character lands on them.
//
// Limits: main thread only. A position whose brick does not exist gets no coin and is not tried
// again. Pool failures (the coin template not loaded yet) are logged and end the placing. Weights
// that add up past what one draw can reach (the int range) are logged once and read as an empty
// table: coins 2 bricks apart.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/table_t.h"
#include "engine/node.h"
#include "game/coin_config.h"

class CoinMgr {
public:
    static constexpr const char* kCoinTemplate = "entity/Prefabs/Coin.prefab";
    static constexpr int kCoinPoolSize = 100;
    // Distance, in bricks, that row 0 of the table stands for.
    static constexpr int kShortestDistance = 2;
    // Coins are chosen up to the first position beyond the newest brick Id less this.
    static constexpr int kLookAhead = 7;
    // Where a coin lies on its brick object.
    static constexpr engine::Vec3 kCoinPosition{0, -0.5f, 0};

    CoinMgr() = default;
    CoinMgr(const CoinMgr&) = delete;
    CoinMgr& operator=(const CoinMgr&) = delete;

    // Loads the table and requests the coin template, whose arrival fills the coin pool.
    void Init();
    // The first coins of a run, once its first bricks exist.
    void CreatCoin();
    // Coins on the stretch just added to the path.
    void AddCoin();

    // The distance to the next coin, in bricks (2 or more).
    int RandomCoinPos();
    // A weighted choice of an index of `array`, whose weights sum to `total`: draws a in
    // 1..total (1 when total is 0) and answers the first index at which a is below the running
    // sum, or 0 when none is.
    static int RandomIndex(const std::vector<int>& array, int total);
    // The brick object whose brick Id is `cellId`, or null. Valid for the current call.
    static engine::Node* GetCell(int cellId);

    const std::vector<int>& CoinIds() const { return _coinId; }
    const std::shared_ptr<TableT<CoinConfig>>& CoinTables() const { return _coinTables; }

private:
    // Puts a coin on every brick listed from `first` on.
    void PlaceCoins(std::size_t first);
    // Puts a coin on brick `id` unless it does not exist or has one; false when the pool failed.
    bool PlaceCoin(int id);

    std::shared_ptr<TableT<CoinConfig>> _coinTables;
    std::vector<int> _coinId;  // brick Ids chosen to carry a coin in this run, increasing
    bool _weightFaultLogged = false;
};
