/*
 * Gives the registry a string name for each component type and for the fields it can reach;
 * UIMgrBind's CanvasList is not among them, as RefreshCanvasList rebuilds it from the layer
 * fields.
 */
#include "ui/ui_components.h"

#include "ui/sprite_list.h"
#include "ui/ui_mgr_bind.h"
#include "ui/xui_text.h"

void RegisterUiComponents(engine::ComponentRegistry& registry) {
    registry.Add<SpriteList>("SpriteList").Member("Sprites", &SpriteList::Sprites);
    registry.Add<XUI_Text>("XUI_Text").Member("needLocalization", &XUI_Text::needLocalization);
    registry.Add<UIMgrBind>("UIMgrBind")
        .Member("View", &UIMgrBind::View)
        .Member("Dialog", &UIMgrBind::Dialog)
        .Member("Tips", &UIMgrBind::Tips)
        .Member("Effect", &UIMgrBind::Effect)
        .Member("Loading", &UIMgrBind::Loading);
}
