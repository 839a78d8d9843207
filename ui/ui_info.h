// UIInfo: the registration record of one view class, made by UIMgr::RegisterUI (from the
// class's ViewEntry, ui/ui_view_registry.h) and handed to the view on every show.
#pragma once

#include <string>

#include "ui/ui_layer.h"

struct UIInfo {
    // The view class's full name (the game's classes have no namespace: "uiShopView").
    std::string Type;
    // Resource path of the view's template, already formatted ("ui/prefabs/UIshopView.prefab").
    std::string ViewPath;
    UILayer Layer = UILayer::Main;
    UILoadType LoadType = UILoadType::Single;
    // Shown only while no other exclusive view is; later ones wait hidden in a queue.
    bool Exclusion = false;
    // Plays the zoom-in animation each time the view is made visible.
    bool ShowZoom = false;
    // Counted in UIMgr's instance count while visible.
    bool NeedNoTouch = false;
};
