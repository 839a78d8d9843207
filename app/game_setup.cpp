#include "app/game_setup.h"

#include <optional>
#include <string>

#include "data/table_database.h"
#include "engine/component_registry.h"
#include "resources/resources_database.h"
#include "ui/views/all_components.h"
#include "ui/views/view_links.h"

namespace app {

void PrepareGame() {
    RegisterAllComponents(engine::ComponentRegistry::Global());
    views::LinkScreens();
    // A table missing from the package reads as the empty text: no table, nothing logged.
    TableDatabase::SetTextSource([](const std::string& path) -> std::optional<std::string> {
        return ResourcesDatabase::GetResourceText(path);
    });
}

}  // namespace app
