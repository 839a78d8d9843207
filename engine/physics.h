// Physics: 2D rigid bodies and box colliders simulated by Box2D, as a System of the engine's
// physics stage. The module owns the Box2D world, keeps it in line with the scene (bodies and
// colliders follow their components' live state and their nodes' placement) and turns Box2D's
// contacts into the components' OnContactBegin / OnContactStay / OnContactEnd hooks.
//
// Units and clock: scene units are metres, rotations degrees about z (radians inside Box2D),
// gravity (0, -9.81). The world steps in fixed steps of 1/60 s from an accumulator of frame
// time; a frame counts for at most 0.25 s and runs at most MaxStepsPerFrame steps (the time
// beyond that is dropped, so a long hitch slows the world down rather than snowballing).
//
// Each step:
//   1. push: every body whose node was moved by code or tweens since the world last saw it is
//      given the velocity that brings it to the node's placement by the end of this frame's
//      steps (a body resting on it is carried and its contact holds); a move of more than
//      TeleportDistance per step (a revive placing the whole path elsewhere) teleports instead.
//      Changed collider geometry (node scale, size, offset, a child moved) is rebuilt here.
//   2. Box2D steps; contacts are only recorded meanwhile.
//   3. pull: each awake dynamic body writes its world position and rotation to its node.
//   4. contact events of the step go out (see Contact). Handlers may destroy nodes, toggle
//      pass-through, switch simulation, enable or disable components or move nodes: the world
//      is not stepping then, and whatever they change is in place before the next step.
//
// Bodies: a RigidBody2D makes a Box2D body when it goes live and removes it when it stops
// being live. Static and kinematic bodies are moved only by their nodes (never by contacts or
// gravity). A static body is a Box2D static body until its node first moves; from then on it
// is a kinematic one, so a static box that code moves still carries what rests on it (the
// switch keeps its contacts going). Static and kinematic bodies meet only dynamic ones.
//
// Colliders: a BoxCollider2D attaches to the body it names (SetAttachedBody: a body on a
// sibling or any other node, as a brick's standing box beside its logic node) or else to the
// nearest live body among its node and its ancestors; one with no such body gets a static body
// of its own. Its shape is the box of
// `size` centred at `offset` in its node's local space, placed by its node's world placement
// (position, rotation, lossy scale) relative to the body. It joins the world when it goes live
// and leaves when it stops being live; a collider whose body leaves moves to the next body up
// (or a body of its own) before the next step.
//
// Limits: one world at a time (PhysicsWorld::Current); main thread only; re-parenting an
// ancestor of a collider's node (not the collider's node itself) under another body is noticed
// only when the collider next goes live; freeze position x and freeze rotation act on dynamic
// bodies only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Node;
class RigidBody2D;
class BoxCollider2D;

namespace physics_internal {
class World;
}

// One side's view of a touching pair, handed to OnContactBegin / Stay / End of the live
// components on this side's collider node and on the node of the body it is attached to (each
// node hears it once, also when they are the same node).
//
// Timing: events are sent after each step, in the order the pairs first touched.
//   begin  the step in which the pair started touching;
//   stay   every later step while it still touches;
//   end    the step after which it no longer touches, for any reason: the bodies parted, a
//          collider turned pass-through, a body's simulation was switched off, a collider or
//          body was disabled or destroyed. A pair that touched and parted within one step hears
//          begin then end. A pair that stops and touches again between two dispatches (a
//          collider rebuilt, a body switched off and on again in one frame) hears stay: it
//          never stopped as far as the game can see.
// After a destruction the handles of the destroyed side read null in the end event.
struct Contact {
    // The other side: its body's node (its collider's node when the collider has a body of
    // its own), its collider, and its body component (null for a collider without one).
    Ref<Node> other;
    Ref<BoxCollider2D> otherCollider;
    Ref<RigidBody2D> otherBody;
    // This side's collider.
    Ref<BoxCollider2D> collider;
    // Unit normal pointing from the other collider towards this one (a body standing on a box
    // sees (0, 1)); and the middle of the touching points, in world units. An end carries the
    // values of the pair's last begin or stay.
    Vec2 normal;
    Vec2 point;
};

class PhysicsWorld final : public System {
  public:
    static constexpr float kFixedStep = 1.0f / 60.0f;
    static constexpr float kMaxFrameTime = 0.25f;

    // Becomes the current world; picks up bodies and colliders already live in the scene.
    PhysicsWorld();
    // Removes every body from Box2D (the components stay, detached) and leaves the engine's
    // system list.
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The current world, or null.
    static PhysicsWorld* Current();

    // The engine's physics stage: runs the fixed steps this frame's time allows.
    void Physics(float frameTime) override;

    Vec2 Gravity() const;
    void SetGravity(Vec2 gravity);
    int MaxStepsPerFrame() const { return maxStepsPerFrame_; }
    void SetMaxStepsPerFrame(int steps);  // at least 1
    float TeleportDistance() const { return teleportDistance_; }
    void SetTeleportDistance(float metresPerStep);

    // Steps taken since the world was made.
    std::int64_t StepCount() const { return stepCount_; }
    // Box2D bodies in the world (bodies of colliders without a body included).
    int BodyCount() const;

  private:
    std::unique_ptr<physics_internal::World> world_;
    double accumulator_ = 0;
    int maxStepsPerFrame_ = 8;
    float teleportDistance_ = 2.0f;
    std::int64_t stepCount_ = 0;
};

class RigidBody2D final : public Cloneable<RigidBody2D> {
  public:
    enum class Type { Dynamic, Kinematic, Static };

    RigidBody2D() = default;
    RigidBody2D(const RigidBody2D& other);  // the settings; never the world state
    ~RigidBody2D() override;

    // Off: the body leaves the simulation (no gravity, no contacts; its touching pairs end),
    // its node may be moved freely. On again: it comes back at its node's placement, at rest.
    bool Simulated() const { return simulated_; }
    void SetSimulated(bool simulated);
    Type BodyType() const { return type_; }
    void SetBodyType(Type type);
    float GravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    // The body's world x stays where its node puts it: neither contacts, gravity nor velocity
    // move it (code moving the node still does). Enforced after each step, as Box2D has no
    // axis lock; the body's x velocity reads 0.
    bool FreezePositionX() const { return freezePositionX_; }
    void SetFreezePositionX(bool freeze);
    bool FreezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    // Linear velocity in metres per second; zero while the body is not simulated or not in a
    // world (setting it then is logged and ignored).
    Vec2 Velocity() const;
    void SetVelocity(Vec2 velocity);

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class physics_internal::World;
    int slot_ = -1;  // the body's record in the current world, -1 when not in one
    Type type_ = Type::Dynamic;
    float gravityScale_ = 1;
    bool simulated_ = true;
    bool freezePositionX_ = false;
    bool freezeRotation_ = false;
};

class BoxCollider2D final : public Cloneable<BoxCollider2D> {
  public:
    BoxCollider2D() = default;
    BoxCollider2D(const BoxCollider2D& other);  // the settings; never the world state
    ~BoxCollider2D() override;

    // The box in the node's local space: full width and height, and its centre. A box that
    // comes out thinner than 1 cm in the world is widened to 1 cm (logged once).
    Vec2 Size() const { return size_; }
    void SetSize(Vec2 size);
    Vec2 Offset() const { return offset_; }
    void SetOffset(Vec2 offset);
    float Friction() const { return friction_; }
    void SetFriction(float friction);

    // Pass-through: the collider stays in the world (it keeps following its node and counts
    // toward its body's mass) but meets nothing: bodies pass through it and it starts no
    // contact, so it sends no begin or stay. Pairs touching it when it turns pass-through end
    // (the end is sent after the next step). Turned solid again while overlapping something,
    // the pair begins after the next step.
    bool PassThrough() const { return passThrough_; }
    void SetPassThrough(bool passThrough);

    // The body this collider belongs to when it is not the nearest one up its own tree (null:
    // the nearest). While the named body is not live, the collider falls back to the nearest.
    // A clone of a tree that holds both points at the copy of the body.
    RigidBody2D* AttachedBody() const { return attachedBody_.Get(); }
    void SetAttachedBody(RigidBody2D* body);
    void RemapReferences(const CloneMap& map) override;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class physics_internal::World;
    Ref<RigidBody2D> attachedBody_;
    int slot_ = -1;  // the collider's record in the current world, -1 when not in one
    Vec2 size_{1, 1};
    Vec2 offset_;
    float friction_ = 0.4f;
    bool passThrough_ = false;
};

}  // namespace engine
