// The game binary killed (SIGKILL) at random moments while a script buys roles in the shop
// with coins and gold, then the store read as the next start reads it: every role paid for is
// owned, and every role owned was paid for. A purchase stores its payment and its role in one
// batch; without it a kill between the two loses one of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/store.h"
#include "support/game_boot.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 50;
constexpr unsigned kSeed = 20261225;
constexpr int kStartCoins = 1700;  // roles 2, 4 and 7: 200 + 500 + 1000
constexpr int kStartGold = 40;     // roles 5 and 8: 10 + 30

// The shipped table's prices by role: coins, gold.
const std::map<int, std::pair<int, int>> kPrices = {
    {2, {200, 0}}, {4, {500, 0}}, {7, {1000, 0}}, {5, {0, 10}}, {8, {0, 30}}};

// Opens the shop and buys the five roles one after another; the last line is well after the
// last purchase.
std::string Script() {
    std::string script =
        "at 60 tap uiLoadView.StartBtn\n"
        "at 130 tap uiMainView.MyRoleBtn\n";
    int frame = 170;
    for (int id : {2, 5, 4, 8, 7}) {
        script += "at " + std::to_string(frame) + " tap uiShopView.Content/RoleItem" +
                  std::to_string(id) + "\n";
        // Once the dialog's panel has zoomed in.
        script += "at " + std::to_string(frame + 30) + " tap uiBuyView.BuyBtn\n";
        frame += 45;
    }
    return script;
}
constexpr int kScriptFrames = 415;

pid_t StartGame(const std::string& dataDir, const std::string& script) {
    const std::string binary = (testing_support::BuildDir() / "brickhop").string();
    std::vector<std::string> args = {
        binary,  "--headless", "--seed", "1",        "--data-dir",
        dataDir, "--script",   script,   "--frames", std::to_string(kScriptFrames)};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

void Seed(const std::string& dataDir) {
    auto store = engine::Store::Open(dataDir);
    store->SetInt("CoinKey", kStartCoins);
    store->SetInt("GoldKey", kStartGold);
}

// The ids of the stored role list, read as the numbers after each "Id":.
std::set<int> OwnedIds(const std::string& rolesJson) {
    std::set<int> ids;
    constexpr std::string_view kId = "\"Id\":";
    for (auto at = rolesJson.find(kId); at != std::string::npos; at = rolesJson.find(kId, at + 1)) {
        ids.insert(std::atoi(rolesJson.c_str() + at + kId.size()));
    }
    return ids;
}

TEST(PurchaseKillTest, EveryPaidRoleIsOwnedAndEveryOwnedRoleWasPaidFor) {
    testing_support::TempDir dir("brickhop-purchase-kill");
    const std::string script = dir.File("buy.txt");
    std::ofstream(script) << Script();

    // One whole run first: how long the script takes here, and that it buys all five.
    const std::string whole = dir.File("whole");
    Seed(whole);
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = StartGame(whole, script);
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const auto runTime = std::chrono::steady_clock::now() - started;
    {
        auto store = engine::Store::Open(whole);
        ASSERT_EQ(store->GetInt("CoinKey"), 0);
        ASSERT_EQ(store->GetInt("GoldKey"), 0);
        ASSERT_EQ(OwnedIds(store->GetText("RoleKeys")), (std::set<int>{1, 2, 4, 5, 7, 8}));
    }

    // Kills spread over the part of the run where the purchases are made.
    std::mt19937 random(kSeed);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(runTime).count();
    std::uniform_int_distribution<long long> killAt(micros * 45 / 100, micros);
    std::set<std::size_t> ownedCounts;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << kSeed << ", round " << round);
        const std::string data = dir.File("round" + std::to_string(round));
        Seed(data);
        pid = StartGame(data, script);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(killAt(random)));
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);

        auto store = engine::Store::Open(data);
        ASSERT_FALSE(store->IsInMemory());
        const std::set<int> owned = OwnedIds(store->GetText("RoleKeys"));
        int coinsPaid = 0;
        int goldPaid = 0;
        for (int id : owned) {
            if (auto price = kPrices.find(id); price != kPrices.end()) {
                coinsPaid += price->second.first;
                goldPaid += price->second.second;
            }
        }
        EXPECT_EQ(kStartCoins - store->GetInt("CoinKey"), coinsPaid);
        EXPECT_EQ(kStartGold - store->GetInt("GoldKey"), goldPaid);
        ownedCounts.insert(owned.size());
    }
    // The kills fell between purchases as well as before and after them.
    EXPECT_GE(ownedCounts.size(), 3u);
}

}  // namespace
