// RegisterGameComponents: makes the components of the UI shell and the run known to a component
// registry, so that templates can name them. Each module registers its own components through a
// Register<Module>Components function called from here; the screens register theirs above this
// layer (RegisterAllComponents, ui/views/all_components.h).
#pragma once

#include "engine/component_registry.h"

void RegisterGameComponents(engine::ComponentRegistry& registry);
