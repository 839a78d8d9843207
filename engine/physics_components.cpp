// RigidBody2D and BoxCollider2D: settings kept on the component, applied to the current world
// while the component is in it.
#include <cmath>

#include "engine/internal/physics_world.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/physics.h"

namespace engine {
namespace {

using physics_internal::World;

// The world the component is in, or null when it is in none.
World* WorldOf(int slot) {
    // A slot of -1 gives null even while a world exists; the setters then just store their value
    // on the component.
    return slot >= 0 ? World::Current() : nullptr;
}

// Infinity is refused as well as NaN, and one bad coordinate rejects the whole vector.
bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

// --- RigidBody2D -----------------------------------------------------------------------

RigidBody2D::RigidBody2D(const RigidBody2D& other)
    : Cloneable<RigidBody2D>(other),
      type_(other.type_),
      gravityScale_(other.gravityScale_),
      simulated_(other.simulated_),
      freezePositionX_(other.freezePositionX_),
      freezeRotation_(other.freezeRotation_) {}

// Covers a body freed while it still holds a slot. Once it has left the world slot_ is -1, so
// nothing happens here after OnDisable has removed it.
RigidBody2D::~RigidBody2D() {
    if (World* world = WorldOf(slot_)) {
        world->RemoveBody(*this);
    }
}

void RigidBody2D::OnEnable() {
    // Asks for the current world directly: slot_ is normally still -1 at this point, and WorldOf
    // would answer null.
    World* world = World::Current();
    if (!world) {
        log::Warning(
            Format("RigidBody2D on '{0}': no physics world exists; the body is not "
                   "simulated",
                   GetNode().Name()));
        return;
    }
    // A body that already holds a slot is left as it is, so it does not get a second record.
    if (slot_ < 0) {
        world->AddBody(*this);
    }
}

void RigidBody2D::OnDisable() {
    if (World* world = WorldOf(slot_)) {
        world->RemoveBody(*this);
    }
}

void RigidBody2D::SetSimulated(bool simulated) {
    if (simulated_ == simulated) {
        return;
    }
    // Stored before the call because ApplySimulated is handed only the component and can learn the
    // new state only from there.
    simulated_ = simulated;
    if (World* world = WorldOf(slot_)) {
        world->ApplySimulated(*this);
    }
}

void RigidBody2D::SetBodyType(Type type) {
    if (type_ == type) {
        return;
    }
    type_ = type;
    if (World* world = WorldOf(slot_)) {
        // A new type goes through RebuildBody, unlike gravity scale and the freeze flags, which
        // use ApplyBodySettings.
        world->RebuildBody(*this);
    }
}

void RigidBody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale)) {
        log::Warning(Format("RigidBody2D: gravity scale {0} ignored (not a number)", scale));
        return;
    }
    gravityScale_ = scale;
    if (World* world = WorldOf(slot_)) {
        world->ApplyBodySettings(*this);
    }
}

void RigidBody2D::SetFreezePositionX(bool freeze) {
    freezePositionX_ = freeze;
    if (World* world = WorldOf(slot_)) {
        world->ApplyBodySettings(*this);
    }
}

void RigidBody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (World* world = WorldOf(slot_)) {
        world->ApplyBodySettings(*this);
    }
}

Vec2 RigidBody2D::Velocity() const {
    World* world = WorldOf(slot_);
    // Holding a slot is not enough: a body with simulation off reads (0, 0) without the world
    // being asked.
    return world && simulated_ ? world->Velocity(*this) : Vec2{};
}

void RigidBody2D::SetVelocity(Vec2 velocity) {
    World* world = WorldOf(slot_);
    // The first failing test picks the message. A null result also proves that world is not null,
    // which the call at the end relies on.
    const char* why = !world              ? "the body is not in a physics world"
                      : !simulated_       ? "the body is not simulated"
                      : !Finite(velocity) ? "not a number"
                                          : nullptr;
    if (why) {
        log::Warning(Format("RigidBody2D: velocity ignored ({0})", why));
        return;
    }
    world->SetVelocity(*this, velocity);
}

// --- BoxCollider2D ---------------------------------------------------------------------

BoxCollider2D::BoxCollider2D(const BoxCollider2D& other)
    : Cloneable<BoxCollider2D>(other),
      attachedBody_(other.attachedBody_),
      size_(other.size_),
      offset_(other.offset_),
      friction_(other.friction_),
      passThrough_(other.passThrough_) {}

BoxCollider2D::~BoxCollider2D() {
    if (World* world = WorldOf(slot_)) {
        world->RemoveCollider(*this);
    }
}

void BoxCollider2D::OnEnable() {
    World* world = World::Current();
    if (!world) {
        log::Warning(
            Format("BoxCollider2D on '{0}': no physics world exists; the collider "
                   "meets nothing",
                   GetNode().Name()));
        return;
    }
    if (slot_ < 0) {
        world->AddCollider(*this);
    }
}

void BoxCollider2D::OnDisable() {
    if (World* world = WorldOf(slot_)) {
        world->RemoveCollider(*this);
    }
}

void BoxCollider2D::SetSize(Vec2 size) {
    if (!Finite(size)) {
        log::Warning("BoxCollider2D: size ignored (not a number)");
        return;
    }
    size_ = size;
    // The new box does not reach Box2D in this call; the shape is rebuilt in the push of the next
    // step.
    if (World* world = WorldOf(slot_)) {
        world->MarkShapeDirty(*this);
    }
}

void BoxCollider2D::SetOffset(Vec2 offset) {
    if (!Finite(offset)) {
        log::Warning("BoxCollider2D: offset ignored (not a number)");
        return;
    }
    offset_ = offset;
    if (World* world = WorldOf(slot_)) {
        world->MarkShapeDirty(*this);
    }
}

void BoxCollider2D::SetFriction(float friction) {
    // Comparisons with NaN are false, so the first test refuses NaN along with negatives such as
    // -0.1; isfinite adds infinity. Zero is accepted.
    if (!(friction >= 0) || !std::isfinite(friction)) {
        log::Warning(Format("BoxCollider2D: friction {0} ignored (needs a number >= 0)", friction));
        return;
    }
    friction_ = friction;
    if (World* world = WorldOf(slot_)) {
        world->MarkShapeDirty(*this);
    }
}

void BoxCollider2D::SetPassThrough(bool passThrough) {
    if (passThrough_ == passThrough) {
        return;
    }
    passThrough_ = passThrough;
    if (World* world = WorldOf(slot_)) {
        world->ApplyPassThrough(*this);
    }
}

void BoxCollider2D::SetAttachedBody(RigidBody2D* body) {
    // Held as a weak handle, so the named body may be freed first and then reads as null. Naming
    // the same body again is not filtered out and still calls Reattach.
    attachedBody_ = body;
    if (World* world = WorldOf(slot_)) {
        world->Reattach(*this);
    }
}

// The copy constructor carries over the source's handle, which is the key Remap looks up. A body
// inside the cloned tree is swapped for its copy; one outside it stays, so source and copy then
// name the same body.
void BoxCollider2D::RemapReferences(const CloneMap& map) { attachedBody_ = map.Remap(attachedBody_); }

}  // namespace engine
