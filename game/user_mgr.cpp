#include "game/user_mgr.h"

#include <climits>
#include <string>

#include "data/table_database.h"
#include "engine/log.h"
#include "engine/store.h"
#include "game/collection/stored_value.h"
#include "ui/tips_mgr.h"

namespace {

// Rewards add up without wrapping round: a balance stops at the largest int.
int SaturatingAdd(int balance, int count) {
    // Needs count >= 0, or INT_MAX - count would overflow. The test avoids forming the sum: a
    // balance of INT_MAX - 3 with count 5 is above INT_MAX - 5, so the result is INT_MAX.
    return balance > INT_MAX - count ? INT_MAX : balance + count;
}

// How long a tip stays and how far older tips rise, as every tip of the game shows.
constexpr float kTipStayTime = 2.0f;
constexpr float kTipMoveY = 250.0f;

// The floating tip that tells the player a price cannot be paid.
void ShowCurrencyTip(std::string_view text) {
    TipsMgr::Instance()->ShowTip(std::string(text), kTipStayTime, kTipMoveY);
}

}  // namespace

void UserMgr::Init() {
    // Balances and the best score are never negative, the gate level never under 1: a stored
    // value beyond is clamped (logged, and stored clamped).
    _coin = stored_value::ReadInt(CoinKey, 0, 0, INT_MAX);
    _gold = stored_value::ReadInt(GoldKey, 0, 0, INT_MAX);
    _historyMaxgrade = stored_value::ReadInt(GradeHighesKey, 0, 0, INT_MAX);
    _gateLevel = stored_value::ReadInt(GateLevelkey, 1, 1, INT_MAX);
    _grade = 0;
}

void UserMgr::OnAddCurrency(int count, RewardType rewardType) {
    if (count < 0) {
        engine::log::Error("Cant count < 0, use OnCostCurrency");
        return;
    }
    engine::Store& store = engine::Store::Current();
    switch (rewardType) {
        case RewardType::gold:
            _gold = SaturatingAdd(_gold, count);
            store.SetInt(GoldKey, _gold);
            break;
        case RewardType::coin:
            _coin = SaturatingAdd(_coin, count);
            _runCoin = SaturatingAdd(_runCoin, count);
            store.SetInt(CoinKey, _coin);
            break;
        default:
            break;
    }
}

bool UserMgr::OnTryCostCurrency(int count, RewardType rewardType) {
    if (count < 0) {
        engine::log::Error("Cant count < 0, use OnAddCurrency");
        return false;
    }
    engine::Store& store = engine::Store::Current();
    switch (rewardType) {
        case RewardType::gold:
            // Tested before subtracting: a balance of 5 pays a price of 5 and ends at 0, while a
            // price of 6 leaves balance and store untouched.
            if (_gold < count) {
                ShowCurrencyTip(kNotEnoughGold);
                return false;
            }
            _gold -= count;
            store.SetInt(GoldKey, _gold);
            return true;
        case RewardType::coin:
            if (_coin < count) {
                ShowCurrencyTip(kNotEnoughCoin);
                return false;
            }
            _coin -= count;
            store.SetInt(CoinKey, _coin);
            return true;
        default:
            return false;
    }
}

bool UserMgr::TryUpdateHistoryGrade() {
    if (_historyMaxgrade >= _grade) {
        return false;
    }
    _historyMaxgrade = _grade;
    engine::Store::Current().SetInt(GradeHighesKey, _historyMaxgrade);
    return true;
}

void UserMgr::AddGateLevel() {
    if (_gateLevel < INT_MAX) {
        ++_gateLevel;
    }
    engine::Store::Current().SetInt(GateLevelkey, _gateLevel);
}

void UserMgr::ReshGateLevel() {
    _gateLevel = 1;
    engine::Store::Current().SetInt(GateLevelkey, _gateLevel);
}

void UserMgr::InitGatelevleConfig() {
    _gateLevelConfig = TableDatabase::Load<GateLevelConfig>("GateLevelConfig");
    _curGateLevelConfig = nullptr;
    if (_gateLevelConfig) {
        // Taken by value so that the pointer can be moved out; with no break, a later record of
        // the same level replaces an earlier one.
        for (std::shared_ptr<GateLevelConfig> config : *_gateLevelConfig) {
            if (config && config->GateLevel == _gateLevel) {
                _curGateLevelConfig = std::move(config);
            }
        }
    }
    // Also reached when the table did not load. The current record then stays null, so callers of
    // CurGateLevelConfig must test it.
    if (!_curGateLevelConfig) {
        engine::log::Error("Dont found GateLevel: " + std::to_string(_gateLevel) +
                           " in GateLevelConfig.tab");
    }
}
