/*
 * Runs the UI, path and run modules' registration functions on one registry, in that order.
 */
#include "game/game_components.h"

#include "game/path_components.h"
#include "game/run_components.h"
#include "ui/ui_components.h"

void RegisterGameComponents(engine::ComponentRegistry& registry) {
    RegisterUiComponents(registry);
    RegisterPathComponents(registry);
    RegisterRunComponents(registry);
}
