/*
 * Passes one registry through the game's, the screens' and the shop items' registration, in that
 * order.
 */
#include "ui/views/all_components.h"

#include "game/game_components.h"
#include "ui/views/ui_role_item_bind.h"
#include "ui/views/view_components.h"

void RegisterAllComponents(engine::ComponentRegistry& registry) {
    RegisterGameComponents(registry);
    RegisterViewComponents(registry);
    RegisterShopItemComponents(registry);
}
