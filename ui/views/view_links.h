// The screens the menu and the result screen open but that live in other view modules: the
// settings dialog, the role shop and the reward box dialog, each through its own static Show.
//
// The shop and the box dialog take a callback their screen runs when it reports back (after a
// purchase; after the box is opened).
//
// LinkScreens fills in what the game tells its screens (ScreenLinks): the loading screen first,
// the in-run screen's score and coins, the revive dialog after a fall, the tutorial's view. The
// app calls it once per service home, before the scene loads.
//
// Limits: main thread only.
#pragma once

#include <functional>

namespace views {

void LinkScreens();

// uiSetview.Show()
void OpenSettings();
// uiShopView.Show(buyBackcall)
void OpenShop(std::function<void()> buyBackcall);
// uiBoxRewarView.Show(backCall)
void OpenBoxReward(std::function<void()> backCall);

}  // namespace views
