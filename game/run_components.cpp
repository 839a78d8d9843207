#include "game/run_components.h"

#include "game/cmera_move.h"
#include "game/game_controller.h"
#include "game/handle.h"
#include "game/keyboard_control.h"
#include "game/player_fall.h"
#include "ui/ui_mgr_bind.h"

void RegisterRunComponents(engine::ComponentRegistry& registry) {
    // Every scene reference, so that a copy of the scene points them into itself; UiMgrBind is
    // found at start-up, and a template need not name it.
    registry.Add<GameController>("GameController")
        .Member("UiMgrBind", &GameController::UiMgrBind)
        .Member("Bg", &GameController::Bg)
        .Member("GameBg", &GameController::GameBg)
        .Member("Maps", &GameController::Maps)
        .Member("Player", &GameController::Player)
        .Member("PlayerShow", &GameController::PlayerShow)
        .Member("UICamera", &GameController::UICamera)
        .Member("PlayerShowCamer", &GameController::PlayerShowCamer)
        .Member("RolePreFab", &GameController::RolePreFab)
        .Member("Numtext", &GameController::Numtext);
    // Attached to the character in code when the brick template has loaded; registered so a
    // scene dump and a template can name it.
    registry.Add<Handle>("Handle");
    registry.Add<CmeraMove>("CmeraMove");
    registry.Add<KeyboardControl>("KeyboardControl");
    registry.Add<PlayerFall>("PlayerFall");
}
