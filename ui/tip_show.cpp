/*
 * Moves a pooled tip through its time on screen. The caller raises the tips already under the
 * base, places the new one there and starts its sequence; when that completes, the tip goes back
 * to the pool it was taken from, so `pool` must name that same pool.
 */
#include "ui/tip_show.h"

#include "engine/ui_canvas.h"
#include "engine/ui_controls.h"
#include "engine/ui_rect.h"
#include "engine/ui_text.h"
#include "engine/ui_tween.h"
#include "pools/pool_mgr.h"

namespace tip_show {

void RaiseTips(engine::Node& base, float moveY) {
    for (int i = 0; i < base.ChildCount(); ++i) {
        engine::Node& tip = *base.GetChild(i);
        // The target is counted from where the tip stands at the time of the call.
        engine::tween::Play(
            engine::tween::LocalMoveY(tip, tip.LocalPosition().y + moveY, kRiseTime));
    }
}

void PlaceTip(engine::Node& tip, engine::Node& base, engine::Vec2 anchored, bool clearSize,
              const std::string& text) {
    tip.SetLocalPosition({0, 0, 0});
    tip.SetParent(&base, true);
    if (auto* rect = tip.GetComponent<engine::RectTransform>()) {
        rect->SetAnchoredPosition(anchored);
        if (clearSize) {
            rect->SetSizeDelta({0, 0});
        }
    }
    tip.SetLocalScale(engine::Vec3::One());
    tip.SetActive(true);
    if (auto* label = tip.GetComponentInChildren<engine::Text>()) {
        label->SetText(text);
    }
    if (auto* group = tip.GetComponent<engine::CanvasGroup>()) {
        group->SetAlpha(1);
    }
}

engine::Sequence& PlayTip(engine::Node& tip, PoolType pool, float wait) {
    auto* image = tip.GetComponentInChildren<engine::UiImage>();
    auto* label = tip.GetComponentInChildren<engine::Text>();
    engine::Sequence& sequence = engine::tween::NewSequence();
    // The first graphic's fade is appended and the second joined to it, so both run at once; a
    // missing one is skipped. With neither, an equal interval keeps the timing. A wait of 0.3
    // makes 0.2 + 0.3 + 0.8 = 1.3 s in all.
    auto fadeBoth = [&](float alpha, float duration) {
        bool first = true;
        for (engine::Graphic* graphic :
             {static_cast<engine::Graphic*>(image), static_cast<engine::Graphic*>(label)}) {
            if (!graphic) {
                continue;
            }
            engine::Tween fade = engine::tween::Fade(*graphic, alpha, duration);
            if (first) {
                sequence.Append(std::move(fade));
            } else {
                sequence.Join(std::move(fade));
            }
            first = false;
        }
        if (first) {
            sequence.AppendInterval(duration);
        }
    };
    fadeBoth(1, kFadeInTime);
    sequence.AppendInterval(wait);
    fadeBoth(0, kFadeOutTime);
    engine::Ref<engine::Node> handle = &tip;
    // Runs long after this function has returned, so it captures copies and tests the handle
    // before giving the node back.
    sequence.OnComplete([handle, pool] {
        if (handle) {
            PoolMgr::Instance()->PutPoolObj(pool, handle.Get());
        }
    });
    return sequence;
}

}  // namespace tip_show
