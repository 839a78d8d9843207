#include "ui/save_failure_tip.h"

#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scheduler.h"
#include "engine/services.h"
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
    engine::Store::SetSaveFailureListener(
        [this](engine::Store::Trouble trouble, std::string_view) { Heard(trouble); });
}

void SaveFailureTip::Heard(engine::Store::Trouble trouble) {
    Told& told = trouble == engine::Store::Trouble::StartedAfresh ? _startedAfresh : _notSaved;
    if (told.shown || told.pending) {
        return;
    }
    told.pending = true;
    if (!_retryDue) {
        TryShow();
    }
}

void SaveFailureTip::TryShow() {
    _retryDue = false;
    if (!engine::Engine::HasCurrent()) {
        return;  // no screen to tell (the game has not started or is over)
    }
    // The tips manager as the game made it; TipsMgr::Instance() here would make one before the
    // game does.
    TipsMgr* tips = engine::Services::Current().HandleOf<TipsMgr>().Get();
    if (!tips || !tips->IsLive() || !tips->TipsCanvas()) {
        _retryDue = true;
        engine::scheduler::Delay(kRetrySeconds, [this] { TryShow(); });
        return;
    }
    // A damaged save first: it explains why the progress shown is gone.
    for (Told* told : {&_startedAfresh, &_notSaved}) {
        if (told->pending) {
            told->pending = false;
            told->shown = true;
            engine::log::Info(engine::Format("Told the player: {0}", told->text));
            tips->ShowTip(std::string(told->text), kTipStayTime, kTipMoveY);
        }
    }
}
