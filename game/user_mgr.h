// UserMgr: the player's progress and currencies: coins, gold, the score of the current run,
// the best score and the gate level. Coins, gold, best score and gate level live in the save
// store and are written the moment they change; the run's score is never stored.
//
// It offers the two currency operations the rest of the game uses: OnAddCurrency (a reward)
// and OnTryCostCurrency (a price, paid only when the balance covers it; otherwise a tip tells
// the player and nothing changes). Negative amounts are refused with a logged error.
//
// Stored values out of range (negative coins, gold or best score, a gate level under 1) are
// clamped at Init with a warning; a text under one of these keys is kept aside
// (game/collection/stored_value.h).
//
// Limits: main thread only. The gate level and its table are kept for completeness; nothing in
// the game moves the gate level.
#pragma once

#include <memory>
#include <string_view>

#include "data/table_t.h"
#include "game/gate_level_config.h"
#include "game/reward_type.h"

class UserMgr {
public:
    // The store keys, spelled as stored.
    static constexpr std::string_view CoinKey = "CoinKey";
    static constexpr std::string_view GoldKey = "GoldKey";
    static constexpr std::string_view GradeHighesKey = "GradeHighesKey";
    static constexpr std::string_view GateLevelkey = "GateLevelKey";

    // Tips shown when a price cannot be paid.
    static constexpr std::string_view kNotEnoughGold = "元宝不足";
    static constexpr std::string_view kNotEnoughCoin = "金币不足";

    // Reads the stored values; the run's score starts at 0.
    void Init();

    // Adds a reward of coins or gold (stored at once); other kinds add nothing.
    void OnAddCurrency(int count, RewardType rewardType);
    // Pays a price in coins or gold when the balance covers it (stored at once) and answers
    // true; otherwise shows the matching tip and answers false. Advertisement prices are never
    // paid here.
    bool OnTryCostCurrency(int count, RewardType rewardType);

    void Addgrade(int grade) { _grade += grade; }
    // Records the run's score as the best when it is strictly greater (stored at once).
    bool TryUpdateHistoryGrade();
    void ReshGrade() { _grade = 0; }
    // Coins earned since the last result screen, which shows them and starts the count again:
    // the coins of this run. Never stored.
    int RunCoin() const { return _runCoin; }
    void ReshRunCoin() { _runCoin = 0; }

    int Coin() const { return _coin; }
    int Gold() const { return _gold; }
    int Grade() const { return _grade; }
    int HistoryMaxgrade() const { return _historyMaxgrade; }
    int GateLevel() const { return _gateLevel; }

    void AddGateLevel();
    void ReshGateLevel();
    // Loads "GateLevelConfig" and picks the last record of the current gate level.
    void InitGatelevleConfig();
    const std::shared_ptr<GateLevelConfig>& CurGateLevelConfig() const {
        return _curGateLevelConfig;
    }

private:
    int _coin = 0;
    int _gold = 0;
    int _grade = 0;
    int _runCoin = 0;
    int _historyMaxgrade = 0;
    int _gateLevel = 1;
    std::shared_ptr<TableT<GateLevelConfig>> _gateLevelConfig;
    std::shared_ptr<GateLevelConfig> _curGateLevelConfig;
};
