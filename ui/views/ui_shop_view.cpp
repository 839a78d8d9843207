/*
 * Fills the role shop and keeps its cards, counters, tick and filter in step. Each show runs Init,
 * which takes cards from the pool the first time and afterwards only sets the same ones up again.
 * Cards report back through two callbacks: SelectRole after a tap on an owned role, SetTickPos
 * after a purchase. The grid pairs role and card by index, so the order of Content's children must
 * match the catalogue. Whatever changes which cards are active has to be followed by LayOutGrid,
 * which places active cards only.
 */
#include "ui/views/ui_shop_view.h"

#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "engine/ui_rect.h"
#include "game/collection/audios_mgr.h"
#include "game/collection/role_mgr.h"
#include "game/collection/set_mgr.h"
#include "game/collection/shop_mgr.h"
#include "game/game_controller.h"
#include "pools/pool_mgr.h"
#include "ui/ui_mgr.h"
#include "ui/ui_utility.h"
#include "ui/views/view_helpers.h"

namespace {

constexpr const char* kOwnedSprite = "Owned";
constexpr const char* kNotOwnedSprite = "NoOwned";

}  // namespace

void uiShopView::Show(std::function<void()> buyBackcall) {
    UIMgr::Show<uiShopView>([buyBackcall = std::move(buyBackcall)](uiShopView* view) {
        if (view) {
            // Each show replaces the callback, so a purchase notifies the latest opener and not an
            // earlier one.
            view->_buyBackcall = buyBackcall;
        }
    });
}

void uiShopView::OnLoadFinish() {
    UIInstance::OnLoadFinish();
    _bind = views::FetchBind<uiShopViewBind>(GetNode(), kEntry.className);
    if (!_bind) {
        return;
    }
    views::OnClick(_bind->CloseBtn, this, &uiShopView::OnCloseBtn, "CloseBtn");
    views::OnClick(_bind->OwnBtn, this, &uiShopView::OnOwnBtn, "OwnBtn");
}

void uiShopView::OnShow() {
    UIInstance::OnShow();
    if (GameController* game = views::Game(kEntry.className); game && game->SetMgr) {
        game->SetMgr->SetBGMusic(kShopMusicVolume);
    }
    Init();
}

void uiShopView::OnClose() {
    UIInstance::OnClose();
    if (GameController* game = views::Game(kEntry.className); game && game->SetMgr) {
        // Undoes the lower volume set in OnShow, so the two calls have to stay paired.
        game->SetMgr->SetBGMusic(1.0f);
    }
    AudiosMgr::Instance()->PlayBtnSound("close");
}

void uiShopView::Init() {
    GameController* game = views::Game(kEntry.className);
    engine::Node* content = _bind ? _bind->Content.Get() : nullptr;
    if (!game || !game->ShopMgr || !game->RoleMgr || !content) {
        return;
    }
    // The filter is read before the cards are set up, because each card's Init uses it to decide
    // whether the card is active. With nothing stored, all roles show.
    _isOwn = engine::Store::Current().GetBool(_ownKey, false);
    if (engine::Scrollbar* scrollbar = _bind->Scrollbar.Get()) {
        scrollbar->SetSize(0);
    }
    engine::Ref<uiShopView> self(this);
    // The cards keep these callbacks between shows, so they hold a handle to the shop and do
    // nothing once it is gone.
    auto select = [self](int id) {
        if (uiShopView* view = self.Get()) {
            view->SelectRole(id);
        }
    };
    auto moveTick = [self](engine::Node& pos, int id) {
        if (uiShopView* view = self.Get()) {
            view->SetTickPos(pos, id);
        }
    };
    const auto roles = game->ShopMgr->GetRoleCogfigs();
    for (std::size_t i = 0; i < roles.size(); ++i) {
        // An empty catalogue entry gets id 0 and still takes a place, which keeps the later roles
        // lined up with their child index.
        const int id = roles[i] ? roles[i]->Id : 0;
        if (!isInit) {
            try {
                engine::Node* card = PoolMgr::Instance()->GetPoolObj(PoolType::Role, true);
                card->SetName("RoleItem" + std::to_string(id));
                card->SetParent(content, false);
                card->SetLocalScale(engine::Vec3::One());
                uiRoleItem* item = card->GetComponent<uiRoleItem>();
                // A pooled card may already carry a uiRoleItem from earlier use; a second one is
                // not added.
                _uiRoleItems[id] = item ? item : card->AddComponent<uiRoleItem>();
            } catch (const PoolError& error) {
                engine::log::Error(error.what());
                // Cards made before the failure stay in the grid and are already set up: if the
                // third one fails, the first two remain.
                break;
            }
        }
        // On later shows no cards are made, so the loop ends here if there are fewer cards than
        // roles.
        if (static_cast<int>(i) >= content->ChildCount()) {
            break;
        }
        if (auto* item = content->GetChild(static_cast<int>(i))->GetComponent<uiRoleItem>()) {
            item->Init(id, _bind->Tick.Get(), select, _isOwn, moveTick);
        }
    }
    RefreshCounts();
    isInit = true;
    SetOwnBtnImage();
    // Comes last because the card setup above decides which cards are active and so take a place.
    LayOutGrid();
}

void uiShopView::RefreshCounts() {
    GameController* game = GameController::Instance();
    if (!_bind || !game || !game->RoleMgr || !game->ShopMgr) {
        return;
    }
    views::SetText(_bind->OwnRoleCount, std::to_string(game->RoleMgr->OwnRoleCount()));
    views::SetText(_bind->AllRoleCount, std::to_string(game->ShopMgr->AllRoleCount()));
}

// Called from a card's BuyBackCall. The tick goes to the bought card, which gets the live preview,
// while every other card returns to its picture and its name or price. The opener is told last,
// after the counters have been refreshed.
void uiShopView::SetTickPos(engine::Node& pos, int id) {
    if (engine::Node* tick = _bind ? _bind->Tick.Get() : nullptr) {
        UIUtility::Setactive(tick, true);
        tick->SetParent(&pos, true);
        tick->SetLocalScale(engine::Vec3::One());
        tick->SetPosition(pos.Position());
    }
    // Goes through the map, not the grid's children, so cards hidden by the filter are brought up
    // to date as well.
    for (const auto& [itemId, handle] : _uiRoleItems) {
        if (uiRoleItem* item = handle.Get()) {
            if (itemId == id) {
                item->ShowRawImage();
            } else {
                item->ClsoeRawImage();
            }
        }
    }
    RefreshCounts();
    if (_buyBackcall) {
        _buyBackcall();
    }
}

void uiShopView::SelectRole(int id) {
    engine::Node* content = _bind ? _bind->Content.Get() : nullptr;
    if (!content) {
        return;
    }
    for (int i = 0; i < content->ChildCount(); ++i) {
        uiRoleItem* item = content->GetChild(i)->GetComponent<uiRoleItem>();
        // Cards of roles not owned keep their mask and price whichever role is selected, so only
        // owned ones are redrawn.
        if (!item || !IsShow(*item)) {
            continue;
        }
        if (item->Id == id) {
            item->SelectedRole();
        } else {
            item->ClsoeRawImage();
        }
    }
}

void uiShopView::OnOwnBtn() {
    _isOwn = !_isOwn;
    // Stored at once because Init reads the filter back from the store at every show; otherwise
    // the next show would undo the tap.
    engine::Store::Current().SetBool(_ownKey, _isOwn);
    SetOwnBtnImage();
    SetUIRoleItems(_isOwn);
}

void uiShopView::SetUIRoleItems(bool value) {
    engine::Node* content = _bind ? _bind->Content.Get() : nullptr;
    if (!content) {
        return;
    }
    for (int i = 0; i < content->ChildCount(); ++i) {
        engine::Node* card = content->GetChild(i);
        const uiRoleItem* item = card->GetComponent<uiRoleItem>();
        // With the filter off every child shows. With it on, a child needs a uiRoleItem whose role
        // is owned, so one without the component is hidden.
        card->SetActive(!value || (item && IsShow(*item)));
    }
    LayOutGrid();
}

void uiShopView::SetOwnBtnImage() {
    engine::Button* button = _bind ? _bind->OwnBtn.Get() : nullptr;
    if (!button) {
        return;
    }
    UIUtility::SetSprite(button->GetNode().GetComponent<engine::UiImage>(), EImagePath::icon,
                         _isOwn ? kOwnedSprite : kNotOwnedSprite, false);
}

// Tells whether the role is owned, whatever the filter is set to; callers combine it with the
// filter themselves. Without a game or role manager the answer is no.
bool uiShopView::IsShow(const uiRoleItem& uiRoleItem) const {
    GameController* game = GameController::Instance();
    return game && game->RoleMgr && game->RoleMgr->IsOwnRole(uiRoleItem.Id);
}

uiRoleItem* uiShopView::Item(int id) const {
    // Looks the id up with find, since indexing the map would add an empty entry for an unknown
    // id. A known id also gives null if its card is gone.
    auto it = _uiRoleItems.find(id);
    return it == _uiRoleItems.end() ? nullptr : it->second.Get();
}

void uiShopView::ShowAni() {
    views::Stop(_scale);
    engine::Node* bg = _bind ? _bind->Bg.Get() : nullptr;
    if (!bg) {
        return;
    }
    engine::Ref<uiShopView> self(this);
    _scale = &engine::tween::Play(engine::tween::Scale(*bg, engine::Vec3::One(), kScaleTime))
                  .OnComplete([self] {
                      if (uiShopView* view = self.Get()) {
                          view->Init();
                      }
                  });
}

void uiShopView::CloseAni() {
    views::Stop(_scale);
    engine::Node* bg = _bind ? _bind->Bg.Get() : nullptr;
    if (!bg) {
        return;
    }
    engine::Ref<uiShopView> self(this);
    _scale =
        &engine::tween::Play(engine::tween::Scale(*bg, {0, 0, 0}, kScaleTime)).OnComplete([self] {
            if (uiShopView* view = self.Get()) {
                view->OnClose();
            }
        });
}

void uiShopView::LayOutGrid() {
    engine::Node* content = _bind ? _bind->Content.Get() : nullptr;
    auto* contentRect = content ? content->GetComponent<engine::RectTransform>() : nullptr;
    if (!contentRect) {
        return;
    }
    int shown = 0;
    // Centres the columns around x = 0: with 3 columns of 216 the first is at -216, the others at
    // 0 and 216.
    const float left = -kCellWidth * (kColumns - 1) * 0.5f;
    for (int i = 0; i < content->ChildCount(); ++i) {
        engine::Node* card = content->GetChild(i);
        auto* rect = card->GetComponent<engine::RectTransform>();
        // Hidden cards do not advance the count, so the cards after them close the gap.
        if (!rect || !card->ActiveSelf()) {
            continue;
        }
        // The fifth card shown has shown = 4, giving column 1 and row 1, so it goes to x = 0 and y
        // = -24 - 266 = -290.
        const int column = shown % kColumns;
        const int row = shown / kColumns;
        // Cards hang from the grid's top edge, centred in their columns.
        rect->SetAnchors({0.5f, 1}, {0.5f, 1});
        rect->SetPivot({0.5f, 1});
        rect->SetAnchoredPosition({left + column * kCellWidth, -kGridPadding - row * kCellHeight});
        ++shown;
    }
    // Rounds up so that a part-filled row counts: 7 cards give (7 + 2) / 3 = 3 rows and a height
    // of 48 + 798 = 846. With no cards only the padding of 48 is left.
    const int rows = (shown + kColumns - 1) / kColumns;
    const engine::Vec2 size = contentRect->SizeDelta();
    contentRect->SetSizeDelta({size.x, kGridPadding * 2 + rows * kCellHeight});
}
