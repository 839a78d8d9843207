#include "ui/views/ui_role_item_bind.h"

void uiRoleItemBind::RemapReferences(const engine::CloneMap& map) {
    RoleImage = map.Remap(RoleImage);
    Mask = map.Remap(Mask);
    RoleName = map.Remap(RoleName);
    Btn = map.Remap(Btn);
    CurrencyImage = map.Remap(CurrencyImage);
    CurrencyCount = map.Remap(CurrencyCount);
    RoleRawImage = map.Remap(RoleRawImage);
    TickPos = map.Remap(TickPos);
}

void RegisterShopItemComponents(engine::ComponentRegistry& registry) {
    registry.Add<uiRoleItemBind>("uiRoleItemBind")
        .Member("RoleImage", &uiRoleItemBind::RoleImage)
        .Member("Mask", &uiRoleItemBind::Mask)
        .Member("RoleName", &uiRoleItemBind::RoleName)
        .Member("Btn", &uiRoleItemBind::Btn)
        .Member("CurrencyImage", &uiRoleItemBind::CurrencyImage)
        .Member("CurrencyCount", &uiRoleItemBind::CurrencyCount)
        .Member("RoleRawImage", &uiRoleItemBind::RoleRawImage)
        .Member("TickPos", &uiRoleItemBind::TickPos);
}
