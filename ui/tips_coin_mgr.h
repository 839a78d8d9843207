// TipsCoinMgr: the variant of TipsMgr that places its tip over a point of the game world, with
// nodes from the TipsCoin pool (made by the brick path). Nothing in the game calls ShowTip.
//
// Init does nothing. The canvas is taken on first use: the Tips layer's canvas, as for
// TipsMgr. The world point is turned into a design point through the main camera, then into a
// point of that canvas. Unlike TipsMgr there is no limit on the tips shown.
//
// Limits: main thread only; one instance (SingBase).
#pragma once

#include <string>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/ui_canvas.h"
#include "pools/sing_base.h"
#include "resources/asset.h"

class TipsCoinMgr final : public SingBase<TipsCoinMgr> {
public:
    void Init() {}
    void ShowTip(const std::string& str, engine::Vec3 worldPosition, float stayTime, float moveY);

private:
    // Takes the Tips layer canvas when none is set; false (logged) when there is none.
    bool EnsureCanvas();

    engine::Ref<engine::Canvas> _tipsCanvas;
    engine::Ref<engine::Node> _tipsBase;
    Asset _prefab;
};
