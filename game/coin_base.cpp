/*
 * Bobs the coin by building a one-second tween sequence whose completion callback builds the next
 * one.
 */
#include "game/coin_base.h"

#include "engine/ease.h"
#include "engine/node.h"

CoinBase::CoinBase(const CoinBase& other) : Cloneable(other) {}

void CoinBase::Start() {
    ShowAni();
}

void CoinBase::ShowAni() {
    engine::Node& node = GetNode();
    engine::Sequence& bob = engine::tween::NewSequence();
    bob.Append(engine::tween::LocalMoveY(node, kTopY, kHalfBobTime).SetEase(engine::Ease::Flash));
    bob.Insert(kHalfBobTime,
               engine::tween::LocalMoveY(node, kRestY, kHalfBobTime).SetEase(engine::Ease::Flash));
    // The callback holds a handle, not a raw pointer, so a coin gone by then starts no further
    // round.
    engine::Ref<CoinBase> self(this);
    bob.OnComplete([self] {
        if (self) {
            self->ShowAni();
        }
    });
    _bob = &bob;
}
