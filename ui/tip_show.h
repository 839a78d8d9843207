// The show steps TipsMgr and TipsCoinMgr share: raising the tips already on screen, placing a
// tip taken from its pool, and the fade-in / stay / fade-out sequence that gives it back.
#pragma once

#include <string>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "pools/pool_type.h"

namespace tip_show {

// Durations of a tip's life on screen.
inline constexpr float kRiseTime = 0.3f;
inline constexpr float kFadeInTime = 0.2f;
inline constexpr float kFadeOutTime = 0.8f;
// A tip that joins others waits this much longer, while the older ones rise.
inline constexpr float kJoinWait = 0.3f;

// Tweens the local y of every child of `base` up by `moveY` over kRiseTime.
void RaiseTips(engine::Node& base, float moveY);

// Puts a taken tip under `base` as its last child: local position cleared first, world
// placement kept across the move, then anchored at `anchored` (with size delta (0, 0) when
// `clearSize`) and unit scale, active, with `text` in its first Text. A group on the tip is set
// back to full opacity (a surplus tip may have been faded out through it before it was last given
// back).
void PlaceTip(engine::Node& tip, engine::Node& base, engine::Vec2 anchored, bool clearSize,
              const std::string& text);

// Fades the tip's first image and first text in over kFadeInTime, waits `wait`, fades them
// out over kFadeOutTime, then gives the tip back to `pool`.
engine::Sequence& PlayTip(engine::Node& tip, PoolType pool, float wait);

}  // namespace tip_show
