#include "game/run_components.h"

#include "game/cmera_move.h"
#include "game/game_controller.h"
#include "game/handle.h"
#include "game/keyboard_control.h"

void RegisterRunComponents(engine::ComponentRegistry& registry) {
    registry.Add<GameController>("GameController")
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
}
