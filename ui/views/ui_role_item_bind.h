// uiRoleItemBind: the bind component of one role item of the shop grid (the template
// "ui/Prefabs/role/Role.prefab", pooled as PoolType::Role). It only names the item's controls;
// the item's behaviour (uiRoleItem) sets them per role:
//
//   RoleImage      the role's still picture
//   Mask           the overlay over a role not owned
//   RoleName       the role's name, shown for owned roles
//   Btn            the whole item
//   CurrencyImage  the currency icon; the price text is its child, so hiding the icon hides
//                  the price with it
//   CurrencyCount  the price (or an advertisement role's progress, "1/3")
//   RoleRawImage   the live preview of the current role (the preview texture), drawn over the
//                  still picture; transparent while the picture shows
//   TickPos        where the shop's tick mark sits on this item
//
// RegisterShopItemComponents makes the bind known to a component registry, so that the
// template can name it and the packer can check it.
//
// Limits: references only; a copy of an item points them at its own controls.
#pragma once

#include "engine/component.h"
#include "engine/component_registry.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/ui_controls.h"
#include "engine/ui_text.h"

class uiRoleItemBind final : public engine::Cloneable<uiRoleItemBind> {
public:
    engine::Ref<engine::UiImage> RoleImage;
    engine::Ref<engine::Node> Mask;
    engine::Ref<engine::Text> RoleName;
    engine::Ref<engine::Button> Btn;
    engine::Ref<engine::UiImage> CurrencyImage;
    engine::Ref<engine::Text> CurrencyCount;
    engine::Ref<engine::RawImage> RoleRawImage;
    engine::Ref<engine::Node> TickPos;

    // The template fields (a copy of the item points them at its own controls).
    static void Describe(engine::ComponentType<uiRoleItemBind>& type) {
        type.Member("RoleImage", &uiRoleItemBind::RoleImage)
            .Member("Mask", &uiRoleItemBind::Mask)
            .Member("RoleName", &uiRoleItemBind::RoleName)
            .Member("Btn", &uiRoleItemBind::Btn)
            .Member("CurrencyImage", &uiRoleItemBind::CurrencyImage)
            .Member("CurrencyCount", &uiRoleItemBind::CurrencyCount)
            .Member("RoleRawImage", &uiRoleItemBind::RoleRawImage)
            .Member("TickPos", &uiRoleItemBind::TickPos);
    }
};

void RegisterShopItemComponents(engine::ComponentRegistry& registry);
