// UI tweens: the UI properties the tween library animates (engine/tween.h): a rect's anchored
// position (x, y or both) and the opacity of graphics (images, raw images, texts) and canvas
// groups. Each tween names its component as its target, so destroying the component (or its
// node) ends the sequence silently.
#pragma once

#include "engine/tween.h"
#include "engine/ui_canvas.h"
#include "engine/ui_rect.h"

namespace engine::tween {

Tween AnchorPos(RectTransform& rect, Vec2 to, float duration);
Tween AnchorPosX(RectTransform& rect, float to, float duration);
Tween AnchorPosY(RectTransform& rect, float to, float duration);
// The colour's alpha of an image, raw image or text.
Tween Fade(Graphic& graphic, float alpha, float duration);
Tween Fade(CanvasGroup& group, float alpha, float duration);

}  // namespace engine::tween
