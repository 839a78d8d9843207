/*
 * Writes the error lines for lookups that need a controller or manager; the header's template
 * passes typeid, so one plain function serves every manager type.
 */
#include "game/game_access.h"

#include "engine/component_registry.h"
#include "engine/log.h"

namespace game_access::detail {

void LogMissingController(std::string_view who) {
    engine::log::Error(engine::Format("{0}: no GameController in the scene; step skipped", who));
}

void LogMissingManager(std::string_view who, const std::type_info& manager) {
    engine::log::Error(engine::Format("{0}: the GameController has no {1}; step skipped", who,
                                      engine::registry_detail::ShortTypeName(manager)));
}

}  // namespace game_access::detail
