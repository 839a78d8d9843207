// Contact bookkeeping of the physics world: Box2D reports pairs that start and stop touching
// while it steps; this records them without touching the world, and after the step turns the
// record into begin / stay / end events for the components (see Contact in engine/physics.h).
//
// Pairs are named by the serial numbers of their two colliders, which are never reused, so a
// pair survives its Box2D contact being remade (a fixture rebuilt, a body switched off and on)
// and a collider that is gone can still be told apart from a new one.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Node;
class RigidBody2D;
class BoxCollider2D;
}  // namespace engine

namespace engine::physics_internal {

class World;

// One side of a pair as the events report it.
struct ContactSide {
    Ref<BoxCollider2D> collider;
    Ref<Node> colliderNode;
    Ref<Node> bodyNode;     // the node of the body it is attached to (== colliderNode for its own)
    Ref<RigidBody2D> body;  // null for a collider with a body of its own
};

class ContactTracker final : public b2ContactListener {
public:
    explicit ContactTracker(World& world) : world_(world) {}

    // Box2D callbacks: record only.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    // After a step: turns the record into this step's events and forgets pairs that ended.
    void Collect();
    // Sends the collected events to the components. Handlers may change the world freely.
    void Dispatch();

    // Pairs touching now.
    int TouchingCount() const;

private:
    enum class Kind : std::uint8_t { Begin, Stay, End };
    struct Pair {
        std::uint64_t key = 0;
        ContactSide side[2];           // side 0 has the lower collider serial
        b2Contact* contact = nullptr;  // the Box2D contact while touching, else null
        bool fixtureAIsSide0 = true;
        bool reported = false;  // begin sent, end not yet
        bool began = false;     // Box2D reported a begin since the last dispatch
        Vec2 normal;            // from side 0 towards side 1
        Vec2 point;
    };
    struct Event {
        Kind kind;
        ContactSide side[2];
        Vec2 normal;
        Vec2 point;
    };

    void MeasureGeometry(Pair& pair) const;
    void Deliver(const Event& event, int self) const;

    World& world_;
    std::vector<Pair> pairs_;  // in the order they first touched
    std::unordered_map<std::uint64_t, std::size_t> index_;
    std::vector<Event> events_;
    bool dispatching_ = false;
};

}  // namespace engine::physics_internal
