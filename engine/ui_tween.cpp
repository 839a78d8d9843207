/*
 * Builds each tween from a getter and a setter passed to Custom or CustomFloat. The lambdas
 * outlive the call, so they capture a Ref by value, not the caller's reference. Position tweens
 * use the anchored position accessors, so they stay relative to the anchors if the parent's size
 * changes midway.
 */
#include "engine/ui_tween.h"

namespace engine::tween {

Tween AnchorPos(RectTransform& rect, Vec2 to, float duration) {
    Ref<RectTransform> r(&rect);
    return Custom(
        rect,
        [r] {
            const Vec2 p = r->AnchoredPosition();
            // The z is only padding; the setter ignores it and the node keeps its own.
            return Vec3(p.x, p.y, 0);
        },
        [r](Vec3 v) {
            r->SetAnchoredPosition({v.x, v.y});
        },
        {to.x, to.y, 0}, duration);
}

Tween AnchorPosX(RectTransform& rect, float to, float duration) {
    Ref<RectTransform> r(&rect);
    return CustomFloat(
        rect, [r] { return r->AnchoredPosition().x; },
        [r](float x) {
            // Reading y afresh at each step lets an x tween and a y tween run together on one
            // rect.
            r->SetAnchoredPosition({x, r->AnchoredPosition().y});
        },
        to, duration);
}

Tween AnchorPosY(RectTransform& rect, float to, float duration) {
    Ref<RectTransform> r(&rect);
    return CustomFloat(
        rect, [r] { return r->AnchoredPosition().y; },
        [r](float y) {
            r->SetAnchoredPosition({r->AnchoredPosition().x, y});
        },
        to, duration);
}

Tween Fade(Graphic& graphic, float alpha, float duration) {
    Ref<Graphic> g(&graphic);
    return CustomFloat(
        graphic, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, duration);
}

Tween Fade(CanvasGroup& group, float alpha, float duration) {
    Ref<CanvasGroup> g(&group);
    return CustomFloat(
        group, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, duration);
}

}  // namespace engine::tween
