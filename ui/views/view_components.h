// Registration of the game's views: each view's bind component with the component registry
// (so templates set their fields, the packer checks them and the input script can tap
// VIEW.FIELD), and each view class with the UI manager's view registry (so UIMgr can attach it
// to its loaded template): uiLoadView, uiMainView, uiGameView, uiNoviceGuideView,
// uiResurgenceView, uiResultView.
#pragma once

#include "engine/component_registry.h"

void RegisterViewComponents(engine::ComponentRegistry& registry);
