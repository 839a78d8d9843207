// CoinBase: a coin on the path. From its first frame it bobs up and down in a loop, for as long
// as it exists (also while it waits in its pool); the bricks collect it.
//
// Limits: main thread only; the loop is tied to the coin's node and ends when it is destroyed.
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/tween.h"

class CoinBase final : public engine::Cloneable<CoinBase> {
public:
    // The bob: up to this local y and back down to the resting one, each half this long.
    static constexpr float kTopY = -0.25f;
    static constexpr float kRestY = -0.5f;
    static constexpr float kHalfBobTime = 0.5f;

    CoinBase() = default;
    CoinBase(const CoinBase& other);  // the settings; a copy starts its own loop

    // Starts one round of the bob; each round starts the next when it completes.
    void ShowAni();
    bool IsBobbing() const { return static_cast<bool>(_bob); }

    void Start() override;

private:
    engine::Ref<engine::Sequence> _bob;
};
