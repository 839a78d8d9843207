// CellBase: the behaviour of one brick, on the brick object's logic node (child 0), which also
// carries the brick's sprite, its 2D physics body and its drop animation; child 1 carries the
// collider the character stands on, and a coin lying on the brick is child 2.
//
// When the character (the node named "Player") lands on the brick, the brick allows the first
// step (brick 1), collects the coin lying on it, tells the path where the character stands,
// starts its drop timer (bricks 1 to 4 of a run never drop; in revive mode only the revive
// brick is spared) and lets the path extend itself. When the timer reaches the drop time for the
// current score the standing collider turns pass-through, so the character falls, and the drop
// animation plays; once it has played the brick leaves the path and is destroyed (a coin still
// on it goes with it). Being disabled (returned to the pool, hidden with the path, destroyed)
// puts the brick back to intact: timer stopped, collider solid, animation off, the sprite,
// colour and placement it had at creation.
//
// Also here: the drop-time lookup over the "BrickTimeConfig" table, shared by the path and by
// the packer's check of that table.
//
// Limits: main thread only; expects the brick template's layout above (a brick without its
// standing collider is logged at creation; one without a sprite or animation does without). A
// landing with no path manager, and a coin with no progress manager to credit it, are logged
// and skipped (the coin stays on its brick).
#pragma once

#include <memory>
#include <optional>

#include "data/table_t.h"
#include "engine/animation.h"
#include "engine/component.h"
#include "engine/graphics.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "game/brick_time_config.h"

class MapsMgr;

// The name the character's node must bear for bricks to react to it.
inline constexpr const char* kPlayerNodeName = "Player";

// Drop time by score. Walks the records in row order and answers the `Time` of the first one
// whose `Sorce` is greater than `score` (the threshold is exclusive); past every threshold, the
// `Time` of the record whose `Id` equals the record count, or, in a table without one, of its
// last row (then `usedLastRow` is set). None for a table with no records at all.
struct BrickDropTime {
    float time = 0;
    bool usedLastRow = false;
};
std::optional<BrickDropTime> LookUpBrickDropTime(const TableT<BrickTimeConfig>& table, int score);

// The record the lookup falls back on past the last threshold: the one whose `Id` equals the
// table's record count, or none when the table has no such record.
std::shared_ptr<BrickTimeConfig> BrickTimeFallbackRecord(const TableT<BrickTimeConfig>& table);

class CellBase final : public engine::Cloneable<CellBase> {
public:
    // Bricks with an Id below this never start their drop timer in a normal run.
    static constexpr int kFirstDroppingId = 5;
    // Child indices of the brick object.
    static constexpr int kStandColliderChild = 1;
    static constexpr int kCoinChild = 2;
    // The character's animation parameter, set to 0 on landing.
    static constexpr const char* kStepParameter = "Step";
    // Where the floating coin-gain text appears on the character, and its size.
    static constexpr engine::Vec3 kNumTextPosition{0, 2, 0};
    static constexpr engine::Vec3 kNumTextScale{0.7f, 0.7f, 0.7f};
    // The warning before a drop: over the timer's last kWarnTime seconds the brick reddens in
    // pulses that quicken, toward its own colour times kWarnTint, and stays red as it drops.
    // Only the look changes: the drop comes when the timer says.
    static constexpr float kWarnTime = 0.4f;
    static constexpr engine::Color kWarnTint{1.0f, 0.38f, 0.34f, 1.0f};
    static constexpr int kWarnPulses = 3;

    CellBase() = default;
    CellBase(const CellBase& other);  // the settings; a copy finds its parts again at creation

    int Id = 0;       // brick Id: 1, 2, 3 … in path order within a run
    int Cellkey = 0;  // key of the brick's cell in the logical path

    // Shows the floating coin-gain text above the character.
    void ShowAni();
    // Accumulates the frame time; true (and restarts) once `time` seconds have gathered.
    bool InveralTime(float time);

    bool IsDropping() const { return _isDrop; }
    float CurTime() const { return curTime; }
    const engine::AnimatorStateInfo& Info() const { return info; }
    // How red the warning has the brick now: 0 (not warning) to 1 (dropping).
    float WarningLevel() const { return _warning; }
    // The warning's strength `remaining` seconds before the drop: 0 until kWarnTime before it,
    // then above 0 and pulsing, quickening toward the drop.
    static float WarningAt(float remaining);

    void Awake() override;
    void OnDisable() override;
    void Update() override;
    void OnContactBegin(const engine::Contact& contact) override;
    void OnContactStay(const engine::Contact& contact) override;
    void OnContactEnd(const engine::Contact& contact) override;

private:
    static bool IsPlayer(const engine::Contact& contact);
    // The brick object: the logic node's parent (null for a logic node without one).
    engine::Node* BrickObject() const;
    engine::BoxCollider2D* FindStandCollider() const;
    void CollectCoin(engine::Node& coin);
    void StartOrSkipTimer(MapsMgr& maps);
    void Remove();
    // Tints the sprite for the warning level (its alpha, which the drop animation fades, kept).
    void ShowWarning(float level);

    bool _isDrop = false;
    engine::Ref<engine::BoxCollider2D> _standCollider;
    std::shared_ptr<const engine::Sprite> _startSprite;
    engine::Ref<engine::Animator> _animator;
    engine::AnimatorStateInfo info;
    float curTime = 0;
    // The pose the drop animation changes, as it was at creation.
    engine::Vec3 _startPosition;
    float _startRotation = 0;
    engine::Color _startColor = engine::Color::White();
    float _warning = 0;
};

// A handle to a brick's CellBase, reading null once the brick is gone. The brick's `Id` hides
// the object identity that engine::Ref reads, so the handle is kept through the component base.
class CellBaseRef {
public:
    CellBaseRef() = default;
    CellBaseRef(CellBase* cellBase) : _ref(static_cast<engine::Component*>(cellBase)) {}
    CellBase* Get() const { return static_cast<CellBase*>(_ref.Get()); }
    CellBase* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    engine::Ref<engine::Component> _ref;
};
