#include "ui/views/view_helpers.h"

#include "game/game_controller.h"
#include "game/collection/novice_guide_mgr.h"

namespace views {

GameController* Game(std::string_view who) {
    GameController* game = GameController::Instance();
    if (!game) {
        engine::log::Error(
            engine::Format("{0}: no GameController in the scene; step skipped", who));
    }
    return game;
}

NoviceGuideMgr* Guide() {
    GameController* game = GameController::Instance();
    return game ? game->NoviceGuideMgr.get() : nullptr;
}

}  // namespace views
