/*
 * Registers uiRoleItemBind by name, then has Describe list its template fields.
 */
#include "ui/views/ui_role_item_bind.h"

void RegisterShopItemComponents(engine::ComponentRegistry& registry) {
    engine::ComponentType<uiRoleItemBind> type = registry.Add<uiRoleItemBind>("uiRoleItemBind");
    uiRoleItemBind::Describe(type);
}
