/*
 * Shows a pooled coin tip at a world position on the Tips layer. The position is turned into
 * design coordinates and then into the layer's local space, where the tip is anchored before its
 * fade sequence starts.
 */
#include "ui/tips_coin_mgr.h"

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/ui_rect.h"
#include "pools/pool_mgr.h"
#include "ui/tip_show.h"
#include "ui/ui_mgr.h"

bool TipsCoinMgr::EnsureCanvas() {
    // Both are looked up again whenever either one is unset.
    if (_tipsCanvas && _tipsBase) {
        return true;
    }
    UIMgrBind* bind = UIMgr::GetUiBind();
    engine::Node* tipsRoot = bind ? bind->Tips.Get() : nullptr;
    _tipsCanvas = tipsRoot ? tipsRoot->GetComponent<engine::Canvas>() : nullptr;
    _tipsBase = _tipsCanvas ? &_tipsCanvas->GetNode() : nullptr;
    if (!_tipsCanvas) {
        engine::log::Error("TipsCoinMgr: the Tips layer root has no canvas; tips cannot show");
        return false;
    }
    return true;
}

void TipsCoinMgr::ShowTip(const std::string& str, engine::Vec3 worldPosition, float stayTime,
                          float moveY) {
    if (!EnsureCanvas()) {
        return;
    }
    engine::Node& base = *_tipsBase;
    // Without a main camera, the world x and y serve as design coordinates.
    engine::Vec2 design{worldPosition.x, worldPosition.y};
    if (engine::Camera* camera = engine::Camera::Main()) {
        design = engine::ui::WorldToDesignPoint(*camera, worldPosition);
    }
    engine::Vec2 local{0, 0};
    if (auto* rect = base.GetComponent<engine::RectTransform>()) {
        engine::ui::DesignPointToLocal(*rect, design, local);
    }
    // Runs before the new tip joins the base, so only the older ones rise.
    tip_show::RaiseTips(base, moveY);
    engine::Node* tip =
        TryPool([] { return PoolMgr::Instance()->GetOutObj(PoolType::TipsCoin, true); });
    if (!tip) {
        return;
    }
    tip_show::PlaceTip(*tip, base, local, false, str);
    // The new tip is already counted here, so 1 means it is alone: a stay of 1 s waits 1 s alone
    // and 1.3 s among others.
    const float wait = (base.ChildCount() == 1 ? 0.0f : tip_show::kJoinWait) + stayTime;
    tip_show::PlayTip(*tip, PoolType::TipsCoin, wait);
}
