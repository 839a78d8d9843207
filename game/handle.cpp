/*
 * Inputs and moves meet in _stepList: the button and key methods only edit that queue, and Update,
 * through HandleMgr, takes steps from its front. BaseStep starts the move and clears IsCanStep,
 * which its completion callback sets again, so one move ends before the next begins. Fail closes
 * the queue through IsFail and schedules Shake and FailStep. Nothing runs until Init has bound the
 * character and the path.
 */
#include "game/handle.h"

#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/services.h"
#include "engine/tween.h"
#include "game/collection/audios_mgr.h"
#include "game/collection/role_mgr.h"
#include "game/collection/set_mgr.h"
#include "game/game_access.h"
#include "game/maps_mgr.h"
#include "game/run_pause.h"
#include "game/run_stats.h"
#include "game/screen_links.h"
#include "game/user_mgr.h"

namespace {

engine::Ref<Handle>& ActiveHandle() {
    return engine::Services::Current().HandleOf<Handle>();
}

// The pad buttons that stand for the keys 1 and 2.
constexpr engine::PadButton kPadOneStep = engine::PadButton::South;
constexpr engine::PadButton kPadTwoStep = engine::PadButton::East;

// Silent when there is no role manager, so a step or a fall still goes through without sound.
void PlayRoleSound(RoleSound sound) {
    if (RoleMgr* roles = game_access::Find(&GameController::RoleMgr)) {
        AudiosMgr::Instance()->PlayRoleSound(roles->CurRoleConfig(), sound);
    }
}

}  // namespace

// No member of the source is taken over: the copy has no character, path, callbacks or queued
// steps, and needs its own Init and SetStepCall.
Handle::Handle(const Handle& other) : Cloneable(other) {}

Handle::~Handle() = default;

Handle* Handle::instance() {
    return ActiveHandle().Get();
}

void Handle::Init() {
    // Claimed before the controller check, so instance() answers this object even when the rest of
    // Init is skipped.
    ActiveHandle() = this;
    GameController* controller = game_access::Need("Handle.Init");
    if (!controller) {
        return;  // step control stays off
    }
    if (RoleMgr* roles = game_access::Find(&GameController::RoleMgr)) {
        roles->InitRoleSprite();
    }
    // The animator is looked up on the character's child 0 as it is now; a model put there later
    // needs another binding.
    BindPlayer(true);
    Maps = controller->Maps;
    _isInit = true;
    // IsFail and IsCanStep are not touched here: OnDisable resets both, and a landing allows the
    // first step.
    _steppedSinceInit = false;
}

void Handle::BindPlayer(bool report) {
    GameController* controller = game_access::Find();
    Player = controller ? controller->Player : engine::Ref<engine::Node>();
    engine::Node* player = Player.Get();
    if (!player) {
        // Also heard while the scene is torn down, when there is nothing left to bind.
        if (report) {
            engine::log::Error("Handle: the game controller has no Player node");
        }
        // Dropped together with Player, so BaseStep cannot drive the animator of an earlier
        // character.
        animator = nullptr;
        return;
    }
    if (auto* body = player->GetComponent<engine::RigidBody2D>()) {
        body->SetSimulated(true);
    }
    engine::Node* model = player->ChildCount() > 0 ? player->GetChild(0) : nullptr;
    animator = model ? model->GetComponent<engine::Animator>() : nullptr;
    if (engine::Animator* a = animator.Get()) {
        a->SetEnabled(true);
    }
}

void Handle::SetStepCall(std::function<void()> OneCall, std::function<void()> TwoCall) {
    _oneCall = std::move(OneCall);
    _twoCall = std::move(TwoCall);
}

// The queue rules. A press during a move either joins the queue or corrects the step already
// waiting: a second one-cell press turns a waiting two-cell pair into [x, 1], a two-cell press
// right after a single waiting step makes that step a two-cell one.
void Handle::OneStep() {
    if (IsFail) {
        return;
    }
    if (_stepList.size() == 2) {
        _stepList[1] = 1;
    } else {
        _stepList.push_back(1);
    }
}

void Handle::TwoStep() {
    if (IsFail) {
        return;
    }
    if (_stepList.size() == 1) {
        _stepList[0] = 2;
    } else {
        _stepList.push_back(2);
    }
}

// The keys edit the queue by other rules than the buttons: here a lone waiting step is replaced,
// so [2] becomes [1], where OneStep would make it [2, 1].
void Handle::KeyOneStep() {
    if (IsFail) {
        return;
    }
    if (_stepList.size() == 1) {
        _stepList[0] = 1;
    } else {
        _stepList.push_back(1);
    }
}

// A lone waiting step is kept and followed: [1] becomes [1, 2], where TwoStep would give [2]. With
// two waiting, the second is replaced: [1, 1] becomes [1, 2].
void Handle::KeyTwoStep() {
    if (IsFail) {
        return;
    }
    if (_stepList.size() == 2) {
        _stepList[1] = 2;
    } else {
        _stepList.push_back(2);
    }
}

void Handle::Update() {
    if (!_isInit || RunPause::IsPaused()) {
        return;  // a paused run takes no input and starts no step
    }
    engine::Node* player = Player.Get();
    // IsFail keeps this from firing again on each later frame the character spends below the
    // limit, which would keep restarting the failure delays.
    if (player && player->Position().y < kFailHeight && !IsFail) {
        Fail();
        return;
    }
    // Runs before the keys are read, so a key pressed in this frame starts its step in the next
    // frame at the earliest. If both step keys go down in one frame, only the one-cell key counts.
    HandleMgr();
    if (engine::input::KeyDown(engine::Key::Num1) || engine::input::KeyDown(engine::Key::Keypad1) ||
        engine::input::ButtonDown(kPadOneStep)) {
        KeyOneStep();
    } else if (engine::input::KeyDown(engine::Key::Num2) ||
               engine::input::KeyDown(engine::Key::Keypad2) ||
               engine::input::ButtonDown(kPadTwoStep)) {
        KeyTwoStep();
    }
}

void Handle::HandleMgr() {
    if (IsFail || !IsCanStep || _stepList.empty()) {
        return;
    }
    MapsMgr* maps = game_access::Find(&GameController::MapsMgr);
    // The queue is kept while the character is in the air, so the waiting step starts after the
    // landing.
    if (!maps || maps->IsInCell()) {
        return;
    }
    if (_stepList.front() == 1) {
        HanleBaseOne();
    } else {
        HanleBaseTwo();
    }
}

void Handle::HanleBaseOne() {
    PlayRoleSound(RoleSound::OneStepSound);
    // The callback runs before BaseStep checks its nodes, so it is called even for a step that is
    // then skipped.
    if (_oneCall) {
        _oneCall();
    }
    BaseStep(1, kOneHopHeight, kOneHopTime, kOneSlideTime);
}

void Handle::HanleBaseTwo() {
    PlayRoleSound(RoleSound::TwoStepSound);
    if (_twoCall) {
        _twoCall();
    }
    BaseStep(2, kTwoHopHeight, kTwoHopTime, kTwoSlideTime);
}

void Handle::BaseStep(int cells, float hopHeight, float hopTime, float slideTime) {
    MapsMgr* path = game_access::Need(&GameController::MapsMgr, "Handle.BaseStep");
    engine::Node* player = Player.Get();
    engine::Node* maps = Maps.Get();
    if (!path || !player || !maps) {
        if (path) {
            engine::log::Error("Handle.BaseStep: no character or path node; step skipped");
        }
        // The step is dropped here too; left at the front, it would be tried and logged again on
        // every frame.
        if (!_stepList.empty()) {
            _stepList.erase(_stepList.begin());
        }
        return;
    }
    const float x = maps->Position().x;
    IsCanStep = false;
    if (engine::Animator* a = animator.Get()) {
        a->SetInteger(kStepParameter, cells);
    }
    _steppedSinceInit = true;
    // Fail compares this brick with the one last landed on to tell a gap from a dropped brick.
    _stepFromBrick = path->CurCellId();
    path->MoveStep(cells);
    ++RunStats::Current().steps;

    // Measured from the path's position before the move: from x = 0, two cells of 4.352 end at
    // -8.704.
    const engine::Vec3 landing{x - path->Spacing() * static_cast<float>(cells), 0, 0};
    engine::Ref<Handle> self(this);
    engine::Ref<engine::Node> mapsRef(maps);
    // The slide is inserted at time 0 and so runs alongside the hop. Being longer (0.31 s against
    // 0.05 s for one cell), it decides when the sequence completes. The callback holds handles,
    // not pointers, because path or step control may be gone by then.
    _stepMove = &engine::tween::NewSequence()
                     .Append(engine::tween::LocalMoveY(*player, hopHeight, hopTime))
                     .Insert(0, engine::tween::LocalMove(*maps, landing, slideTime))
                     .SetEase(engine::Ease::Linear)
                     .OnComplete([self, mapsRef, landing] {
                         if (engine::Node* m = mapsRef.Get()) {
                             m->SetLocalPosition(landing);
                         }
                         if (Handle* h = self.Get()) {
                             h->IsCanStep = true;
                         }
                     });
    // The check is needed because the HanleBase methods are public and can be called with nothing
    // queued.
    if (!_stepList.empty()) {
        _stepList.erase(_stepList.begin());
    }
}

void Handle::Fail() {
    // No landing on another brick since the last step: that step went into a gap. Otherwise
    // (or with no step since the run or the revive began) the brick underneath dropped away.
    FallCause cause = FallCause::DroppedBrick;
    if (MapsMgr* maps = game_access::Find(&GameController::MapsMgr)) {
        // After a step from brick 5, a current brick still equal to 5 means a gap; 6 means the
        // character landed and that brick then dropped.
        if (_steppedSinceInit && maps->CurCellId() == _stepFromBrick) {
            cause = FallCause::Gap;
        }
        maps->IsResurgence = true;
        maps->SetResurgenceCellId();
    }
    const UserMgr* user = game_access::Find(&GameController::UserMgr);
    RunStats::Current().Fell(user ? user->Grade() : 0, cause);
    // Calls left from an earlier fall are removed first, so one fall gives one shake and one
    // report.
    CancelFailCalls();
    _shakeCall = engine::scheduler::Delay(
        kShakeDelay,
        [self = engine::Ref<Handle>(this)] {
            if (Handle* h = self.Get()) {
                // The id is cleared once the call runs, so CancelFailCalls does not cancel a call
                // that is already done.
                h->_shakeCall = 0;
                h->Shake();
            }
        },
        this);
    _failStepCall = engine::scheduler::Delay(
        kFailStepDelay,
        [self = engine::Ref<Handle>(this)] {
            if (Handle* h = self.Get()) {
                h->_failStepCall = 0;
                h->FailStep();
            }
        },
        this);
    IsFail = true;
    _stepList.clear();
}

void Handle::Shake() {
    PlayRoleSound(RoleSound::DeadSound);
    if (SetMgr* settings = game_access::Find(&GameController::SetMgr)) {
        settings->Shake();
    }
}

void Handle::FailStep() {
    Tell(ScreenLinks::Current().RunFailed);
}

void Handle::CancelFailure() {
    if (MapsMgr* maps = game_access::Find(&GameController::MapsMgr)) {
        maps->IsResurgence = false;
    }
    IsFail = false;
}

void Handle::CancelFailCalls() {
    if (_shakeCall) {
        engine::scheduler::Cancel(_shakeCall);
        _shakeCall = 0;
    }
    if (_failStepCall) {
        engine::scheduler::Cancel(_failStepCall);
        _failStepCall = 0;
    }
}

void Handle::OnDisable() {
    // A move cut short by hiding the character must not allow the next step: only a landing
    // (on brick 1 of a new run, or on the revive brick) does.
    if (engine::Sequence* move = _stepMove.Get(); move && move->IsActive()) {
        // Killing the sequence skips its completion callback, which would otherwise set IsCanStep
        // while the character is hidden.
        move->Kill();
    }
    BindPlayer(false);
    IsFail = false;
    IsCanStep = false;
}

void Handle::OnDestroy() {
    // Another Handle may have become the active one through its own Init; its registration must
    // stay.
    if (ActiveHandle().Get() == this) {
        ActiveHandle().Reset();
    }
}
