// RegisterGameComponents: makes every game component known to a component registry, so that
// templates can name them. The game and the content packer call it with
// ComponentRegistry::Global() before reading any template. Each module registers its own
// components through a Register<Module>Components function called from here.
#pragma once

#include "engine/component_registry.h"

void RegisterGameComponents(engine::ComponentRegistry& registry);
