// A run's world without the screens: the engine with its physics, a save store in a fresh
// folder, a game controller holding the path node, the character (named "Player", a dynamic body
// with an animator on its child 0 and step control) and the managers the path works with, and
// the brick, coin and coin-gain text pools filled from the packed content the build made. Tables
// come from content/tables unless a test gives its own text first.
//
// Frames run at a fixed 1/60 s, as the headless game runs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"
#include "game/cell_base.h"
#include "game/coin_mgr.h"
#include "game/game_controller.h"
#include "game/handle.h"
#include "game/maps_mgr.h"
#include "game/user_mgr.h"
#include "support/temp_dir.h"

namespace path_test {

inline constexpr float kDt = 1.0f / 60.0f;

class PathWorld : public ::testing::Test {
protected:
    PathWorld();
    ~PathWorld() override;

    // Table texts by table name ("BrickTimeConfig"), read instead of content/tables when given
    // before SetUpGame.
    std::map<std::string, std::string> tables;

    // The bundles the build packed.
    std::string BundleFolder();

    // Makes the controller, the character, the managers (Init of each) and fills the pools,
    // running frames until the packed templates have arrived.
    void SetUpGame();
    // A new run, as the menus start one: clear, reset progress, build.
    void StartRun();

    // Runs frames until `done` holds (true) or `limit` frames have run (false).
    bool RunUntil(const std::function<bool()>& done, int limit = 600);
    void RunSeconds(float seconds);
    // Runs frames until the character stands on brick `id` and may step (false on timeout).
    bool LandOn(int id, int limit = 600);
    // Steps to the next brick ahead (two cells over a gap) and waits until the character has
    // landed on it and may step again; false when that does not happen.
    bool StepToNextBrick();

    MapsMgr& Maps() { return *game->MapsMgr; }
    CoinMgr& Coins() { return *game->CoinMgr; }
    UserMgr& User() { return *game->UserMgr; }
    CellBase* Brick(int id) { return Maps().GetCellBase(id); }
    // The brick object (child 0's parent) of brick `id`, or null.
    engine::Node* BrickObject(int id);
    bool HasCoin(int id);
    bool Standing() const;

    engine::Engine engine;
    engine::PhysicsWorld physics;
    testing_support::TempDir data;
    GameController* game = nullptr;
    engine::Node* mapsNode = nullptr;
    engine::Node* player = nullptr;
    Handle* handle = nullptr;
};

}  // namespace path_test
