// TipsMgr: short floating messages ("金币不足" ...) on the UI's Tips layer. A tip fades in,
// stays, fades out and goes back to the Tips pool; tips already on screen rise to make room
// for a new one, and at most three are on screen: a request while three or more show fades
// the older surplus out through their groups and is dropped.
//
// The tip template "ui/prefabs/uiTipView.prefab" is loaded by Init; tips are drawn on the
// canvas of the Tips layer root (UIMgrBind::Tips), their nodes are its children while shown,
// oldest first. A request before the template has arrived shows nothing and runs Init again.
//
// A tip taken from the pool is shown at full opacity of its group, whatever a surplus fade
// left on it when it was given back.
//
// LoadTipPrefab copies the built-in tip canvas "TipCanvas" (a template at the top of the
// resource folder) at once; nothing in the game calls it.
//
// Limits: main thread only; one instance (SingBase).
#pragma once

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui_canvas.h"
#include "pools/sing_base.h"
#include "resources/asset.h"

class TipsMgr final : public SingBase<TipsMgr> {
public:
    static constexpr const char* kTipPrefabPath = "ui/prefabs/uiTipView.prefab";
    static constexpr const char* kTipCanvasResource = "TipCanvas";
    static constexpr int kPoolSize = 4;
    static constexpr int kMaxTips = 3;
    // Surplus tips fade out through their group over this time.
    static constexpr float kSurplusFadeTime = 0.25f;

    // Loads the tip template; on arrival takes the Tips layer canvas and fills the Tips pool.
    void Init();
    // Shows `str` for `stayTime` seconds; older tips rise by `moveY` canvas units.
    void ShowTip(const std::string& str, float stayTime, float moveY);
    // Does nothing.
    void UpdateShowAddictTips() {}
    // A new copy of the built-in tip canvas, a root of the scene; null (logged) when the game
    // ships none.
    engine::Node* LoadTipPrefab();

    engine::Canvas* TipsCanvas() const { return _tipsCanvas.Get(); }
    engine::Node* TipsBase() const { return _tipsBase.Get(); }

private:
    struct GroupFade {
        engine::Ref<engine::Node> tip;
        engine::Ref<engine::Sequence> fade;
    };
    // Kills a surplus fade still running on `tip`, so that it cannot reach a reused tip.
    void StopGroupFade(const engine::Node& tip);

    engine::Ref<engine::Canvas> _tipsCanvas;
    engine::Ref<engine::Node> _tipsBase;
    Asset _prefab;
    std::vector<GroupFade> _groupFades;
};
