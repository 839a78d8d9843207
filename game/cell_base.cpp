/*
 * Carries a brick from the landing of the character to its removal. A landing sets _isDrop; Update
 * then gathers curTime up to the path's drop time, lets the character fall through and enables the
 * animator, whose enabled state from there on marks the brick as dropping. Once the clip has
 * played, Remove takes the brick off the path and destroys it. OnDisable undoes all this from the
 * look and placement saved in Awake, so Awake has to run before it. The table lookups at the top
 * touch no brick state.
 */
#include "game/cell_base.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/time.h"
#include "game/collection/audios_mgr.h"
#include "game/collection/role_mgr.h"
#include "game/collection/role_sound.h"
#include "game/game_access.h"
#include "game/handle.h"
#include "game/maps_mgr.h"
#include "game/num_text_ani.h"
#include "game/reward_type.h"
#include "game/run_stats.h"
#include "game/screen_links.h"
#include "game/user_mgr.h"
#include "pools/pool_mgr.h"

std::shared_ptr<BrickTimeConfig> BrickTimeFallbackRecord(const TableT<BrickTimeConfig>& table) {
    const int count = table.count();
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (std::shared_ptr<BrickTimeConfig> record = *it; record && record->Id == count) {
            return record;
        }
    }
    return nullptr;
}

std::optional<BrickDropTime> LookUpBrickDropTime(const TableT<BrickTimeConfig>& table, int score) {
    std::shared_ptr<BrickTimeConfig> last;
    for (auto it = table.begin(); it != table.end(); ++it) {
        std::shared_ptr<BrickTimeConfig> record = *it;
        if (!record) {
            continue;
        }
        // The first match wins, so thresholds must rise from row to row: with 10 then 20, score 9
        // takes the first row and score 10 the second. A 10 placed after a 20 would never be
        // picked here.
        if (record->Sorce > score) {
            return BrickDropTime{record->Time, false};
        }
        last = std::move(record);
    }
    if (std::shared_ptr<BrickTimeConfig> fallback = BrickTimeFallbackRecord(table)) {
        return BrickDropTime{fallback->Time, false};
    }
    if (last) {
        return BrickDropTime{last->Time, true};
    }
    return std::nullopt;
}

// Timer, warning and saved pose start at their defaults even when the source brick is mid-drop. A
// new setting that clones must keep has to be added to this list.
CellBase::CellBase(const CellBase& other)
    : Cloneable(other), Id(other.Id), Cellkey(other.Cellkey) {}

engine::Node* CellBase::BrickObject() const {
    return GetNode().Parent();
}

engine::BoxCollider2D* CellBase::FindStandCollider() const {
    engine::Node* brick = BrickObject();
    if (!brick || brick->ChildCount() <= kStandColliderChild) {
        return nullptr;
    }
    return brick->GetChild(kStandColliderChild)->GetComponent<engine::BoxCollider2D>();
}

void CellBase::Awake() {
    _standCollider = FindStandCollider();
    if (!_standCollider) {
        engine::log::Error("CellBase: the brick object has no standing collider on child 1");
    }
    auto* sprite = GetComponent<engine::SpriteRenderer>();
    _startSprite = sprite ? sprite->GetSprite() : nullptr;
    _startColor = sprite ? sprite->GetColor() : engine::Color::White();
    _startPosition = GetNode().LocalPosition();
    _startRotation = GetNode().LocalRotation();
    _animator = GetComponent<engine::Animator>();
    if (_animator) {
        info = _animator->GetCurrentStateInfo(0);
    }
}

void CellBase::OnDisable() {
    _isDrop = false;
    if (auto* body = GetComponent<engine::RigidBody2D>()) {
        body->SetSimulated(true);
    }
    curTime = 0;
    // Looked up again rather than reusing the reference from Awake, so the reset reaches the
    // collider that is on the brick now.
    _standCollider = FindStandCollider();
    if (_standCollider) {
        _standCollider->SetPassThrough(false);
    }
    // Update reads an enabled animator as a running drop; left on, a brick shown again would go on
    // to Remove itself.
    if (_animator) {
        _animator->SetEnabled(false);
    }
    // The drop animation moves and fades the brick; a brick put back to intact (into its pool,
    // or shown again after the revive dialog) must look and sit as it did when it was made.
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) {
        sprite->SetSprite(_startSprite);
        sprite->SetColor(_startColor);
    }
    GetNode().SetLocalPosition(_startPosition);
    GetNode().SetLocalRotation(_startRotation);
    // Must be reset together with the colour: ShowWarning skips a level equal to _warning, so a
    // stale value could leave the next warning undrawn.
    _warning = 0;
}

// Counts in the same curTime as the drop timer, so the two cannot run independently on one brick.
// Time beyond the interval is discarded, not carried over.
bool CellBase::InveralTime(float time) {
    curTime += engine::time::Delta();
    if (curTime >= time) {
        curTime = 0;
        return true;
    }
    return false;
}

void CellBase::Update() {
    // Stays null unless the timer is running; with no path manager the timer pauses and keeps its
    // curTime.
    MapsMgr* maps = _isDrop ? game_access::Find(&GameController::MapsMgr) : nullptr;
    if (maps) {
        const float t = curTime + engine::time::Delta();
        // The drop time is asked for every frame, so a change while the timer runs applies to this
        // brick too.
        if (t >= maps->CurTimeDrop()) {
            curTime = 0;
            if (_animator) {
                _animator->SetEnabled(true);
            }
            if (_standCollider) {
                _standCollider->SetPassThrough(true);
            }
        } else {
            curTime = t;
        }
    }
    // Read after the timer step, so the drop frame itself shows full red. It is tested before the
    // countdown because curTime is already back at 0, which would read as a full wait ahead.
    const bool dropping = _animator && _animator->Enabled();
    if (dropping) {
        ShowWarning(1);
    } else if (maps) {
        ShowWarning(WarningAt(maps->CurTimeDrop() - curTime));
    }
    if (dropping) {
        info = _animator->GetCurrentStateInfo(0);
        if (info.normalizedTime >= 1) {
            Remove();
        }
    }
}

float CellBase::WarningAt(float remaining) {
    if (remaining > kWarnTime) {
        return 0;
    }
    const float u = std::clamp(1 - remaining / kWarnTime, 0.0f, 1.0f);
    // Reddish at once, deeper toward the drop, with pulses that come faster and faster.
    const float depth = 0.45f + 0.55f * u;
    // Squaring u makes the pulses quicken. With 0.4 s left the result is 0.45; with 0.2 s, u is
    // 0.5, the cosine 0 and the result 0.725 * 0.7, about 0.51; at 0 s it is 1, matching the level
    // used while dropping. That match needs a whole number of pulses.
    const float phase = 2 * 3.14159265f * kWarnPulses * u * u;
    return depth * (0.7f + 0.3f * std::cos(phase));
}

void CellBase::ShowWarning(float level) {
    if (level == _warning) {
        return;
    }
    _warning = level;
    auto* sprite = GetComponent<engine::SpriteRenderer>();
    if (!sprite) {
        return;
    }
    // Mixes from the saved colour, not the current one, so repeated calls do not darken the brick
    // further. At level 0.5 a tint of 0.38 scales a channel by 0.69.
    auto mix = [level](float from, float tint) { return from * (1 - level + level * tint); };
    const engine::Color now = sprite->GetColor();
    sprite->SetColor({mix(_startColor.r, kWarnTint.r), mix(_startColor.g, kWarnTint.g),
                      mix(_startColor.b, kWarnTint.b), now.a});
}

void CellBase::Remove() {
    // The path lets go of the brick first, while this component and its Cellkey are still valid.
    if (MapsMgr* maps = game_access::Find(&GameController::MapsMgr)) {
        maps->SetCellNull(Cellkey);
        maps->ClearCellBaes(*this);
    }
    engine::Node* brick = BrickObject();
    engine::Node& target = brick ? *brick : GetNode();
    target.SetActive(false);
    target.Destroy();
}

bool CellBase::IsPlayer(const engine::Contact& contact) {
    return contact.other && contact.other->Name() == kPlayerNodeName;
}

void CellBase::OnContactBegin(const engine::Contact& contact) {
    if (!IsPlayer(contact)) {
        return;
    }
    MapsMgr* maps = game_access::Need(&GameController::MapsMgr, "CellBase.OnContactBegin");
    if (!maps) {
        return;
    }
    Handle* handle = Handle::instance();
    if (Id == 1 && handle) {
        handle->IsCanStep = true;
    }
    if (engine::Node* brick = BrickObject(); brick && brick->ChildCount() > kCoinChild) {
        CollectCoin(*brick->GetChild(kCoinChild));
    }
    if (engine::Node* player = contact.other.Get(); player && player->ChildCount() > 0) {
        if (auto* animator = player->GetChild(0)->GetComponent<engine::Animator>();
            animator && animator->Enabled()) {
            animator->SetInteger(kStepParameter, 0);
        }
    }
    // False means the character is on a brick; OnContactEnd sets true when it leaves one.
    maps->SetIsInCell(false);
    maps->SetCurCellId(Id);
    StartOrSkipTimer(*maps);
    maps->ReshCreatCell();
}

void CellBase::StartOrSkipTimer(MapsMgr& maps) {
    if (maps.IsResurgence) {
        CellBase* reviveBrick = maps.GetNextRecCellbase();
        if (reviveBrick && reviveBrick->Id == Id) {
            if (Handle* handle = Handle::instance()) {
                handle->IsCanStep = true;
            }
        } else {
            // The first-bricks exemption does not apply in revive mode: brick 3 starts its timer
            // too unless it is the revive brick. Landing again on a timed brick does not restart
            // curTime.
            _isDrop = true;
        }
        return;
    }
    if (Id >= kFirstDroppingId) {
        _isDrop = true;
    }
}

void CellBase::CollectCoin(engine::Node& coin) {
    // A coin taken with nobody to credit would be lost: it stays on the brick.
    UserMgr* user = game_access::Need(&GameController::UserMgr, "CellBase.CollectCoin");
    if (!user) {
        return;
    }
    // Without a role manager just the sound is skipped; the coin still counts.
    if (RoleMgr* roles = game_access::Find(&GameController::RoleMgr)) {
        AudiosMgr::Instance()->PlayRoleSound(roles->CurRoleConfig(), RoleSound::PickUpSound);
    }
    PoolMgr::Instance()->PutPoolObj(PoolType::Coin, &coin);
    user->OnAddCurrency(1, RewardType::coin);
    RunStats::Current().CoinCollected();
    Tell(ScreenLinks::Current().CoinsChanged);
    ShowAni();
}

void CellBase::OnContactStay(const engine::Contact& contact) {
    if (!IsPlayer(contact)) {
        return;
    }
    if (MapsMgr* maps = game_access::Find(&GameController::MapsMgr)) {
        // Repeated during contact: if leaving the previous brick is reported after landing on this
        // one, this puts the flag back to false.
        maps->SetIsInCell(false);
    }
}

void CellBase::OnContactEnd(const engine::Contact& contact) {
    if (!IsPlayer(contact)) {
        return;
    }
    if (MapsMgr* maps = game_access::Find(&GameController::MapsMgr)) {
        maps->SetIsInCell(true);
    }
}

void CellBase::ShowAni() {
    GameController* game = game_access::Find();
    engine::Node* player = game ? game->Player.Get() : nullptr;
    if (!player) {
        return;
    }
    // The coin is already credited by now, so a failed pool costs only the floating text.
    engine::Node* text =
        TryPool([] { return PoolMgr::Instance()->GetPoolObj(PoolType::TipsCoin, true); });
    if (!text) {
        return;
    }
    text->SetParent(player, false);
    text->SetLocalScale(kNumTextScale);
    text->SetLocalPosition(kNumTextPosition);
    if (auto* ani = text->GetComponent<NumTextAni>()) {
        ani->ShowAni();
    }
}
