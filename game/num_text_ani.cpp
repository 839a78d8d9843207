/*
 * Lifts the text's node with a tween whose completion callback returns that node to its pool.
 */
#include "game/num_text_ani.h"

#include "engine/node.h"
#include "pools/pool_mgr.h"

NumTextAni::NumTextAni(const NumTextAni& other) : Cloneable(other) {}

void NumTextAni::ShowAni() {
    engine::Node& node = GetNode();
    if (_rise) {
        _rise->Kill();  // taken again while still rising: start afresh
    }
    engine::Sequence& rise = engine::tween::NewSequence();
    rise.Append(engine::tween::LocalMoveY(node, kRiseY, kRiseTime));
    // A handle, tested again in the callback: a node gone before the rise ends is not pooled.
    engine::Ref<engine::Node> text(&node);
    rise.OnComplete([text] {
        if (text) {
            PoolMgr::Instance()->PutPoolObj(PoolType::TipsCoin, text.Get());
        }
    });
    _rise = &rise;
}
