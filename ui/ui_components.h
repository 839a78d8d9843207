// Registration of the UI shell's components with a component registry, so that templates (and
// the content packer) know them: SpriteList, XUI_Text, UIMgrBind.
#pragma once

#include "engine/component_registry.h"

void RegisterUiComponents(engine::ComponentRegistry& registry);
