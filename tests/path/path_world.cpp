/*
 * Builds and drives a playable run for the path tests, with real physics and packed content but no
 * screens. The constructor points process-wide services (store, asset queues, table source) at
 * this test's own data, and the destructor undoes that so the next test starts afresh. In between,
 * SetUpGame must come first, then StartRun, which builds a path without running a frame. Time
 * passes only through RunUntil and RunSeconds, on which landing and stepping are built. The
 * remaining helpers read the state of bricks, coins and character.
 */
#include "path_world.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "data/table_database.h"
#include "engine/animation.h"
#include "engine/store.h"
#include "game/path_components.h"
#include "pools/pool_mgr.h"
#include "resources/asset_bundle_mgr.h"
#include "resources/path_utility.h"
#include "resources/resources_database.h"

namespace path_test {
namespace {
namespace fs = std::filesystem;

// The build folder: the packer writes the package and the bundles there, one level above the
// test binaries.
fs::path BuildFolder() {
    // The link names the running binary, so the first parent is its folder and the second the
    // build folder: /build/tests/run gives /build.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

fs::path SourceFolder() {
    return fs::path(BRICKHOP_FIXTURES_DIR) / ".." / "..";
}

// A file that cannot be opened gives an empty text, not an empty optional, so the table source
// always has an answer.
std::optional<std::string> ReadContentTable(const std::string& path) {
    std::ifstream in(SourceFolder() / "content" / path, std::ios::binary);
    if (!in) {
        return std::string();
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // A UTF-8 byte order mark would otherwise become part of the first column's name.
    if (text.starts_with(kBom)) {
        text.erase(0, kBom.size());
    }
    return text;
}

// The single looping clip has no curves, so the animator has a valid state and a Step parameter
// but moves nothing itself.
constexpr const char* kPlayerController = R"({
  "name": "test_player",
  "parameters": {"Step": 0},
  "clips": [{"name": "idle", "length": 1, "loop": true, "curves": []}],
  "states": [{"name": "Idle", "clip": "idle"}]
})";

}  // namespace

PathWorld::PathWorld() {
    engine.AddSystem(&physics);
    engine::Store::OpenCurrent(data.File("store"));
    const fs::path build = BuildFolder();
    PathUtility::Configure((build / PathUtility::PackageFileName).string(), BundleFolder(),
                           data.File("data"));
    // Queues, bundles and loaded tables are static and outlive a fixture, so they are cleared
    // before this test loads anything.
    ResourcesDatabase::ResetQueues();
    AssetBundleMgr::Reset();
    RegisterPathComponents(engine::ComponentRegistry::Global());
    TableDatabase::UnLoadAll();
    TableDatabase::SetTextSource([this](const std::string& path) -> std::optional<std::string> {
        // Folder and extension are dropped, so a test names a table as the game does. Its own text
        // wins over the content file.
        const std::string name = fs::path(path).stem().string();
        if (auto it = tables.find(name); it != tables.end()) {
            return it->second;
        }
        return ReadContentTable(path);
    });
}

PathWorld::~PathWorld() {
    ResourcesDatabase::ResetQueues();
    AssetBundleMgr::Reset();
    TableDatabase::UnLoadAll();
    // The source captures this fixture, so leaving it set would let a later table load call into a
    // destroyed object.
    TableDatabase::SetTextSource(nullptr);
    engine::Store::CloseCurrent();
}

std::string PathWorld::BundleFolder() {
    return (BuildFolder() / PathUtility::BundleFolderName).string();
}

void PathWorld::SetUpGame() {
    // The controller wakes (Instance, resource database) but never starts: the run's
    // managers are made here, not by its whole start-up.
    engine::Node* root = engine::Node::Create("GameController");
    // The node is inactive while the component is added, which puts off its waking. By the time
    // the node is switched on the component is already disabled, so it wakes but does not start.
    root->SetActive(false);
    game = root->AddComponent<GameController>();
    game->SetEnabled(false);
    root->SetActive(true);
    ASSERT_EQ(GameController::Instance(), game);

    mapsNode = engine::Node::Create("Maps");
    player = engine::Node::Create("Player");
    auto* body = player->AddComponent<engine::RigidBody2D>();
    // Physics may move the character up and down only, so a landing cannot push it sideways or tip
    // it over.
    body->SetFreezePositionX(true);
    body->SetFreezeRotation(true);
    player->AddComponent<engine::BoxCollider2D>()->SetSize({1.0f, 1.4f});
    // The model must be the character's first child, since the animator is looked for on child 0.
    engine::Node* model = engine::Node::Create("Model", player);
    model->AddComponent<engine::Animator>(
        engine::LoadAnimatorController(kPlayerController, "test_player"));
    game->Maps = mapsNode;
    game->Player = player;

    // The templates the game loads at start-up, through the real resource database.
    // Held by the callbacks, which may outlive this call if a load never completes.
    auto cellTemplate = std::make_shared<engine::Ref<engine::Node>>();
    auto numTextTemplate = std::make_shared<engine::Ref<engine::Node>>();
    ResourcesDatabase::Load("entity/Prefabs/Cell.prefab",
                            [cellTemplate](const Asset& asset) { *cellTemplate = asset.AsNode(); });
    ResourcesDatabase::Load("entity/Prefabs/NumText.prefab", [numTextTemplate](const Asset& asset) {
        *numTextTemplate = asset.AsNode();
    });
    // Loads complete over several frames, so the templates can be used only after this wait of at
    // most 120 frames, two seconds.
    ASSERT_TRUE(RunUntil([&] { return *cellTemplate && *numTextTemplate; }, 120))
        << "the packed content has no brick or coin-gain text template";
    game->Numtext = *numTextTemplate;

    game->UserMgr = std::make_unique<::UserMgr>();
    game->UserMgr->Init();
    game->MapsMgr = std::make_unique<::MapsMgr>();
    game->MapsMgr->Init();
    game->CoinMgr = std::make_unique<::CoinMgr>();
    game->CoinMgr->Init();
    PoolMgr::Instance()->InitPool(PoolType::Cell, **cellTemplate, 100);
    // The coin pool appears some frames after the coin manager's Init. A run built before then
    // would have no pool to take coins from.
    ASSERT_TRUE(
        RunUntil([] { return PoolMgr::Instance()->GetPool(PoolType::Coin) != nullptr; }, 120))
        << "the coin template did not arrive";

    handle = player->AddComponent<Handle>();
    handle->Init();
}

void PathWorld::StartRun() {
    Maps().InitClearMap();
    Maps().InitCellNums();
    Maps().CreatInitMap();
}

bool PathWorld::RunUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        // The frame runs before the check, so a condition that already holds still costs one
        // frame, and a limit of 0 gives false.
        engine.RunFrame(kDt);
        if (done()) {
            return true;
        }
    }
    return false;
}

void PathWorld::RunSeconds(float seconds) {
    // Adding a half rounds to the nearest frame. Without it, 3 s could come out as 179 frames
    // instead of 180 through float error.
    engine.RunFrames(static_cast<int>(seconds / kDt + 0.5f), kDt);
}

bool PathWorld::LandOn(int id, int limit) {
    // All three must hold in the same frame: the right brick, no longer IsInCell, and stepping
    // allowed again.
    return RunUntil(
        [&] { return Maps().CurCellId() == id && !Maps().IsInCell() && handle->IsCanStep; }, limit);
}

bool PathWorld::StepToNextBrick() {
    CellBase* current = Brick(Maps().CurCellId());
    if (!current) {
        ADD_FAILURE() << "not on a brick";
        return false;
    }
    // The id is read before the step because the current brick changes on landing.
    const int id = current->Id;
    // Cells are numbered with gaps included and bricks without. If cell 6 is solid, 7 a gap and 8
    // solid, the character takes two cells but arrives on the brick with the next id.
    const auto next = Maps().Cells.find(current->Cellkey + 1);
    if (next != Maps().Cells.end() && next->second.Maptype == Maptype::One) {
        handle->OneStep();
    } else {
        handle->TwoStep();
    }
    return LandOn(id + 1, 120);
}

engine::Node* PathWorld::BrickObject(int id) {
    CellBase* brick = Brick(id);
    return brick ? brick->GetNode().Parent() : nullptr;
}

bool PathWorld::HasCoin(int id) {
    engine::Node* brick = BrickObject(id);
    // Children are counted from 0, so a count above kCoinChild means that the coin's place is
    // filled.
    return brick && brick->ChildCount() > CellBase::kCoinChild;
}

bool PathWorld::Standing() const {
    return player->Position().y > Handle::kFailHeight && !game->MapsMgr->IsInCell();
}

}  // namespace path_test
