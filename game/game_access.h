// game_access: how the run's code reaches the game controller and its managers. Each lookup
// answers the controller (or one of its managers) or null, in one of two ways:
//
//   Find: silent. For a collaborator whose absence is a normal state: before start-up has made
//         the managers, while the scene is torn down, or in a world that does without it (the
//         path's tests run with no role or settings manager). The caller does without its
//         part: no sound, no vibration, no score.
//   Need: the operation cannot be done without it. A missing one is logged as an error naming
//         the caller and what is missing, "{who}: no GameController in the scene; step skipped"
//         or "{who}: the GameController has no {manager}; step skipped", and the caller skips
//         the whole operation. Logged every time it is asked for: Need is used at events (a
//         landing, a step, a start), never in a per-frame update, so it cannot flood the log.
//
// The views reach the controller through views::Game, which logs the same message.
//
// Limits: main thread only. What is answered is valid for the current call; the managers live
// as long as the controller, whose destruction waits for the end of the frame.
#pragma once

#include <memory>
#include <string_view>
#include <typeinfo>

#include "game/game_controller.h"

namespace game_access {

namespace detail {
void LogMissingController(std::string_view who);
void LogMissingManager(std::string_view who, const std::type_info& manager);
}  // namespace detail

// The game controller, or null.
inline GameController* Find() {
    return GameController::Instance();
}

// The game controller, or null (logged with `who`).
inline GameController* Need(std::string_view who) {
    GameController* controller = GameController::Instance();
    if (!controller) {
        detail::LogMissingController(who);
    }
    return controller;
}

// The controller's manager (`&GameController::MapsMgr`, ...), or null when there is no
// controller or it has not made that manager.
template <class M>
M* Find(std::unique_ptr<M> GameController::*manager) {
    GameController* controller = GameController::Instance();
    return controller ? (controller->*manager).get() : nullptr;
}

// The same, a missing controller or manager logged with `who`.
template <class M>
M* Need(std::unique_ptr<M> GameController::*manager, std::string_view who) {
    GameController* controller = Need(who);
    if (!controller) {
        return nullptr;
    }
    M* found = (controller->*manager).get();
    if (!found) {
        detail::LogMissingManager(who, typeid(M));
    }
    return found;
}

}  // namespace game_access
