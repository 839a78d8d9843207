#include "ui/views/view_links.h"

#include "ui/ui_mgr.h"

namespace views {

void OpenSettings() {
    UIMgr::Show("uiSetview", nullptr);
}

void OpenShop(std::function<void()> /*buyBackcall*/) {
    UIMgr::Show("uiShopView", nullptr);
}

void OpenBoxReward(std::function<void()> /*backCall*/) {
    UIMgr::Show("uiBoxRewarView", nullptr);
}

}  // namespace views
