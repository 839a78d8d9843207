/*
 * Two stateless translations from SDL codes, one by range check and cast, one by an explicit
 * switch; both answer nullopt for a code they do not accept, so callers must test the result.
 */
#include "engine/internal/sdl_input_map.h"

#include <SDL.h>

namespace engine::internal {

std::optional<Key> KeyFromScancode(int scancode) {
    // Zero is SDL_SCANCODE_UNKNOWN and is refused along with negatives; kKeyCount - 1 is the last
    // code accepted.
    if (scancode <= 0 || scancode >= kKeyCount) {
        return std::nullopt;
    }
    // Correct only while Key keeps SDL's numbering.
    return static_cast<Key>(scancode);
}

std::optional<PadButton> PadButtonFromSdl(int sdlButton) {
    switch (sdlButton) {
        // SDL labels face buttons by letter, the engine by position: A is the bottom one, hence
        // South.
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::North;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        // SDL_CONTROLLER_BUTTON_INVALID (-1) also ends here.
        default:
            return std::nullopt;
    }
}

}  // namespace engine::internal
