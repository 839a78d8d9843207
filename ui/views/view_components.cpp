#include "ui/views/view_components.h"

#include <array>

#include "ui/ui_view_registry.h"
#include "ui/views/ui_box_rewar_view.h"
#include "ui/views/ui_buy_view.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/ui_get_new_role_view.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/ui_novice_guide_view.h"
#include "ui/views/ui_pause_view.h"
#include "ui/views/ui_result_view.h"
#include "ui/views/ui_resurgence_view.h"
#include "ui/views/ui_set_view.h"
#include "ui/views/ui_shop_view.h"

namespace {

// Screens the game already opens by name whose classes are still to come: known to the UI
// manager by name and template, so opening one logs that its class is missing and leaves it
// marked as loading. A line goes when its screen lands in the list below; none is waiting
// today (a new one raises the count).
constexpr std::array<ViewEntry, 0> kScreensToCome{};

}  // namespace

void RegisterViewComponents(engine::ComponentRegistry& registry) {
    // Every screen of the game, each with the bind its template carries.
    UIViewRegistry::Add<uiLoadView, uiLoadViewBind>(registry);
    UIViewRegistry::Add<uiMainView, uiMainViewBind>(registry);
    UIViewRegistry::Add<uiGameView, uiGameViewBind>(registry);
    UIViewRegistry::Add<uiNoviceGuideView, uiNoviceGuideViewBind>(registry);
    UIViewRegistry::Add<uiResurgenceView, uiResurgenceViewBind>(registry);
    UIViewRegistry::Add<uiResultView, uiResultViewBind>(registry);
    UIViewRegistry::Add<uiShopView, uiShopViewBind>(registry);
    UIViewRegistry::Add<uiBuyView, uiBuyViewBind>(registry);
    UIViewRegistry::Add<uiGetNewRoleView, uiGetNewRoleViewBind>(registry);
    UIViewRegistry::Add<uiBoxRewarView, uiBoxRewarViewBind>(registry);
    UIViewRegistry::Add<uiSetview, uiSetViewBind>(registry);
    UIViewRegistry::Add<uiPauseView, uiPauseViewBind>(registry);

    // What Escape presses on each dialog: the button that closes it (on the revive dialog the
    // decline, on the result screen the way home, on the pause overlay the tap that goes on).
    // The tutorial's layer has none: Escape passes it by.
    UIViewRegistry::SetCloseButton<uiResurgenceView>(&uiResurgenceViewBind::NoBtn);
    UIViewRegistry::SetCloseButton<uiResultView>(&uiResultViewBind::HomeBtn);
    UIViewRegistry::SetCloseButton<uiShopView>(&uiShopViewBind::CloseBtn);
    UIViewRegistry::SetCloseButton<uiBuyView>(&uiBuyViewBind::CloseBtn);
    UIViewRegistry::SetCloseButton<uiGetNewRoleView>(&uiGetNewRoleViewBind::ConfrimBtn);
    UIViewRegistry::SetCloseButton<uiBoxRewarView>(&uiBoxRewarViewBind::CloseBtn);
    UIViewRegistry::SetCloseButton<uiSetview>(&uiSetViewBind::CloseBtn);
    UIViewRegistry::SetCloseButton<uiPauseView>(&uiPauseViewBind::ContinueBtn);

    for (const ViewEntry& screen : kScreensToCome) {
        UIViewRegistry::AddScreenToCome(screen);
    }
}
