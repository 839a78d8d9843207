// The Box2D side of the physics module: the b2World, one record per body and per collider,
// and the work of keeping them in line with the scene around each step (push node placements
// in, pull dynamic bodies out, rebuild changed shapes). Only the physics sources include this.
//
// Records live in slot vectors; components name their record by slot index, Box2D fixtures by
// slot index + 1 in their user data. Records hold Ref handles to nodes and components, never
// raw pointers, and every walk is in slot order so two worlds fed the same calls stay equal.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "engine/internal/physics_contacts.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class RigidBody2D;
class BoxCollider2D;
}  // namespace engine

namespace engine::physics_internal {

struct BodyRecord {
    bool inUse = false;
    b2Body* body = nullptr;
    Ref<Node> node;
    Ref<RigidBody2D> rigid;      // null: the body of a collider that has none
    std::vector<int> colliders;  // slots of the colliders attached to it
    // The node's placement as last pushed in or pulled out: its local values while it is a
    // root (comparing them needs no matrix), its world placement while it has a parent.
    bool lastWasRoot = false;
    Vec3 lastLocalPosition;
    float lastLocalRotation = 0;
    Vec3 lastLocalScale;
    Affine lastWorld;
    bool freezeX = false;  // the body's freezes, kept here for the per-step walks
    bool freezeRotation = false;
    b2Vec2 pulledPosition{0, 0};  // body placement last written to the node
    float pulledAngle = 0;
    float frozenX = 0;   // x a freeze-position-x body is held at during this step
    int coastSteps = 0;  // steps a kinematic push still has to run before the body stops
    bool warnedBadPlacement = false;
};

struct ColliderRecord {
    bool inUse = false;
    std::uint32_t serial = 0;  // never reused: names the collider in contact pairs
    b2Fixture* fixture = nullptr;
    int body = -1;         // slot of its body; -1 while it waits for one
    bool ownBody = false;  // the body was made for this collider alone
    Ref<BoxCollider2D> collider;
    Ref<Node> node;
    ObjectId parentId;   // the node's parent when attached, to notice re-parenting
    Affine placement;    // the node's placement in the body's frame, as last built
    bool dirty = false;  // size, offset or friction changed since the last build
    bool warnedThin = false;
};

class World {
public:
    explicit World(b2Vec2 gravity);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of the current PhysicsWorld, or null.
    static World* Current();

    void AddLiveComponents();  // bodies and colliders already live in the scene
    void DetachAll();          // forget every component (the world is going away)

    void AddBody(RigidBody2D& rigid);
    void RemoveBody(RigidBody2D& rigid);
    void RebuildBody(RigidBody2D& rigid);        // body type changed
    void ApplyBodySettings(RigidBody2D& rigid);  // gravity scale, freezes
    void ApplySimulated(RigidBody2D& rigid);
    Vec2 Velocity(const RigidBody2D& rigid) const;
    void SetVelocity(RigidBody2D& rigid, Vec2 velocity);

    void AddCollider(BoxCollider2D& collider);
    void RemoveCollider(BoxCollider2D& collider);
    void MarkShapeDirty(BoxCollider2D& collider);
    void ApplyPassThrough(BoxCollider2D& collider);
    void Reattach(BoxCollider2D& collider);  // its named body changed

    // One fixed step: push, Box2D, pull, contact events. `stepsLeft` counts this step and the
    // ones after it in this frame; pushes spread a node's move over them.
    void Step(float dt, int stepsLeft, float teleportPerStep);

    b2World& Box2D() { return world_; }
    int TouchingPairs() const { return contacts_.TouchingCount(); }

    // For the contact tracker: the collider a fixture belongs to.
    bool DescribeFixture(b2Fixture* fixture, std::uint32_t& serial, ContactSide& side) const;

private:
    int NewBodySlot();
    int NewColliderSlot();
    void FreeBodySlot(int slot);
    int NearestBody(Node* node) const;
    // The body a collider belongs to: the one it names, if live, else the nearest up its tree.
    int BodyFor(const BoxCollider2D& collider) const;
    b2Body* CreateB2Body(int slot, Node& node, b2BodyType type);
    void Attach(int colliderSlot);
    void Detach(int colliderSlot);
    void BuildFixture(int colliderSlot, const Affine& placement);
    void PushBody(int slot, const Affine& nodeWorld, int stepsLeft, float teleportPerStep,
                  b2Transform& frame);
    void MakeKinematic(int slot);
    static bool NodeMoved(const BodyRecord& rec, const Node& node);
    static void RememberPlacement(BodyRecord& rec, const Node& node, const Affine& world);
    void PreStep(int stepsLeft, float teleportPerStep);
    void PostStep();

    b2World world_;
    ContactTracker contacts_;
    std::vector<BodyRecord> bodies_;
    std::vector<int> freeBodies_;
    std::vector<ColliderRecord> colliders_;
    std::vector<int> freeColliders_;
    std::vector<int> waiting_;  // collider slots whose body left; attached before the next step
    std::vector<int> rehome_;   // scratch: colliders whose node changed parent
    std::uint32_t nextSerial_ = 1;
    bool stepping_ = false;
};

}  // namespace engine::physics_internal
