/*
 * Draws a sprite at its node's world transform unless unset or fully transparent.
 */
#include "engine/graphics.h"
#include "engine/node.h"

namespace engine {

void SpriteRenderer::Render(RenderContext& context) {
    if (sprite_ && color_.a > 0) {
        context.DrawSprite(*sprite_, GetNode().LocalToWorld(), color_, flipX_);
    }
}

}  // namespace engine
