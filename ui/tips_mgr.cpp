/*
 * Shows short messages as nodes from the Tips pool under the Tips layer's canvas node, whose child
 * count tells how many are up. Init's load callback supplies the canvas, the base node and the
 * pool, so ShowTip can place nothing until it has run. An accepted request raises the tips
 * present, takes a node from the pool, places it and starts its animation. The list of group fades
 * connects the surplus branch with later reuse of the same nodes.
 */
#include "ui/tips_mgr.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/ui_tween.h"
#include "pools/pool_mgr.h"
#include "resources/asset_bundle_mgr.h"
#include "resources/resources_database.h"
#include "ui/tip_show.h"
#include "ui/ui_mgr.h"

void TipsMgr::Init() {
    // The callback can run after the manager is gone, so it keeps a Ref and tests it instead of
    // using this.
    engine::Ref<TipsMgr> self = this;
    ResourcesDatabase::Load(kTipPrefabPath, [self](const Asset& asset) {
        if (!self) {
            return;
        }
        self->_prefab = asset;
        UIMgrBind* bind = UIMgr::GetUiBind();
        engine::Node* tipsRoot = bind ? bind->Tips.Get() : nullptr;
        self->_tipsCanvas = tipsRoot ? tipsRoot->GetComponent<engine::Canvas>() : nullptr;
        self->_tipsBase = self->_tipsCanvas ? &self->_tipsCanvas->GetNode() : nullptr;
        if (!self->_tipsCanvas) {
            engine::log::Error("TipsMgr: the Tips layer root has no canvas; tips cannot show");
        }
        engine::Node* prefab = asset.AsNode();
        if (!prefab) {
            return;
        }
        TryPool([prefab] { PoolMgr::Instance()->InitPool(PoolType::Tips, *prefab, kPoolSize); });
    });
}

engine::Node* TipsMgr::LoadTipPrefab() {
    const Asset canvas =
        AssetBundleMgr::ResolveResource(kTipCanvasResource, BundleAssetKind::Template);
    engine::Node* copy = ResourcesDatabase::Instantiate(canvas);
    if (!copy) {
        engine::log::Error(engine::Format(
            "TipsMgr.LoadTipPrefab: there is no built-in template {0}", kTipCanvasResource));
    }
    return copy;
}

void TipsMgr::ShowTip(const std::string& str, float stayTime, float moveY) {
    if (!_tipsCanvas || !_tipsBase) {
        Init();
        return;
    }
    engine::Node& base = *_tipsBase;
    const int shown = base.ChildCount();
    if (shown >= kMaxTips) {
        // Leaves the two newest alone: with 3 shown the loop covers 1 child, with 4 it covers the
        // 2 oldest.
        for (int i = 0; i < shown - (kMaxTips - 1); ++i) {
            engine::Node& tip = *base.GetChild(i);
            if (auto* group = tip.GetComponent<engine::CanvasGroup>()) {
                StopGroupFade(tip);
                engine::Sequence& fade =
                    engine::tween::Play(engine::tween::Fade(*group, 0, kSurplusFadeTime));
                _groupFades.push_back({&tip, &fade});
            }
        }
        return;
    }
    // Done before the new tip is placed, so only the older ones rise.
    tip_show::RaiseTips(base, moveY);
    engine::Node* tip =
        TryPool([] { return PoolMgr::Instance()->GetOutObj(PoolType::Tips, true); });
    if (!tip) {
        return;
    }
    StopGroupFade(*tip);
    tip_show::PlaceTip(*tip, base, {0, 0}, true, str);
    // The count already includes the new tip, so 1 means it is alone: a stayTime of 2 then waits 2
    // seconds, otherwise kJoinWait plus 2.
    const float wait = (base.ChildCount() == 1 ? 0.0f : tip_show::kJoinWait) + stayTime;
    tip_show::PlayTip(*tip, PoolType::Tips, wait);
}

void TipsMgr::StopGroupFade(const engine::Node& tip) {
    std::erase_if(_groupFades, [&tip](const GroupFade& entry) {
        if (!entry.fade || !entry.tip) {
            return true;
        }
        if (entry.tip.Get() != &tip) {
            return false;
        }
        entry.fade->Kill(false);
        return true;
    });
}
