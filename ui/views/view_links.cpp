/*
 * Connects game events to the views' static entry points. The handlers capture nothing and look
 * the in-run view up when an event arrives, so they stay valid while screens come and go.
 */
#include "ui/views/view_links.h"

#include <utility>

#include "game/screen_links.h"
#include "ui/views/ui_box_rewar_view.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_novice_guide_view.h"
#include "ui/views/ui_pause_view.h"
#include "ui/views/ui_resurgence_view.h"
#include "ui/views/ui_set_view.h"
#include "ui/views/ui_shop_view.h"

namespace views {

void LinkScreens() {
    ScreenLinks& links = ScreenLinks::Current();
    links.ShowFirstScreen = [] { uiLoadView::Show(); };
    links.ScoreChanged = [](int grade) {
        // With no in-run view the event is dropped; nothing is queued for a later one.
        if (uiGameView* view = uiGameView::instance()) {
            view->UpdateNum(grade);
            view->PopScore();
        }
    };
    links.CoinsChanged = [] {
        if (uiGameView* view = uiGameView::instance()) {
            view->UpdateCoin();
            view->FlyCoin();
        }
    };
    links.RunFailed = [] { uiResurgenceView::Show(); };
    links.ShowGuide = [] { uiNoviceGuideView::Show(); };
    links.RunPaused = [] { uiPauseView::Show(); };
}

void OpenSettings() {
    uiSetview::Show();
}

void OpenShop(std::function<void()> buyBackcall) {
    // The callback is taken by value and moved on, so whatever it captured is handed over without
    // another copy.
    uiShopView::Show(std::move(buyBackcall));
}

void OpenBoxReward(std::function<void()> backCall) {
    uiBoxRewarView::Show(std::move(backCall));
}

}  // namespace views
