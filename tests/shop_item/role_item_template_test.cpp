// The shop's role item as the build packs it, "ui/Prefabs/role/Role.prefab": the game's
// start-up loads it without an error and fills the Role pool with it; its bind names every
// control of the item, layered as the shop relies on, and a copy's bind points at the copy's
// own controls; drawn, the mask darkens an item whose role is not owned.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/component_registry.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "engine/ui.h"
#include "game/collection/shop_mgr.h"
#include "ui/views/all_components.h"
#include "game/run_fixture.h"
#include "pools/pool_mgr.h"
#include "resources/asset.h"
#include "resources/asset_bundle_mgr.h"
#include "resources/bundle_resolver.h"
#include "resources/path_utility.h"
#include "resources/resources_database.h"
#include "support/temp_dir.h"
#include "ui/views/ui_role_item_bind.h"

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() {
    return fs::canonical("/proc/self/exe").parent_path().parent_path();
}

bool IsInside(const engine::Node* node, const engine::Node& root) {
    for (; node; node = node->Parent()) {
        if (node == &root) {
            return true;
        }
    }
    return false;
}

// The nodes the bind names, field by field (null where a field is unset).
std::vector<std::pair<std::string, const engine::Node*>> BoundNodes(const uiRoleItemBind& bind) {
    auto node = [](const auto& ref) -> const engine::Node* {
        return ref ? &ref->GetNode() : nullptr;
    };
    return {
        {"RoleImage", node(bind.RoleImage)},         {"Mask", bind.Mask.Get()},
        {"RoleName", node(bind.RoleName)},           {"Btn", node(bind.Btn)},
        {"CurrencyImage", node(bind.CurrencyImage)}, {"CurrencyCount", node(bind.CurrencyCount)},
        {"RoleRawImage", node(bind.RoleRawImage)},   {"TickPos", bind.TickPos.Get()}};
}

// The packed bundles of this build, opened as the game opens them.
class PackedItemTest : public ::testing::Test {
protected:
    explicit PackedItemTest(bool draws = false) {
        if (draws) {
            driver_ = std::make_unique<engine::HeadlessDriver>(engine_);
        }
        PathUtility::Configure((BuildDir() / PathUtility::PackageFileName).string(),
                               (BuildDir() / PathUtility::BundleFolderName).string(),
                               dir_.File("data"));
        ResourcesDatabase::ResetQueues();
        AssetBundleMgr::Reset();
        RegisterAllComponents(engine::ComponentRegistry::Global());
        AssetBundleMgr::Initialize();
        ResourcesDatabase::InitInstance();
    }
    ~PackedItemTest() override {
        ResourcesDatabase::ResetQueues();
        AssetBundleMgr::Reset();
        PathUtility::Configure("", "", "");
        driver_.reset();
    }

    // The item's template as the shop manager gets it, through the resource database (the
    // loaded template stays cached for the test's life), or null.
    const engine::Node* LoadRoleItem() {
        auto item = std::make_shared<engine::Ref<engine::Node>>();
        ResourcesDatabase::Load(std::string(ShopMgr::kRoleItemPath),
                                [item](const Asset& asset) { *item = asset.AsNode(); });
        for (int i = 0; i < 60 && !*item; ++i) {
            engine_.RunFrame(1.0f / 60.0f);
        }
        return item->Get();
    }

    testing_support::TempDir dir_{"brickhop-shop-item"};
    engine::Engine engine_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
};

TEST_F(PackedItemTest, TheBindNamesEveryControlLayeredAsTheShopShowsThem) {
    const engine::Node* item = LoadRoleItem();
    ASSERT_NE(item, nullptr);
    const auto* bind = item->GetComponent<uiRoleItemBind>();
    ASSERT_NE(bind, nullptr);
    for (const auto& [field, node] : BoundNodes(*bind)) {
        EXPECT_NE(node, nullptr) << field;
    }
    ASSERT_TRUE(bind->RoleImage && bind->RoleRawImage && bind->Mask && bind->RoleName &&
                bind->CurrencyImage && bind->CurrencyCount && bind->TickPos && bind->Btn);

    // A tap anywhere on the item is the item's button.
    EXPECT_EQ(&bind->Btn->GetNode(), item);
    // The preview hides by opacity until the item is the current role's.
    EXPECT_EQ(bind->RoleRawImage->GetColor().a, 0.0f);
    // Later siblings draw on top: the preview over the still picture, the mask over both, the
    // name and the price over the mask, where they stay readable.
    const int picture = bind->RoleImage->GetNode().GetSiblingIndex();
    const int preview = bind->RoleRawImage->GetNode().GetSiblingIndex();
    const int mask = bind->Mask->GetSiblingIndex();
    EXPECT_LT(picture, preview);
    EXPECT_LT(preview, mask);
    EXPECT_LT(mask, bind->RoleName->GetNode().GetSiblingIndex());
    EXPECT_LT(mask, bind->CurrencyImage->GetNode().GetSiblingIndex());
    // For an owned role the shop hides only the currency icon: the price must go with it.
    EXPECT_EQ(bind->CurrencyCount->GetNode().Parent(), &bind->CurrencyImage->GetNode());
    // The tick sits on this item, not on a neighbour in the grid.
    auto* itemRect = item->GetComponent<engine::RectTransform>();
    auto* tickRect = bind->TickPos->GetComponent<engine::RectTransform>();
    ASSERT_NE(itemRect, nullptr);
    ASSERT_NE(tickRect, nullptr);
    EXPECT_LE(std::abs(tickRect->AnchoredPosition().x), itemRect->SizeDelta().x / 2);
    EXPECT_LE(std::abs(tickRect->AnchoredPosition().y), itemRect->SizeDelta().y / 2);
}

TEST_F(PackedItemTest, ACopysBindPointsAtTheCopysOwnControls) {
    const engine::Node* item = LoadRoleItem();
    ASSERT_NE(item, nullptr);
    std::unique_ptr<engine::Node> copy = item->CloneDetached();
    const auto* bind = copy->GetComponent<uiRoleItemBind>();
    ASSERT_NE(bind, nullptr);
    for (const auto& [field, node] : BoundNodes(*bind)) {
        EXPECT_TRUE(IsInside(node, *copy)) << field << " still points into the template";
    }
}

class RoleItemDrawingTest : public PackedItemTest {
protected:
    RoleItemDrawingTest() : PackedItemTest(true) {}

    // A copy of the item on the canvas at `position` (design pixels from the centre) showing
    // role picture `role`, either owned (its name) or not (the mask, a currency icon, a price).
    uiRoleItemBind* Place(engine::Node& canvas, const engine::Node& item, engine::Vec2 position,
                          const std::string& role, const std::string& name,
                          const std::string& currency, const std::string& price) {
        engine::Node* copy = item.Clone(&canvas);
        copy->GetComponent<engine::RectTransform>()->SetAnchoredPosition(position);
        auto* bind = copy->GetComponent<uiRoleItemBind>();
        bind->RoleImage->SetSprite(resolver_.ResolveSprite("ui/atlas/role/" + role + ".png"));
        const bool owned = currency.empty();
        bind->Mask->SetActive(!owned);
        bind->RoleName->GetNode().SetActive(owned);
        bind->RoleName->SetText(name);
        bind->CurrencyImage->GetNode().SetActive(!owned);
        if (!owned) {
            bind->CurrencyImage->SetSprite(
                resolver_.ResolveSprite("ui/atlas/icon/" + currency + ".png"));
            bind->CurrencyCount->SetText(price);
        }
        return bind;
    }

    // Sum of the three channels of the design pixel (x, y), both from the screen's centre, y up.
    static int Brightness(const engine::Image& screen, engine::Vec2 design) {
        const int x = engine::kDesignWidth / 2 + static_cast<int>(design.x);
        const int y = engine::kDesignHeight / 2 - static_cast<int>(design.y);
        const std::uint32_t rgba = screen.At(x, y);
        return static_cast<int>((rgba >> 24) & 0xFF) + static_cast<int>((rgba >> 16) & 0xFF) +
               static_cast<int>((rgba >> 8) & 0xFF);
    }

    BundleResolver resolver_;
};

TEST_F(RoleItemDrawingTest, TheMaskDarkensARoleNotOwned) {
    ASSERT_TRUE(driver_->Ok());
    const engine::Node* item = LoadRoleItem();
    ASSERT_NE(item, nullptr);
    engine::Node* canvas = engine::Node::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    // A sky behind, as the shop sits over the game.
    engine::Node* sky = engine::Node::Create("Sky", canvas);
    auto* skyRect = sky->AddComponent<engine::RectTransform>();
    skyRect->SetAnchors({0, 0}, {1, 1});
    skyRect->SetSizeDelta({0, 0});
    sky->AddComponent<engine::UiImage>()->SetColor(engine::Color::FromHex(0x7EC8F0));

    constexpr engine::Vec2 kOwned{-115, 150};
    constexpr engine::Vec2 kCoins{115, 150};
    Place(*canvas, *item, kOwned, "role01", "小跳", "", "");
    Place(*canvas, *item, kCoins, "role02", "胖橘", "coin2", "200");
    Place(*canvas, *item, {-115, -150}, "role03", "雪球", "video", "0/3");
    Place(*canvas, *item, {115, -150}, "role05", "樱桃", "coin1", "10");
    driver_->Step();
    const engine::Image screen = driver_->GetRender().ReadScreen();
    const fs::path folder = BuildDir() / "tests" / "shop_item";
    fs::create_directories(folder);
    EXPECT_TRUE(screen.SavePng((folder / "role_items.png").string()));

    // The panel's cream, beside the picture, with and without the mask over it.
    constexpr engine::Vec2 kPanelBeside{-88, 0};
    const int open = Brightness(screen, {kOwned.x + kPanelBeside.x, kOwned.y + kPanelBeside.y});
    const int masked = Brightness(screen, {kCoins.x + kPanelBeside.x, kCoins.y + kPanelBeside.y});
    EXPECT_GT(open, 3 * 220) << "the owned item's panel should show cream";
    EXPECT_LT(masked, open - 200) << "the mask should darken the item of a role not owned";
}

class RoleItemStartUpTest : public run_testing::RunFixture {};

TEST_F(RoleItemStartUpTest, StartUpLoadsTheItemWithoutErrorsAndFillsTheRolePool) {
    engine::LogCapture log;
    ASSERT_NE(LoadMainScene(), nullptr);
    StartUp();
    std::string errors;
    for (const engine::LogEntry& entry : log.Entries()) {
        if (entry.level == engine::LogLevel::Error &&
            (entry.message.find("Role.prefab") != std::string::npos ||
             entry.message.find(PathUtility::GetAbName(ShopMgr::kRoleItemPath)) !=
                 std::string::npos)) {
            errors += entry.message + "\n";
        }
    }
    EXPECT_EQ(errors, "");
    EXPECT_EQ(PoolMgr::Instance()->QueuedCount(PoolType::Role), ShopMgr::kRoleItemPoolSize);
}

}  // namespace
