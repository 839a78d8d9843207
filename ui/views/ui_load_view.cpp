/*
 * Fetches the bind once the template has loaded and hooks the start button to a handler that shows
 * the main menu before closing this view.
 */
#include "ui/views/ui_load_view.h"

#include "ui/ui_mgr.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/view_helpers.h"

void uiLoadView::Show() {
    UIMgr::Show<uiLoadView>();
}

void uiLoadView::OnLoadFinish() {
    UIInstance::OnLoadFinish();
    _bind = views::FetchBind<uiLoadViewBind>(GetNode(), kEntry.className);
    if (!_bind) {
        return;
    }
    views::OnClick(_bind->StartBtn, this, &uiLoadView::OnStartBtn, "StartBtn");
}

void uiLoadView::OnStartBtn() {
    uiMainView::Show();
    OnClose();
}
