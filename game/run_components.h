// Run components: registers the scene components of the run (the game controller, step control,
// the camera follow and the table-reload key) with a component registry, so the main scene's
// template and the packer know them by name. game/game_components.cpp calls it with the rest.
#pragma once

#include "engine/component_registry.h"

void RegisterRunComponents(engine::ComponentRegistry& registry);
