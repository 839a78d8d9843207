// Registration of the game's views, the one list of them (view_components.cpp): each view
// class with the UI manager's view registry by its entry (so UIMgr registers its template and
// layer and can attach the class to its loaded template), and its bind component with the
// component registry (so templates set its fields, the packer checks them, a copy remaps them
// and the input script can tap VIEW.FIELD). Beside them, the screens still to come, known by
// name and template only.
#pragma once

#include "engine/component_registry.h"

void RegisterViewComponents(engine::ComponentRegistry& registry);
