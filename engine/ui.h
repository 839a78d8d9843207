// UI: the engine's UI controls in one include. The parts:
//   engine/ui_rect.h      rect layout (anchors, pivot, anchored position, size delta)
//   engine/ui_canvas.h    canvases, canvas groups, rect masks, the Graphic base
//   engine/ui_controls.h  images, raw images, buttons, scroll content and scrollbars
//   engine/ui_text.h      texts and fonts
//   engine/ui_events.h    raycasts and pointer dispatch (UISystem), taps
//   engine/ui_tween.h     tweens of anchored positions and opacity
// Setting up: register a UISystem with the engine (it runs in the PointerDispatch stage);
// canvases draw themselves as overlays of the render system.
#pragma once

#include "engine/ui_canvas.h"
#include "engine/ui_controls.h"
#include "engine/ui_events.h"
#include "engine/ui_rect.h"
#include "engine/ui_text.h"
#include "engine/ui_tween.h"
