// What the collection managers do once their templates arrive through the real resource
// database: the brick pool and step control (set up by the roles' start-up), the shop item
// pool, and the tips a refused payment shows, word for word.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collection/collection_fixture.h"
#include "data/table_database.h"
#include "engine/component_registry.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "game/collection/role_mgr.h"
#include "game/collection/shop_mgr.h"
#include "game/user_mgr.h"
#include "pools/pool_mgr.h"
#include "resources/bundle_fixture.h"
#include "ui/tips_mgr.h"
#include "ui/ui_components.h"
#include "ui/ui_mgr.h"

namespace collection_test {
namespace {

// Checks what managers have done before and after their templates arrive from bundles that the
// fixture writes to disk. SetUp writes the bundles and their list, starts the resource system,
// then points the store and the tables at test data. The tests call Init first and pump the loads
// with RunUntilLoadsDone before they look at pools or tips. Pools and tips are reached through
// shared instances, while the managers under test are locals. The two pool tests also look between
// these steps, where the pool must not exist yet.
constexpr const char* kTipTemplate = R"({
  "name": "uiTipView",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "CanvasGroup"}],
  "children": [{"name": "Bg", "rect": {"sizeDelta": [560, 96]},
    "components": [{"type": "Image"}],
    "children": [{"name": "Text", "components": [{"type": "Text"}]}]}]})";

class StartUpLoadsTest : public testing_support::ResourcesFixture {
protected:
    void SetUp() override {
        // The tip template names its components as text (CanvasGroup, Image, Text), so the types
        // are registered before the template is loaded.
        RegisterUiComponents(engine::ComponentRegistry::Global());
        const std::vector<testing_support::FixtureAsset> assets = {
            {std::string(RoleMgr::kCellPrefabPath), "template", R"({"name": "Cell"})"},
            {std::string(ShopMgr::kRoleItemPath), "template", R"({"name": "RoleItem"})"},
            {TipsMgr::kTipPrefabPath, "template", kTipTemplate},
        };
        WriteBundles(assets);
        std::string list;
        // The list holds one bundle name per line and is written before StartUp, so bundles and
        // list are both in place when the resource system starts.
        for (const auto& asset : assets) {
            list += PathUtility::GetAbName(asset.path) + "\n";
        }
        WriteBundleList(list);
        StartUp();

        engine::Store::OpenCurrent(dir_.File("store"));
        tables_ = DefaultTables();
        // Tables loaded by an earlier test are dropped, so that the next load asks the source set
        // below.
        TableDatabase::UnLoadAll();
        TableDatabase::SetTextSource([this](const std::string& path) -> std::optional<std::string> {
            // Strips the 7 characters of "tables/" and the 4 of ".tab": "tables/RoleConfig.tab"
            // has 21 characters, so substr(7, 10) leaves "RoleConfig". The path must have this
            // shape.
            const std::string name = path.substr(7, path.size() - 7 - 4);  // tables/<Name>.tab
            auto found = tables_.find(name);
            // A table without an entry reads as empty text, not as nullopt.
            return found == tables_.end() ? std::string() : found->second;
        });
    }
    void TearDown() override {
        // The source captures this fixture, so it is removed before the fixture is destroyed.
        TableDatabase::SetTextSource(nullptr);
        TableDatabase::UnLoadAll();
        engine::Store::CloseCurrent();
    }

    std::map<std::string, std::string> tables_;
};

TEST_F(StartUpLoadsTest, TheBrickTemplateFillsItsPoolThenBringsStepControlToThePlayer) {
    // The test keeps ownership of the model and passes a raw pointer. Model and attachedTo are
    // declared before roles, so they outlive it.
    std::unique_ptr<engine::Node> model = engine::Node::CreateDetached("RoleModel");
    engine::Node* player = engine::Node::Create("Player");
    std::vector<engine::Node*> attachedTo;
    RoleMgr roles;
    roles.Init(RoleMgrScene{
        .RolePreFab = model.get(),
        .Player = player,
        .PlayerShow = {},
        .AttachStepControl = [&](engine::Node& node) { attachedTo.push_back(&node); },
        .BoxRewardMgr = {},
    });
    EXPECT_TRUE(attachedTo.empty()) << "only once the brick template has arrived";
    EXPECT_EQ(PoolMgr::Instance()->GetPool(PoolType::Cell), nullptr);

    RunUntilLoadsDone();
    EXPECT_EQ(PoolMgr::Instance()->QueuedCount(PoolType::Cell), RoleMgr::kCellPoolSize);
    // Comparing the whole vector checks both that the callback ran exactly once and that it
    // received the player.
    EXPECT_EQ(attachedTo, std::vector<engine::Node*>{player});
    EXPECT_EQ(PoolMgr::Instance()->QueuedCount(PoolType::Player_1), RoleMgr::kRoleModelPoolSize);
}

TEST_F(StartUpLoadsTest, TheShopItemTemplateFillsTheRolePool) {
    ShopMgr shop;
    // The getter yields null, so Init and the template's arrival have to work without a role
    // manager.
    shop.Init([] { return static_cast<RoleMgr*>(nullptr); });
    EXPECT_EQ(PoolMgr::Instance()->GetPool(PoolType::Role), nullptr);
    RunUntilLoadsDone();
    EXPECT_EQ(PoolMgr::Instance()->QueuedCount(PoolType::Role), ShopMgr::kRoleItemPoolSize);
}

TEST_F(StartUpLoadsTest, ARefusedPaymentTellsThePlayerWhichCurrencyIsShort) {
    UIMgrBind* bind = UIMgrBind::CreateUiRoot();
    UIMgr::Init(bind);
    TipsMgr::Instance()->Init();
    // The tip template has to be there before the payments: the tips are inspected right after
    // them, with no further loading in between.
    RunUntilLoadsDone();

    // Both balances lie one below the price asked later (29 against 30, 9 against 10). They are
    // stored before Init, which reads them.
    engine::Store::Current().SetInt("CoinKey", 29);
    engine::Store::Current().SetInt("GoldKey", 9);
    UserMgr user;
    user.Init();
    EXPECT_FALSE(user.OnTryCostCurrency(30, RewardType::coin));
    EXPECT_FALSE(user.OnTryCostCurrency(10, RewardType::gold));
    EXPECT_FALSE(user.OnTryCostCurrency(1, RewardType::Ad));    // no tip for advertisements
    // This also shows that the refused payment of 30 took nothing, since the full 29 coins are
    // still there to pay with.
    EXPECT_TRUE(user.OnTryCostCurrency(29, RewardType::coin));  // no tip for a paid price

    std::vector<std::string> shown;
    engine::Node* tips = bind->Tips.Get();
    for (int i = 0; i < tips->ChildCount(); ++i) {
        // The Text component sits two levels below the tip's root, under Bg, hence the search
        // through the children.
        shown.push_back(tips->GetChild(i)->GetComponentInChildren<engine::Text>()->GetText());
    }
    // One tip for each refused currency, in the order of the refusals: not enough coins, then not
    // enough ingots.
    EXPECT_EQ(shown, (std::vector<std::string>{"金币不足", "元宝不足"}));
}

}  // namespace
}  // namespace collection_test
