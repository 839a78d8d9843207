#include "ui/save_failure_tip.h"

#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scheduler.h"
#include "engine/services.h"
#include "engine/store.h"
#include "ui/tips_mgr.h"

namespace {

// How long a tip stays and how far older tips rise, as every tip of the game shows.
constexpr float kTipStayTime = 2.0f;
constexpr float kTipMoveY = 250.0f;
// How often a tip that is waiting for the tip template looks again.
constexpr float kRetrySeconds = 0.1f;

}  // namespace

SaveFailureTip::~SaveFailureTip() {
    if (_installed) {
        engine::Store::SetSaveFailureListener(nullptr);
    }
}

void SaveFailureTip::Install() {
    _installed = true;
    engine::Store::SetSaveFailureListener([this](std::string_view) { Heard(); });
}

void SaveFailureTip::Heard() {
    if (_told || _pending) {
        return;
    }
    _pending = true;
    TryShow();
}

void SaveFailureTip::TryShow() {
    if (!engine::Engine::HasCurrent()) {
        // The game is over (or not started): there is no screen to tell.
        _pending = false;
        return;
    }
    // The tips manager as the game made it; asking TipsMgr::Instance() here would make one
    // before the game does.
    TipsMgr* tips = engine::Services::Current().HandleOf<TipsMgr>().Get();
    if (tips && tips->IsLive() && tips->TipsCanvas()) {
        _pending = false;
        _told = true;
        engine::log::Info(engine::Format("Told the player: {0}", kText));
        tips->ShowTip(std::string(kText), kTipStayTime, kTipMoveY);
        return;
    }
    engine::scheduler::Delay(kRetrySeconds, [this] { TryShow(); });
}
