// NumTextAni: the floating coin-gain text shown above the character when a coin is collected.
// It rises quickly and then goes back to its pool (PoolType::TipsCoin).
//
// Limits: main thread only; the caller places the text before ShowAni (on the character).
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/tween.h"

class NumTextAni final : public engine::Cloneable<NumTextAni> {
public:
    // The text rises to this local y in this time.
    static constexpr float kRiseY = 4.0f;
    static constexpr float kRiseTime = 0.2f;

    NumTextAni() = default;
    NumTextAni(const NumTextAni& other);  // the settings; a copy is not rising

    void ShowAni();
    bool IsRising() const { return static_cast<bool>(_rise); }

private:
    engine::Ref<engine::Sequence> _rise;
};
