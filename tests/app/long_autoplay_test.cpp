// A long session of the autoplay bot: the whole game booted in process, headless, with a fresh
// data folder, playing run after run with a small miss chance until a number of runs have
// ended. Over the session nothing logs an error, the node pools only grow in their steps of
// five and stop growing once the runs are under way, and every coin is accounted for: the
// coins picked up minus the revives paid for are what the player holds, in memory and in the
// store.
//
// The number of runs is 4 (what CI runs: every headless frame is drawn in software, about
// 20 ms, so 20 runs take minutes); BRICKHOP_LONG_AUTOPLAY_RUNS sets another, e.g.
//     BRICKHOP_LONG_AUTOPLAY_RUNS=20 ctest -R LongAutoplay --output-on-failure
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/command_line.h"
#include "app/game_app.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "game/game_controller.h"
#include "game/run_stats.h"
#include "game/user_mgr.h"
#include "pools/pool_mgr.h"
#include "pools/pool_type.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultRuns = 4;
// Frames allowed per run before the session counts as stuck.
constexpr int kFramesPerRunBudget = 3000;
constexpr int kPoolStep = 5;

// The pools the game makes, with the count each is first filled with. A brick that has dropped
// away is destroyed, with any coin on it, instead of going back to its pool, so those two pools
// keep making nodes over a session; the others get every node back.
struct PoolSeed {
    PoolType type;
    int initial;
    bool destroysInPlay;
};
constexpr PoolSeed kPools[] = {
    {PoolType::Cell, 100, true}, {PoolType::Coin, 100, true},    {PoolType::TipsCoin, 10, false},
    {PoolType::Tips, 4, false},  {PoolType::Player_1, 4, false}, {PoolType::Role, 10, false},
};

fs::path BuildDir() {
    return fs::canonical("/proc/self/exe").parent_path().parent_path();
}

int RunsToPlay() {
    if (const char* text = std::getenv("BRICKHOP_LONG_AUTOPLAY_RUNS")) {
        const int runs = std::atoi(text);
        if (runs > 0) {
            return runs;
        }
        ADD_FAILURE() << "BRICKHOP_LONG_AUTOPLAY_RUNS is not a positive number: " << text;
    }
    return kDefaultRuns;
}

// Adds the nodes now parked under the pool's root to `seen`. Every node a pool makes is made
// under its root, so looked at every frame this collects every node the pool made, except one
// taken out in the frame it was made and never given back (a brick that dropped away).
void NotePoolNodes(const PoolMgr& mgr, PoolType type, std::set<std::uint64_t>& seen) {
    engine::Node* root = mgr.GetPool(type);
    if (!root) {
        return;
    }
    for (int i = 0; i < root->ChildCount(); ++i) {
        const engine::ObjectId id = root->GetChild(i)->Id();
        seen.insert((std::uint64_t{id.index} << 32) | id.generation);
    }
}

// Live nodes named as `names` in the tree under `node`, nested ones included.
int CountNamed(const engine::Node& node, const std::set<std::string>& names) {
    int count = names.contains(node.Name()) && !node.DestroyRequested() ? 1 : 0;
    for (int i = 0; i < node.ChildCount(); ++i) {
        count += CountNamed(*node.GetChild(i), names);
    }
    return count;
}

// The live nodes of a pool: parked under its root or taken out, wherever their taker put them
// (found by the names its nodes carry).
int LivePoolNodes(const PoolMgr& mgr, PoolType type) {
    engine::Node* root = mgr.GetPool(type);
    std::set<std::string> names;
    for (int i = 0; root && i < root->ChildCount(); ++i) {
        names.insert(root->GetChild(i)->Name());
    }
    const engine::Scene& scene = engine::Scene::Current();
    int count = 0;
    for (int i = 0; !names.empty() && i < scene.RootCount(); ++i) {
        count += CountNamed(*scene.GetRoot(i), names);
    }
    return count;
}

struct PoolTrace {
    std::set<std::uint64_t> made;  // the pool's nodes seen so far
    int liveFirst = -1;            // live nodes when first counted (a template in the scene
                                   // that carries the same name counts too)
    int liveLargest = 0;
    int liveAtHalf = 0;  // the most live nodes until half the runs had ended
};

// Live nodes are counted this often (a walk over the whole scene).
constexpr int kLiveCountEvery = 10;

TEST(LongAutoplayTest, ManyRunsLeaveNoErrorsNoGrowingPoolsAndEveryCoinAccountedFor) {
    const int runs = RunsToPlay();
    testing_support::TempDir dir("brickhop-long-autoplay");
    app::Options options;
    options.headless = true;
    options.frames = runs * kFramesPerRunBudget;
    options.seed = 7;
    options.autoplay = true;
    options.autoplayMiss = 0.05f;
    options.dt = 1.0f / 30.0f;
    options.dataDir = dir.File("data");
    options.packagePath = (BuildDir() / "brickhop.zip").string();
    options.bundleDir = (BuildDir() / "streamingassets").string();

    engine::LogCapture log;
    const auto started = std::chrono::steady_clock::now();
    app::GameApp game(options);
    ASSERT_TRUE(game.Ok());

    std::map<PoolType, PoolTrace> pools;
    int coinsCollected = 0;
    int coinsBefore = 0;
    int revivesBefore = 0;
    int lostCoinFrames = 0;
    // Runs ended: each new run after the first follows the end of the one before.
    auto ended = [] { return std::max(0, RunStats::Current().runs - 1); };
    while (ended() < runs && game.Step()) {
        GameController* controller = GameController::Instance();
        if (controller && controller->UserMgr) {
            const int coins = controller->UserMgr->Coin();
            const int revives = RunStats::Current().revives;
            // A frame's change is what was picked up less what the revives cost.
            const int picked =
                coins - coinsBefore + app::Autoplay::kRevivePrice * (revives - revivesBefore);
            if (picked < 0) {
                ++lostCoinFrames;
            } else {
                coinsCollected += picked;
            }
            coinsBefore = coins;
            revivesBefore = revives;
        }
        // Looked up without making one: the game makes its pool manager when it needs it.
        if (const PoolMgr* mgr = engine::Scene::Current().FindFirst<PoolMgr>()) {
            for (const PoolSeed& seed : kPools) {
                if (!mgr->GetPool(seed.type)) {
                    continue;
                }
                PoolTrace& trace = pools[seed.type];
                NotePoolNodes(*mgr, seed.type, trace.made);
                if (game.Frames() % kLiveCountEvery != 0) {
                    continue;
                }
                const int live = LivePoolNodes(*mgr, seed.type);
                if (trace.liveFirst < 0) {
                    trace.liveFirst = live;
                }
                trace.liveLargest = std::max(trace.liveLargest, live);
                if (ended() < runs / 2) {
                    trace.liveAtHalf = trace.liveLargest;
                }
            }
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const RunStats stats = RunStats::Current();
    ASSERT_GE(ended(), runs) << "only " << ended() << " runs ended in " << game.Frames()
                             << " frames";

    // No error in the whole session.
    std::vector<std::string> errors;
    for (const engine::LogEntry& entry : log.Entries()) {
        if (entry.level == engine::LogLevel::Error) {
            errors.push_back(entry.message);
        }
    }
    EXPECT_TRUE(errors.empty()) << errors.size()
                                << " errors, the first: " << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(game.Report().logErrors, 0);

    // Pools: one that gets every node back has made its initial fill plus whole steps; and no
    // pool holds more live nodes in the second half of the session than a step beyond the
    // first half (a pool that leaks grows run after run).
    std::string poolFigures;
    for (const PoolSeed& seed : kPools) {
        const auto it = pools.find(seed.type);
        if (it == pools.end()) {
            continue;
        }
        const PoolTrace& trace = it->second;
        const int made = static_cast<int>(trace.made.size());
        std::ostringstream figure;
        figure << ' ' << PoolTypeName(seed.type) << "(made " << made << ", live " << trace.liveFirst
               << ".." << trace.liveLargest << ')';
        poolFigures += figure.str();
        EXPECT_GE(made, seed.initial) << PoolTypeName(seed.type);
        if (!seed.destroysInPlay) {
            EXPECT_EQ((made - seed.initial) % kPoolStep, 0)
                << PoolTypeName(seed.type) << " pool made " << made << " nodes, not "
                << seed.initial << " plus steps of " << kPoolStep;
        }
        EXPECT_LE(trace.liveLargest, std::max(trace.liveAtHalf, trace.liveFirst) + kPoolStep)
            << PoolTypeName(seed.type) << " pool kept growing: " << trace.liveAtHalf
            << " live nodes at half the runs, " << trace.liveLargest << " at the end";
    }
    EXPECT_TRUE(pools.contains(PoolType::Cell)) << "the brick pool was never made";
    EXPECT_TRUE(pools.contains(PoolType::Coin)) << "the coin pool was never made";

    // Coins: never lost except to a revive, and the balance is what was picked up less the
    // revives, in memory and in the store.
    GameController* controller = GameController::Instance();
    ASSERT_TRUE(controller && controller->UserMgr);
    const int coins = controller->UserMgr->Coin();
    EXPECT_EQ(lostCoinFrames, 0);
    EXPECT_GT(coinsCollected, 0);
    EXPECT_EQ(coinsCollected - app::Autoplay::kRevivePrice * stats.revives, coins);
    EXPECT_EQ(engine::Store::Current().GetInt(UserMgr::CoinKey, -1), coins);

    std::cout << "[ figures  ] runs=" << ended() << " frames=" << game.Frames()
              << " steps=" << stats.steps << " falls=" << stats.falls
              << " revives=" << stats.revives << " coins collected=" << coinsCollected
              << " held=" << coins << " pools:" << poolFigures << " time=" << seconds << "s\n";
}

}  // namespace
