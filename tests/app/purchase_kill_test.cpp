// The game binary killed (SIGKILL) at random moments of a first session in which a script opens
// the free reward box and then buys roles in the shop with coins and gold; after each kill the
// store file is checked whole (PRAGMA integrity_check) and read as the next start reads it:
// every role owned was paid for or granted by the box, every role paid for is owned, and the
// box's countdown is stored exactly when the box granted a role (an opening stores its
// countdown, its role and the offer in one batch; a purchase its payment and its role). Every
// fifth round the game is started again on what the kill left: it reads every value, keeps
// nothing aside, and the offer holds no box of an owned role.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/store.h"
#include "game/collection/box_reward_config.h"
#include "game/collection/role_config.h"
#include "support/game_boot.h"
#include "support/spawn_game.h"
#include "support/temp_dir.h"
#include "util/json_reader.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 200;
constexpr unsigned kSeed = 20261225;
constexpr int kStartCoins = 1700;
constexpr int kStartGold = 40;
// The game's own seeds, one per round in turn: they change which role the box draws.
constexpr int kGameSeeds = 7;

// The shipped table's prices of the roles the script buys: coins, gold. The box table offers
// one box for each of the roles 2 to 8.
const std::map<int, std::pair<int, int>> kPrices = {{2, {200, 0}}, {4, {500, 0}}, {8, {0, 30}}};
constexpr int kFirstBoxRole = 2;
constexpr int kLastBoxRole = 8;

// Opens the free box (a first start) and takes the role it grants, then opens the shop and buys
// three roles one after another (a role the box granted is only chosen there). The run ends
// well after the last purchase.
std::string Script() {
    std::string script =
        "at 60 tap uiLoadView.StartBtn\n"
        "at 130 show uiBoxRewarView\n"
        "at 165 tap uiBoxRewarView.RewardBtn\n"
        "at 215 tap uiGetNewRoleView.ConfrimBtn\n"
        "at 260 tap uiMainView.MyRoleBtn\n";
    int frame = 300;
    for (int id : {2, 8, 4}) {
        script += "at " + std::to_string(frame) + " tap uiShopView.Content/RoleItem" +
                  std::to_string(id) + "\n";
        // Once the dialog's panel has zoomed in.
        script += "at " + std::to_string(frame + 30) + " tap uiBuyView.BuyBtn\n";
        frame += 45;
    }
    return script;
}
constexpr int kScriptFrames = 460;

pid_t StartGame(const std::string& dataDir, const std::string& script, int seed, int frames) {
    std::vector<std::string> args = {"--headless", "--seed",   std::to_string(seed),  "--data-dir",
                                     dataDir,      "--frames", std::to_string(frames)};
    if (!script.empty()) {
        args.insert(args.end(), {"--script", script});
    }
    return testing_support::SpawnGame(args);
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

void Seed(const std::string& dataDir) {
    auto store = engine::Store::Open(dataDir);
    store->SetInt("CoinKey", kStartCoins);
    store->SetInt("GoldKey", kStartGold);
}

// PRAGMA integrity_check of the store file as the kill left it: "ok" when whole.
std::string IntegrityCheck(const std::string& dataDir) {
    const std::string path = (fs::path(dataDir) / engine::Store::kFileName).string();
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        result = "cannot check";
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
            result.clear();
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                result += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

struct Saved {
    std::set<int> owned;
    std::set<int> offered;  // the roles whose boxes are on offer
    int coinsSpent = 0;
    int goldSpent = 0;
    bool countdown = false;
    std::vector<std::string> keptAside;
};

// The store read as the next start reads it; every stored list must read.
Saved Read(const std::string& dataDir) {
    auto store = engine::Store::Open(dataDir);
    EXPECT_FALSE(store->IsInMemory());
    Saved saved;
    std::vector<RoleConfig> roles;
    if (store->HasKey("RoleKeys")) {
        EXPECT_TRUE(json_reader::FromJson(store->GetText("RoleKeys"), roles));
    }
    for (const RoleConfig& role : roles) {
        saved.owned.insert(role.Id);
    }
    std::vector<BoxRewardConfig> offer;
    if (store->HasKey("BoxKEY")) {
        EXPECT_TRUE(json_reader::FromJson(store->GetText("BoxKEY"), offer));
    }
    for (const BoxRewardConfig& box : offer) {
        saved.offered.insert(box.RoleId);
    }
    saved.coinsSpent = kStartCoins - store->GetInt("CoinKey");
    saved.goldSpent = kStartGold - store->GetInt("GoldKey");
    saved.countdown = store->HasKey("_BoxTime");
    for (const char* key : {"RoleKeys", "_curRoleKey", "BoxKEY", "ROleGiftsKeys", "AdRoleKey"}) {
        if (store->HasKey(std::string(key) + ".unreadable")) {
            saved.keptAside.push_back(key);
        }
    }
    return saved;
}

std::pair<int, int> Paid(const std::set<int>& roles) {
    std::pair<int, int> paid{0, 0};
    for (int id : roles) {
        if (auto price = kPrices.find(id); price != kPrices.end()) {
            paid.first += price->second.first;
            paid.second += price->second.second;
        }
    }
    return paid;
}

// The role the box granted (0: none), found from what was paid; -1 when no reading of the store
// accounts for every owned role.
int BoxRole(const Saved& saved) {
    std::set<int> bought = saved.owned;
    bought.erase(1);
    const std::pair<int, int> spent{saved.coinsSpent, saved.goldSpent};
    if (!saved.countdown) {
        return Paid(bought) == spent ? 0 : -1;
    }
    for (int granted : bought) {
        std::set<int> others = bought;
        others.erase(granted);
        if (granted >= kFirstBoxRole && granted <= kLastBoxRole && Paid(others) == spent &&
            saved.offered.count(granted) == 0) {
            return granted;
        }
    }
    return -1;
}

bool HasDamagedCopy(const std::string& dataDir) {
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        if (entry.path().filename().string().find(".damaged") != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(PurchaseKillTest, EveryRoleOwnedWasPaidForOrGrantedByTheBoxAfterAnyKill) {
    testing_support::TempDir dir("brickhop-purchase-kill");
    const std::string script = dir.File("session.txt");
    std::ofstream(script) << Script();

    // One whole run first: how long the script takes here, and that it does all it should.
    const std::string whole = dir.File("whole");
    Seed(whole);
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = StartGame(whole, script, 1, kScriptFrames);
    ASSERT_GT(pid, 0);
    const int wholeStatus = Wait(pid);
    ASSERT_TRUE(WIFEXITED(wholeStatus) && WEXITSTATUS(wholeStatus) == 0)
        << "status " << wholeStatus;
    const auto runTime = std::chrono::steady_clock::now() - started;
    {
        const Saved saved = Read(whole);
        ASSERT_TRUE(saved.countdown) << "the box was opened";
        const int granted = BoxRole(saved);
        ASSERT_GT(granted, 0);
        std::set<int> expected = {1, 2, 4, 8};
        expected.insert(granted);
        ASSERT_EQ(saved.owned, expected);
    }

    // Kills spread over the whole run: start-up, the opening, the purchases and after.
    std::mt19937 random(kSeed);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(runTime).count();
    std::uniform_int_distribution<long long> killAt(0, micros);
    std::set<std::size_t> ownedCounts;
    int opened = 0;
    int restarts = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << kSeed << ", round " << round);
        const std::string data = dir.File("round" + std::to_string(round));
        Seed(data);
        pid = StartGame(data, script, 1 + round % kGameSeeds, kScriptFrames);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(killAt(random)));
        kill(pid, SIGKILL);
        Wait(pid);

        ASSERT_EQ(IntegrityCheck(data), "ok");
        const Saved saved = Read(data);
        EXPECT_FALSE(HasDamagedCopy(data));
        EXPECT_TRUE(saved.keptAside.empty());
        const int granted = BoxRole(saved);
        EXPECT_GE(granted, 0) << "owned roles, payments and the countdown disagree";
        opened += granted > 0;
        ownedCounts.insert(saved.owned.size());

        // The next start on what the kill left.
        if (round % 5 == 0) {
            ++restarts;
            const int status = Wait(StartGame(data, "", 1, 30));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            ASSERT_EQ(IntegrityCheck(data), "ok");
            const Saved again = Read(data);
            EXPECT_TRUE(again.keptAside.empty());
            std::set<int> owned = saved.owned;
            owned.insert(1);  // a kill before the first start's writes owns it now
            EXPECT_EQ(again.owned, owned);
            EXPECT_EQ(again.coinsSpent, saved.coinsSpent);
            EXPECT_EQ(again.goldSpent, saved.goldSpent);
            for (int id : again.owned) {
                EXPECT_EQ(again.offered.count(id), 0u) << "the box of owned role " << id;
            }
        }
    }
    // The kills fell before, during and after the opening and between the purchases.
    EXPECT_GE(ownedCounts.size(), 4u);
    EXPECT_GT(opened, 0);
    EXPECT_LT(opened, kRounds);
    EXPECT_EQ(restarts, kRounds / 5);
}

}  // namespace
