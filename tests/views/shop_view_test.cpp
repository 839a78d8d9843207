// The role shop and the buy dialog through the real controls: every role on a card with its
// price or name, the current role's live preview and tick, choosing an owned role, buying with
// coins or gold (exactly enough, one short, two quick presses), advertisement roles, the
// owned-only filter, a catalogue larger than the screen and the music while the shop is open.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "data/table_database.h"
#include "engine/audio.h"
#include "engine/skeleton.h"
#include "engine/store.h"
#include "game/collection/audios_mgr.h"
#include "game/collection/box_reward_mgr.h"
#include "game/collection/role_mgr.h"
#include "game/user_mgr.h"
#include "resources/resources_database.h"
#include "ui/tips_mgr.h"
#include "ui/ui_utility.h"
#include "ui/views/ui_buy_view.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/ui_shop_view.h"
#include "views_fixture.h"

namespace {

// Roles of the shipped table the cases use: 2 costs 200 coins, 3 takes 3 advertisements, 5
// costs 10 gold.
constexpr int kCoinRole = 2;
constexpr int kCoinPrice = 200;
constexpr int kAdRole = 3;
constexpr int kGoldRole = 5;
constexpr int kGoldPrice = 10;
// Role ids run from 1 to this without gaps, so the loops below use it as the last id as well as
// the card count.
constexpr int kRoleCount = 8;

// Shared steps for the cases. OpenShop comes first in each of them: it fills the store, boots the
// game and sets menu_ and controller_, which the other helpers and checks read.
class ShopViewTest : public views_testing::ViewsFixture {
protected:
    // The shop opened from the main menu with these balances in the store.
    uiShopView* OpenShop(int coins = 0, int gold = 0) {
        // The balances go into the store before the boot, so the game starts up with them; the
        // cases then read them back through UserMgr.
        engine::Store::Current().SetInt(UserMgr::CoinKey, coins);
        engine::Store::Current().SetInt(UserMgr::GoldKey, gold);
        menu_ = BootToMenu<uiMainView, uiLoadView>();
        if (!menu_) {
            return nullptr;
        }
        // Tap's assertions return only from Tap itself, so a failed press does not stop this
        // helper. It shows as a wait that runs out its frames, and the caller's null check ends
        // the case when no shop was loaded.
        Tap(menu_->Bind()->MyRoleBtn);
        uiShopView* shop = WaitForView<uiShopView>();
        Frames(2);
        return shop;
    }

    // Taps a card and, for a role on sale, waits for the buy dialog.
    uiBuyView* OpenBuy(uiShopView& shop, int id) {
        // The role must be on sale for coins or gold: a tap on an owned or advertisement role
        // opens no dialog, and the wait below would run its full 300 frames.
        TapCard(shop, id);
        uiBuyView* buy = WaitForView<uiBuyView>();
        Frames(40);  // the panel has zoomed in
        return buy;
    }

    // Returns nothing because ASSERT_NE needs a void function; a missing card ends this helper,
    // while the calling test goes on.
    void TapCard(uiShopView& shop, int id) {
        uiRoleItem* card = shop.Item(id);
        ASSERT_NE(card, nullptr) << "no card for role " << id;
        Tap(card->Bind()->Btn);
    }

    // Both alphas are compared exactly: a card counts only when the live picture is fully opaque
    // and the still one fully transparent, so a half-faded card does not.
    static bool ShowsPreview(const uiRoleItem& card) {
        return card.Bind()->RoleRawImage->GetColor().a == 1 &&
               card.Bind()->RoleImage->GetColor().a == 0;
    }

    // The ids of the cards that show the live preview.
    static std::vector<int> Previewing(const uiShopView& shop) {
        std::vector<int> ids;
        // Ids are gathered in ascending order, so comparing the result with a one-element list
        // proves both that this card shows the preview and that no other shipped role does.
        for (int id = 1; id <= kRoleCount; ++id) {
            if (const uiRoleItem* card = shop.Item(id); card && ShowsPreview(*card)) {
                ids.push_back(id);
            }
        }
        return ids;
    }

    // The shop has a single tick node that moves between cards, so being switched on is not
    // enough: it must also hang under this card's TickPos. The card for the id must exist.
    static bool TickOn(const uiShopView& shop, int id) {
        const engine::Node* tick = shop.Bind()->Tick.Get();
        return tick && tick->ActiveSelf() && tick->Parent() == shop.Item(id)->Bind()->TickPos.Get();
    }

    // The tips now on screen, in child order, or an empty list when there is no base node.
    // Comparing with a one-element list also catches a tip shown twice.
    static std::vector<std::string> TipTexts() {
        std::vector<std::string> texts;
        engine::Node* tips = TipsMgr::Instance()->TipsBase();
        for (int i = 0; tips && i < tips->ChildCount(); ++i) {
            texts.push_back(tips->GetChild(i)->GetComponentInChildren<engine::Text>()->GetText());
        }
        return texts;
    }

    // The skin the in-run character wears.
    std::string PlayerSkin() {
        // The skin is read from the player's first child. A missing player, child or skeleton
        // gives an empty string, so the comparison with a name such as "s02" fails instead of the
        // test crashing.
        engine::Node* player = controller_->Player.Get();
        if (!player || player->ChildCount() == 0) {
            return {};
        }
        auto* skeleton = player->GetChild(0)->GetComponent<engine::SkeletonAnimation>();
        return skeleton ? skeleton->Skeleton().SkinName() : std::string();
    }

    // These two read the store and not the managers, so they show what would survive a restart.
    int StoredCoins() { return engine::Store::Current().GetInt(UserMgr::CoinKey); }
    std::string StoredRoles() { return engine::Store::Current().GetText(RoleMgr::_roleKeys); }

    uiMainView* menu_ = nullptr;
};

TEST_F(ShopViewTest, EveryRoleHasANamedCardWithItsPriceAndTheStartRoleShowsThePreview) {
    // Capturing starts before the boot, so errors logged while the menu and the shop load are
    // counted too.
    engine::LogCapture log;
    uiShopView* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(ViewErrors(log).empty());
    engine::Node* content = shop->Bind()->Content.Get();
    // Fatal on a wrong count, because the loop below indexes the children up to kRoleCount.
    ASSERT_EQ(content->ChildCount(), kRoleCount);
    for (int i = 0; i < kRoleCount; ++i) {
        EXPECT_EQ(content->GetChild(i)->Name(), "RoleItem" + std::to_string(i + 1));
    }
    EXPECT_EQ(shop->Bind()->OwnRoleCount->GetText(), "1");
    EXPECT_EQ(shop->Bind()->AllRoleCount->GetText(), std::to_string(kRoleCount));
    EXPECT_EQ(shop->Item(kCoinRole)->Bind()->CurrencyCount->GetText(), "200");
    EXPECT_EQ(shop->Item(kAdRole)->Bind()->CurrencyCount->GetText(), "0/3");
    EXPECT_EQ(shop->Item(kGoldRole)->Bind()->CurrencyCount->GetText(), "10");
    EXPECT_TRUE(shop->Item(kCoinRole)->Bind()->Mask->ActiveSelf()) << "not owned: dimmed";
    EXPECT_FALSE(shop->Item(1)->Bind()->Mask->ActiveSelf());
    EXPECT_EQ(Previewing(*shop), std::vector<int>{1});
    EXPECT_TRUE(TickOn(*shop, 1));
}

TEST_F(ShopViewTest, ExactlyEnoughCoinsBuyTheRoleStoredAtOnceAndEveryDisplayFollows) {
    // The balance equals the price, 200 - 200 = 0, so a check that wanted more coins than the
    // price would refuse this purchase.
    uiShopView* shop = OpenShop(kCoinPrice);
    ASSERT_NE(shop, nullptr);
    uiBuyView* buy = OpenBuy(*shop, kCoinRole);
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->Bind()->RoleName->GetText(), "胖橘");
    EXPECT_EQ(buy->Bind()->CurrencyCount->GetText(), "200");
    EXPECT_EQ(buy->Bind()->CurrencyImage->GetSprite(),
              UIUtility::SetSpriteBall(EImagePath::icon, "coin2", false));

    Tap(buy->Bind()->BuyBtn);
    // Tap ran one frame after the press, so the dialog, the stored data and the displays must all
    // have followed within that frame.
    EXPECT_FALSE(buy->IsActive());
    EXPECT_EQ(controller_->UserMgr->Coin(), 0);
    EXPECT_EQ(StoredCoins(), 0);
    EXPECT_TRUE(controller_->RoleMgr->IsOwnRole(kCoinRole));
    // The opening quote keeps "RoleId":2 from matching and the comma keeps out ids such as 20. The
    // box search below ends in a brace for the same reason, which relies on RoleId being the last
    // field of its entry.
    EXPECT_NE(StoredRoles().find("\"Id\":2,"), std::string::npos) << "stored with the payment";
    EXPECT_EQ(engine::Store::Current().GetText(BoxRewardMgr::_BoxKey).find("\"RoleId\":2}"),
              std::string::npos)
        << "its box leaves the stored offer with it";
    EXPECT_EQ(shop->Bind()->OwnRoleCount->GetText(), "2") << "without reopening";
    EXPECT_EQ(controller_->RoleMgr->CurRoleConfig()->Id, kCoinRole);
    EXPECT_EQ(Previewing(*shop), std::vector<int>{kCoinRole});
    EXPECT_TRUE(TickOn(*shop, kCoinRole));
    EXPECT_EQ(menu_->Bind()->SilverCoinCount->GetText(), "0") << "the opener's coins follow";
    EXPECT_EQ(PlayerSkin(), "s02") << "the next run's character wears it";
}

// One purchase that falls short: the role, both balances and the exact tip expected.
struct ShortCase {
    const char* name;
    int role;
    int coins;
    int gold;
    const char* tip;
};
// GoogleTest finds this by the argument's type and prints the name for the parameter, so it has to
// stay in the same namespace as the struct.
void PrintTo(const ShortCase& c, std::ostream* os) {
    *os << c.name;
}

class ShopShortTest : public ShopViewTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShopShortTest, OneShortTellsThePlayerAndChangesNothing) {
    const ShortCase& c = GetParam();
    uiShopView* shop = OpenShop(c.coins, c.gold);
    ASSERT_NE(shop, nullptr);
    uiBuyView* buy = OpenBuy(*shop, c.role);
    ASSERT_NE(buy, nullptr);
    // Taken with the dialog already open, so the later comparison covers only what the press on
    // buy does.
    const std::string rolesBefore = StoredRoles();
    Tap(buy->Bind()->BuyBtn);
    Frames(5);
    EXPECT_TRUE(buy->IsActive()) << "the dialog stays";
    EXPECT_EQ(TipTexts(), std::vector<std::string>{c.tip});
    EXPECT_FALSE(controller_->RoleMgr->IsOwnRole(c.role));
    EXPECT_EQ(StoredRoles(), rolesBefore);
    // Both balances are checked, so a refused purchase may not draw on the other currency either.
    EXPECT_EQ(controller_->UserMgr->Coin(), c.coins);
    EXPECT_EQ(controller_->UserMgr->Gold(), c.gold);
    EXPECT_EQ(shop->Bind()->OwnRoleCount->GetText(), "1");
}

// 199 coins against a price of 200 and 9 gold against 10, with none of the other currency; each
// currency has its own tip.
INSTANTIATE_TEST_SUITE_P(
    Prices, ShopShortTest,
    ::testing::Values(ShortCase{"Coins", kCoinRole, kCoinPrice - 1, 0, "金币不足"},
                      ShortCase{"Gold", kGoldRole, 0, kGoldPrice - 1, "元宝不足"}));

TEST_F(ShopViewTest, TwoQuickPressesOnBuyChargeOnce) {
    // Coins for two purchases: one charge leaves 200 and two would leave 0. With only 200, a
    // second charge could fail for lack of coins and go unnoticed.
    uiShopView* shop = OpenShop(kCoinPrice * 2);
    ASSERT_NE(shop, nullptr);
    uiBuyView* buy = OpenBuy(*shop, kCoinRole);
    ASSERT_NE(buy, nullptr);
    // The fixture's Tap runs a frame after each press, so the raycast is called directly to get
    // two presses into one frame. Only the first has to hit; the later results are ignored because
    // the dialog may be gone.
    auto* rect = buy->Bind()->BuyBtn->GetNode().GetComponent<engine::RectTransform>();
    ASSERT_TRUE(engine::ui::Tap(*rect));
    engine::ui::Tap(*rect);  // the same frame: the dialog already takes no taps
    Frames(1);
    engine::ui::Tap(*rect);
    Frames(1);
    EXPECT_EQ(controller_->UserMgr->Coin(), kCoinPrice);
    EXPECT_EQ(StoredCoins(), kCoinPrice);
}

TEST_F(ShopViewTest, AnOwnedRoleTappedBecomesCurrentWithTheOnlyPreviewAndTheTick) {
    uiShopView* shop = OpenShop(kCoinPrice);
    ASSERT_NE(shop, nullptr);
    uiBuyView* buy = OpenBuy(*shop, kCoinRole);
    ASSERT_NE(buy, nullptr);
    Tap(buy->Bind()->BuyBtn);
    // Fatal, because going back to role 1 proves a switch only if role 2 was current before.
    ASSERT_EQ(controller_->RoleMgr->CurRoleConfig()->Id, kCoinRole);

    TapCard(*shop, 1);
    EXPECT_EQ(controller_->RoleMgr->CurRoleConfig()->Id, 1);
    EXPECT_EQ(Previewing(*shop), std::vector<int>{1});
    EXPECT_TRUE(TickOn(*shop, 1));
    EXPECT_EQ(PlayerSkin(), "s01");
    EXPECT_FALSE(shop->Item(kCoinRole)->Bind()->Mask->ActiveSelf()) << "owned now";
    EXPECT_TRUE(shop->Item(kCoinRole)->Bind()->RoleName->GetNode().ActiveSelf());
    // The dialog used for the purchase is still loaded, so it is checked for being inactive rather
    // than missing.
    EXPECT_EQ(UIMgr::TryGetInstance<uiBuyView>()->IsActive(), false) << "no dialog for owned";
}

TEST_F(ShopViewTest, AnAdvertisementRoleShowsItsProgressAndTapsToNotOpenYet) {
    // Plenty of both currencies, so a lack of money cannot be why the role is refused.
    uiShopView* shop = OpenShop(10000, 10000);
    ASSERT_NE(shop, nullptr);
    TapCard(*shop, kAdRole);
    Frames(5);
    EXPECT_EQ(TipTexts(), std::vector<std::string>{"暂未开放"});
    // Nothing in this case has opened the dialog, so no instance may exist at all.
    EXPECT_EQ(UIMgr::TryGetInstance<uiBuyView>(), nullptr) << "no buy dialog";
    EXPECT_FALSE(controller_->RoleMgr->IsOwnRole(kAdRole));
}

TEST_F(ShopViewTest, AWatchInTheBuyDialogCountsOneAndTheCardShowsTheProgress) {
    uiShopView* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    // No card opens the dialog for an advertisement role; it is shown directly.
    uiBuyView::Show(kAdRole, shop->Item(kAdRole)->Bind()->TickPos.Get(),
                    [shop] { shop->Item(kAdRole)->BuyBackCall(); });
    uiBuyView* buy = WaitForView<uiBuyView>();
    ASSERT_NE(buy, nullptr);
    Frames(40);  // the panel has zoomed in
    EXPECT_EQ(buy->Bind()->CurrencyCount->GetText(), "0/3");
    Tap(buy->Bind()->BuyBtn);
    EXPECT_FALSE(buy->IsActive());
    // One of the three watches is counted, 0/3 to 1/3, so the role is still not owned.
    EXPECT_EQ(shop->Item(kAdRole)->Bind()->CurrencyCount->GetText(), "1/3");
    EXPECT_FALSE(controller_->RoleMgr->IsOwnRole(kAdRole));
}

TEST_F(ShopViewTest, TheFilterHidesRolesNotOwnedIsStoredAndReadAtTheNextOpening) {
    uiShopView* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    Tap(shop->Bind()->OwnBtn);
    // The default passed is the opposite of the expected value, here and in the later read with
    // true, so a key that was never stored fails the check.
    EXPECT_TRUE(engine::Store::Current().GetBool(uiShopView::_ownKey, false));
    auto* ownImage = shop->Bind()->OwnBtn->GetNode().GetComponent<engine::UiImage>();
    EXPECT_EQ(ownImage->GetSprite(), UIUtility::SetSpriteBall(EImagePath::icon, "Owned", false));
    for (int id = 1; id <= kRoleCount; ++id) {
        EXPECT_EQ(shop->Item(id)->GetNode().ActiveSelf(), id == 1) << "role " << id;
    }
    Tap(shop->Bind()->CloseBtn);
    Tap(menu_->Bind()->MyRoleBtn);
    // Reopening must give the same instance: the checks below go on using shop and ownImage from
    // the first opening.
    ASSERT_EQ(WaitForView<uiShopView>(), shop);
    EXPECT_TRUE(shop->IsOwnFilter()) << "read back from the store";
    EXPECT_FALSE(shop->Item(kCoinRole)->GetNode().ActiveSelf());
    Tap(shop->Bind()->OwnBtn);
    EXPECT_FALSE(engine::Store::Current().GetBool(uiShopView::_ownKey, true));
    EXPECT_TRUE(shop->Item(kCoinRole)->GetNode().ActiveSelf());
    EXPECT_EQ(ownImage->GetSprite(), UIUtility::SetSpriteBall(EImagePath::icon, "NoOwned", false));
}

TEST_F(ShopViewTest, ACatalogueLargerThanTheScreenGetsACardForEveryRoleAndScrollsToTheLast) {
    // The shipped roles and six more like role 2 (ids 9 to 14): more cards than the pool's
    // first ten and more rows than the grid shows.
    TableDatabase::SetTextSource([](const std::string& path) -> std::optional<std::string> {
        // Tables other than RoleConfig pass through unchanged. The source is installed before
        // OpenShop so that the boot already reads the longer table.
        std::string text = ResourcesDatabase::GetResourceText(path);
        if (path.find("RoleConfig") == std::string::npos) {
            return text;
        }
        // Finds the line that starts with id 2; adding 1 steps over the newline to the digit.
        const std::size_t row = text.find("\n2\t") + 1;
        // Everything after the one-digit id, up to and including the newline. With the row at 10
        // and its newline at 13, this takes 3 characters from 11. Each new id put before it makes
        // a full row, provided the shipped text ends in a newline.
        const std::string rest = text.substr(row + 1, text.find('\n', row) - row);
        for (int id = 9; id <= 14; ++id) {
            text += std::to_string(id) + rest;
        }
        return text;
    });
    uiShopView* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    engine::Node* content = shop->Bind()->Content.Get();
    ASSERT_EQ(content->ChildCount(), 14);
    EXPECT_EQ(content->GetChild(13)->Name(), "RoleItem14");
    EXPECT_EQ(shop->Bind()->AllRoleCount->GetText(), "14");

    // The content's parent carries the scrolling and is also the viewport the cards are measured
    // against.
    auto* scroll = content->Parent()->GetComponent<engine::ScrollContent>();
    ASSERT_NE(scroll, nullptr);
    const auto* viewport = content->Parent()->GetComponent<engine::RectTransform>();
    // Whether the whole card lies within the grid's height.
    auto inView = [&](int id) {
        const auto* card = shop->Item(id)->GetNode().GetComponent<engine::RectTransform>();
        engine::Vec2 cardCentre, viewCentre;
        if (!engine::ui::DesignCentreOf(*card, cardCentre) ||
            !engine::ui::DesignCentreOf(*viewport, viewCentre)) {
            return false;
        }
        // A card fits while its centre is no further from the viewport's than half the difference
        // of their heights: for a viewport of 800 and a card of 200, up to 300 either way. The
        // extra 1 allows for rounding.
        return std::abs(cardCentre.y - viewCentre.y) <=
               (viewport->Size().y - card->Size().y) / 2 + 1;
    };
    EXPECT_TRUE(inView(1));
    EXPECT_FALSE(inView(14)) << "the last row starts below the grid";
    scroll->SetVerticalNormalizedPosition(0);  // scrolled to the end
    Frames(1);
    EXPECT_TRUE(inView(14));
    EXPECT_FALSE(inView(1));
    EXPECT_NEAR(shop->Bind()->Scrollbar->Value(), 0, 0.01) << "the bar follows";
}

// The music switch and the volumes expected with the shop open and after it has closed.
struct MusicCase {
    const char* name;
    bool musicOn;
    float open;
    float closed;
};
void PrintTo(const MusicCase& c, std::ostream* os) {
    *os << c.name;
}

class ShopMusicTest : public ShopViewTest, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(ShopMusicTest, TheMusicIsLowWhileTheShopIsOpenAndClosingSaysClose) {
    const MusicCase& c = GetParam();
    // Stored before the boot, so the game starts with the switch already in this position.
    engine::Store::Current().SetBool("Music", c.musicOn);
    uiShopView* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_FLOAT_EQ(AudiosMgr::BgmSource()->Volume(), c.open);
    Tap(shop->Bind()->CloseBtn);
    // Lets outstanding loads arrive before the click source's clip is read below.
    SettleLoads();
    EXPECT_FALSE(shop->IsActive());
    EXPECT_FLOAT_EQ(AudiosMgr::BgmSource()->Volume(), c.closed);
    ASSERT_NE(AudiosMgr::ClickSource()->Clip(), nullptr);
    // The clip's name is looked up from the sound's key, so the case does not depend on which clip
    // is assigned to "close".
    EXPECT_EQ(AudiosMgr::ClickSource()->Clip()->Name(),
              AudiosMgr::Instance()->FindSoundName("close"));
}

// With music on, the shop lowers it to 0.3 and closing restores 1.0; with music off, both stay 0,
// so closing must not switch it back on.
INSTANTIATE_TEST_SUITE_P(Switch, ShopMusicTest,
                         ::testing::Values(MusicCase{"On", true, 0.3f, 1.0f},
                                           MusicCase{"Off", false, 0.0f, 0.0f}));

}  // namespace
