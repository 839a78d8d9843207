/*
 * Gates the tutorial on one stored flag that each step reads afresh, so ending the guide silences
 * the later calls at once; the view hands in two callbacks, and Start and Next run them.
 */
#include "game/collection/novice_guide_mgr.h"

#include <utility>

#include "engine/store.h"
#include "game/screen_links.h"

bool NoviceGuideMgr::IsNoviceGuided() const {
    return engine::Store::Current().GetBool(NoviceGuidKey, true);
}

void NoviceGuideMgr::SaveNoviceGuidedInfo() {
    engine::Store::Current().SetBool(NoviceGuidKey, false);
}

void NoviceGuideMgr::SetNoviceGuidedCall(std::function<void()> startCall,
                                         std::function<void()> nextCall) {
    if (!IsNoviceGuided()) {
        return;
    }
    _startCall = std::move(startCall);
    _nextCall = std::move(nextCall);
}

void NoviceGuideMgr::StartShow() {
    if (IsNoviceGuided()) {
        Tell(ScreenLinks::Current().ShowGuide);
    }
}

void NoviceGuideMgr::Start() {
    if (IsNoviceGuided() && _startCall) {
        _startCall();
    }
}

void NoviceGuideMgr::Next() {
    if (!IsNoviceGuided()) {
        return;
    }
    if (_nextCall) {
        // A copy: the reaction closes the view, which may register or drop calls meanwhile.
        std::function<void()> next = _nextCall;
        next();
    }
    // Comes after the reaction, so the guide still counts as pending while the callback runs, and
    // happens even when none was registered.
    SaveNoviceGuidedInfo();
}
