// RegisterAllComponents: makes every component of the game known to a component registry, the
// run's and the UI shell's (RegisterGameComponents) and the screens' (RegisterViewComponents),
// so that templates can name them. The game, the content packer and the tests call it with
// ComponentRegistry::Global() before reading any template.
#pragma once

#include "engine/component_registry.h"

void RegisterAllComponents(engine::ComponentRegistry& registry);
