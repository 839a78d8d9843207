// SDL's input codes to the engine's: scancodes to keys and controller buttons to pad buttons.
#pragma once

#include <optional>

#include "engine/input.h"

namespace engine::internal {

// Scancodes follow the USB HID usages, as Key does; codes outside the table give nothing.
std::optional<Key> KeyFromScancode(int scancode);
std::optional<PadButton> PadButtonFromSdl(int sdlButton);

}  // namespace engine::internal
