/*
 * Registers rigid bodies and box colliders with Box2D and carries later changes to them over.
 * AddBody and AddCollider give a component a slot, kept in its slot_ with -1 for none; Attach then
 * asks BodyFor for the collider's body, makes a static one if there is none, and has BuildFixture
 * shape the box. Removing a body parks its colliders in waiting_, from which PreStep or
 * RebuildBody attaches them again. Bodies must be registered before colliders to avoid throwaway
 * static ones. Methods that take a registered component index by its slot_ unchecked, so it must
 * not be -1.
 */
#include "engine/internal/physics_world.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/assert.h"
#include "engine/internal/physics_math.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/physics.h"
#include "engine/scene.h"

namespace engine::physics_internal {
namespace {

World* gWorld = nullptr;

// The thinnest box side Box2D is given; thinner boxes are widened (its polygons need area).
constexpr float kMinSide = 0.01f;
// Static is handled after the switch, so a value outside the enum also ends up as a static body.
b2BodyType ToBox2D(RigidBody2D::Type type) {
    switch (type) {
        case RigidBody2D::Type::Dynamic:
            return b2_dynamicBody;
        case RigidBody2D::Type::Kinematic:
            return b2_kinematicBody;
        case RigidBody2D::Type::Static:
            break;
    }
    // Until its node first moves; then it becomes kinematic (see MakeKinematic).
    return b2_staticBody;
}

// Box2D lets two fixtures touch when each one's mask shares a bit with the other's category. With
// both at zero no pair passes; the default filter meets every other default one.
b2Filter FilterFor(bool passThrough) {
    b2Filter filter;
    if (passThrough) {
        filter.categoryBits = 0;
        filter.maskBits = 0;
    }
    return filter;
}

}  // namespace

World::World(b2Vec2 gravity) : world_(gravity), contacts_(*this) {
    BH_ASSERT(!gWorld, "one physics world at a time");
    world_.SetContactListener(&contacts_);
    gWorld = this;
}

// Members are destroyed in reverse order, so contacts_ goes before world_; clearing the listener
// first keeps world_ from pointing at a dead tracker.
World::~World() {
    world_.SetContactListener(nullptr);
    gWorld = nullptr;
}

World* World::Current() {
    return gWorld;
}

// Takes in what was live before this world existed. Components that already have a slot are
// skipped, so none is registered twice, and without a current scene nothing happens.
void World::AddLiveComponents() {
    if (!Scene::HasCurrent()) {
        return;
    }
    Scene& scene = Scene::Current();
    std::vector<RigidBody2D*> rigids;
    std::vector<BoxCollider2D*> boxes;
    for (int i = 0; i < scene.RootCount(); ++i) {
        scene.GetRoot(i)->GetComponentsInChildren(rigids);
        scene.GetRoot(i)->GetComponentsInChildren(boxes);
    }
    // Bodies first, so that colliders find them rather than making bodies of their own.
    for (RigidBody2D* rigid : rigids) {
        if (rigid->IsLive() && rigid->slot_ < 0) {
            AddBody(*rigid);
        }
    }
    for (BoxCollider2D* box : boxes) {
        if (box->IsLive() && box->slot_ < 0) {
            AddCollider(*box);
        }
    }
}

// Only the components are told; records and Box2D objects stay for the destructor. With slot_ back
// at -1, a later world's AddLiveComponents will take them in again.
void World::DetachAll() {
    for (BodyRecord& rec : bodies_) {
        if (RigidBody2D* rigid = rec.rigid.Get()) {
            rigid->slot_ = -1;
        }
    }
    for (ColliderRecord& rec : colliders_) {
        if (BoxCollider2D* box = rec.collider.Get()) {
            box->slot_ = -1;
        }
    }
}

// --- slots -----------------------------------------------------------------------------

int World::NewBodySlot() {
    // The slot freed last is reused first: after freeing 2 and then 5, the next calls give 5, 2
    // and then a new one at the end. Growing the vector can move it, so a BodyRecord reference
    // held across this call may dangle.
    int slot;
    if (!freeBodies_.empty()) {
        slot = freeBodies_.back();
        freeBodies_.pop_back();
    } else {
        slot = static_cast<int>(bodies_.size());
        bodies_.emplace_back();
    }
    bodies_[static_cast<std::size_t>(slot)] = BodyRecord{};
    bodies_[static_cast<std::size_t>(slot)].inUse = true;
    return slot;
}

int World::NewColliderSlot() {
    int slot;
    if (!freeColliders_.empty()) {
        slot = freeColliders_.back();
        freeColliders_.pop_back();
    } else {
        slot = static_cast<int>(colliders_.size());
        colliders_.emplace_back();
    }
    // A reused slot starts from a blank record, so no warning flag or placement of the former
    // collider carries over. The caller still has to set the serial.
    colliders_[static_cast<std::size_t>(slot)] = ColliderRecord{};
    colliders_[static_cast<std::size_t>(slot)].inUse = true;
    return slot;
}

// Clears the record, with its collider list and its b2Body pointer, so the caller must have
// destroyed the body and finished with the list.
void World::FreeBodySlot(int slot) {
    bodies_[static_cast<std::size_t>(slot)] = BodyRecord{};
    freeBodies_.push_back(slot);
}

// --- bodies ----------------------------------------------------------------------------

b2Body* World::CreateB2Body(int slot, Node& node, b2BodyType type) {
    // The slot's rigid must be set before this call, because the settings are read through it.
    // When it is null, Box2D's defaults stand: enabled, full gravity, free to turn.
    BodyRecord& rec = bodies_[static_cast<std::size_t>(slot)];
    const Affine world = node.LocalToWorld();
    b2BodyDef def;
    def.type = type;
    if (Finite(world)) {
        def.position.Set(world.tx, world.ty);
        def.angle = node.Rotation() * kDegToRad;
    } else {
        log::Error(Format("Physics: '{0}' has no valid placement; its body starts at the origin",
                          node.Name()));
    }
    // One is added so that 0 can mean untagged.
    def.userData.pointer = static_cast<std::uintptr_t>(slot) + 1;
    if (RigidBody2D* rigid = rec.rigid.Get()) {
        def.gravityScale = rigid->GravityScale();
        def.enabled = rigid->Simulated();
        // Freezes count only for dynamic bodies; a kinematic one has to follow its node on every
        // axis.
        rec.freezeX = type == b2_dynamicBody && rigid->FreezePositionX();
        rec.freezeRotation = type == b2_dynamicBody && rigid->FreezeRotation();
        def.fixedRotation = rec.freezeRotation;
    }
    rec.body = world_.CreateBody(&def);
    // The starting placement is recorded as both pushed and pulled, so the first PreStep sees no
    // move and PostStep writes to the node only once the body has really moved.
    RememberPlacement(rec, node, world);
    rec.pulledPosition = rec.body->GetPosition();
    rec.pulledAngle = rec.body->GetAngle();
    rec.frozenX = rec.pulledPosition.x;
    return rec.body;
}

void World::AddBody(RigidBody2D& rigid) {
    BH_ASSERT(!stepping_, "physics changed while Box2D steps");
    Node& node = rigid.GetNode();
    for (const auto& c : node.Components()) {
        auto* other = dynamic_cast<RigidBody2D*>(c.get());
        // One body per node. The ignored component keeps slot_ at -1, which is how RebuildBody can
        // tell that it was refused.
        if (other && other != &rigid && other->slot_ >= 0) {
            log::Warning(
                Format("RigidBody2D on '{0}': the node already has a body; this one is "
                       "ignored",
                       node.Name()));
            return;
        }
    }
    const int slot = NewBodySlot();
    BodyRecord& rec = bodies_[static_cast<std::size_t>(slot)];
    rec.node = &node;
    rec.rigid = &rigid;
    rigid.slot_ = slot;
    CreateB2Body(slot, node, ToBox2D(rigid.BodyType()));

    // Colliders that now belong to this body (below it, or naming it) move onto it.
    for (std::size_t c = 0; c < colliders_.size(); ++c) {
        const ColliderRecord& col = colliders_[c];
        if (!col.inUse || !col.collider || col.body == slot) {
            continue;
        }
        // Say a box on a child node had its own static body in slot 4 and this body got slot 7.
        // BodyFor now answers 7, so Detach destroys the body in slot 4 and Attach builds the
        // fixture on this one. A collider still waiting has nothing to detach and is simply
        // attached.
        if (BodyFor(*col.collider) == slot) {
            Detach(static_cast<int>(c));
            Attach(static_cast<int>(c));
        }
    }
}

void World::RemoveBody(RigidBody2D& rigid) {
    BH_ASSERT(!stepping_, "physics changed while Box2D steps");
    const int slot = rigid.slot_;
    // Cleared first, so that BodyFor no longer offers this body to a collider.
    rigid.slot_ = -1;
    BodyRecord& rec = bodies_[static_cast<std::size_t>(slot)];
    // Box2D ends the body's contacts here (the tracker hears them) and frees its fixtures.
    world_.DestroyBody(rec.body);
    // The collider records are cut loose only after DestroyBody, because DescribeFixture refuses a
    // collider without a body and could not name the two sides of a contact that is ending.
    for (int c : bodies_[static_cast<std::size_t>(slot)].colliders) {
        ColliderRecord& col = colliders_[static_cast<std::size_t>(c)];
        col.fixture = nullptr;
        col.body = -1;
        // Not attached at once: the collider has no fixture until the next PreStep, and
        // RemoveCollider can still take it off the list.
        waiting_.push_back(c);
    }
    FreeBodySlot(slot);
}

void World::RebuildBody(RigidBody2D& rigid) {
    // Box2D's own type change drops the body's contacts until the end of the next step; a
    // new body has its contacts found at the start of it, so resting pairs see no gap.
    const b2Vec2 velocity =
        bodies_[static_cast<std::size_t>(rigid.slot_)].body->GetLinearVelocity();
    // Both velocities are copied out before RemoveBody destroys the body that holds them.
    const float spin = bodies_[static_cast<std::size_t>(rigid.slot_)].body->GetAngularVelocity();
    RemoveBody(rigid);
    AddBody(rigid);
    // AddBody refused because another body on the node is registered; the colliders stay in
    // waiting_ for PreStep.
    if (rigid.slot_ < 0) {
        return;
    }
    BodyRecord& rec = bodies_[static_cast<std::size_t>(rigid.slot_)];
    for (int c : std::exchange(waiting_, {})) {
        if (colliders_[static_cast<std::size_t>(c)].inUse &&
            colliders_[static_cast<std::size_t>(c)].body < 0) {
            Attach(c);
        }
    }
    // Static bodies have no velocity, and a kinematic one gets its velocity from pushes, so an old
    // one must not carry over to either.
    if (rec.body->GetType() == b2_dynamicBody) {
        rec.body->SetLinearVelocity(velocity);
        rec.body->SetAngularVelocity(spin);
    }
}

// Changes the body in place, so its contacts last. The frozen x is taken afresh, so a freeze
// switched on in mid-flight holds the body where it is now, and waking it lets a sleeping body
// feel a new gravity scale.
void World::ApplyBodySettings(RigidBody2D& rigid) {
    BodyRecord& rec = bodies_[static_cast<std::size_t>(rigid.slot_)];
    const bool dynamic = rec.body->GetType() == b2_dynamicBody;
    rec.freezeX = dynamic && rigid.FreezePositionX();
    rec.freezeRotation = dynamic && rigid.FreezeRotation();
    rec.body->SetGravityScale(rigid.GravityScale());
    rec.body->SetFixedRotation(rec.freezeRotation);
    rec.frozenX = rec.body->GetPosition().x;
    rec.body->SetAwake(true);
}

void World::ApplySimulated(RigidBody2D& rigid) {
    BH_ASSERT(!stepping_, "physics changed while Box2D steps");
    BodyRecord& rec = bodies_[static_cast<std::size_t>(rigid.slot_)];
    // Without this, setting the same value again would stop a moving body and put it back at its
    // node.
    if (rec.body->IsEnabled() == rigid.Simulated()) {
        return;
    }
    // Off: Box2D drops the body's contacts and proxies (the tracker hears the ends).
    rec.body->SetEnabled(rigid.Simulated());
    if (!rigid.Simulated()) {
        return;
    }
    // Back on: at its node's placement, at rest.
    Node& node = rigid.GetNode();
    // PreStep and PostStep pass over a disabled body, so the node may have moved far in the
    // meantime. Its placement is taken directly and remembered, so that the next PreStep does not
    // push the difference as a velocity.
    const Affine world = node.LocalToWorld();
    if (Finite(world)) {
        rec.body->SetTransform(b2Vec2(world.tx, world.ty), node.Rotation() * kDegToRad);
    }
    rec.body->SetLinearVelocity(b2Vec2(0, 0));
    rec.body->SetAngularVelocity(0);
    rec.body->SetAwake(true);
    RememberPlacement(rec, node, world);
    rec.pulledPosition = rec.body->GetPosition();
    rec.pulledAngle = rec.body->GetAngle();
    rec.frozenX = rec.pulledPosition.x;
    // Steps left from a push made before the body was switched off no longer apply.
    rec.coastSteps = 0;
}

Vec2 World::Velocity(const RigidBody2D& rigid) const {
    const b2Vec2 v = bodies_[static_cast<std::size_t>(rigid.slot_)].body->GetLinearVelocity();
    return {v.x, v.y};
}

// The value lasts until the next push: if the node has moved, short of a teleport, PushBody
// replaces it. On a kinematic body at rest with a still node, the next PreStep sets it back to
// zero.
void World::SetVelocity(RigidBody2D& rigid, Vec2 velocity) {
    const BodyRecord& rec = bodies_[static_cast<std::size_t>(rigid.slot_)];
    rec.body->SetLinearVelocity(b2Vec2(rec.freezeX ? 0 : velocity.x, velocity.y));
}

// A named body that is not live or has no slot is passed over for the nearest one up the tree. The
// result is -1 if there is none; a static body made for a collider alone is not found here, as it
// has no RigidBody2D.
int World::BodyFor(const BoxCollider2D& collider) const {
    if (RigidBody2D* named = collider.attachedBody_.Get();
        named && named->IsLive() && named->slot_ >= 0) {
        return named->slot_;
    }
    return NearestBody(&collider.GetNode());
}

// Starts at the node itself. A body that is not live or not registered does not end the climb, so
// its colliders go to the next one above.
int World::NearestBody(Node* node) const {
    for (Node* n = node; n; n = n->Parent()) {
        auto* rigid = n->GetComponent<RigidBody2D>();
        if (rigid && rigid->IsLive() && rigid->slot_ >= 0) {
            return rigid->slot_;
        }
    }
    return -1;
}

// --- colliders -------------------------------------------------------------------------

void World::AddCollider(BoxCollider2D& collider) {
    BH_ASSERT(!stepping_, "physics changed while Box2D steps");
    const int slot = NewColliderSlot();
    ColliderRecord& rec = colliders_[static_cast<std::size_t>(slot)];
    // Slots are reused but serials are not, so a stored serial cannot come to mean a later
    // collider in the same slot.
    rec.serial = nextSerial_++;
    rec.collider = &collider;
    rec.node = &collider.GetNode();
    collider.slot_ = slot;
    Attach(slot);
}

void World::Reattach(BoxCollider2D& collider) {
    BH_ASSERT(!stepping_, "physics changed while Box2D steps");
    // A collider waiting for a body, with none to be found, compares -1 with -1 and goes on
    // waiting. One on its own static body compares its slot with -1, so it is detached and given a
    // new one.
    if (BodyFor(collider) == colliders_[static_cast<std::size_t>(collider.slot_)].body) {
        return;
    }
    Detach(collider.slot_);
    Attach(collider.slot_);
}

void World::RemoveCollider(BoxCollider2D& collider) {
    BH_ASSERT(!stepping_, "physics changed while Box2D steps");
    const int slot = collider.slot_;
    Detach(slot);
    // The slot is about to be free for another collider, so no entry for the old one may stay
    // behind.
    std::erase(waiting_, slot);
    collider.slot_ = -1;
    colliders_[static_cast<std::size_t>(slot)] = ColliderRecord{};
    freeColliders_.push_back(slot);
}

// Expects a collider without a body; one that has a body goes through Detach first, or it would
// stay in the old body's list.
void World::Attach(int slot) {
    Node* node = colliders_[static_cast<std::size_t>(slot)].node.Get();
    BH_ASSERT(node, "a collider record outlived its node");
    int body = BodyFor(*colliders_[static_cast<std::size_t>(slot)].collider);
    const bool own = body < 0;
    if (own) {
        body = NewBodySlot();
        bodies_[static_cast<std::size_t>(body)].node = node;
        CreateB2Body(body, *node, b2_staticBody);
    }
    ColliderRecord& rec = colliders_[static_cast<std::size_t>(slot)];
    rec.body = body;
    rec.ownBody = own;
    rec.parentId = Ref<Node>(node->Parent()).Id();
    // Taken after NewBodySlot, which may have moved bodies_.
    BodyRecord& bodyRec = bodies_[static_cast<std::size_t>(body)];
    bodyRec.colliders.push_back(slot);
    // Placed against where the body's node is now: a body still waiting for its push gets its
    // shapes checked again when it is pushed.
    Node* bodyNode = bodyRec.node.Get();
    b2Transform frame;
    const Affine bodyWorld = bodyNode->LocalToWorld();
    frame.Set(b2Vec2(bodyWorld.tx, bodyWorld.ty), bodyNode->Rotation() * kDegToRad);
    // The body carries no scale, so the node's scale stays in the placement. With the body at (2,
    // 0) turned by 90 degrees, a collider node at (5, 1) lies at (1, -3) in its frame.
    BuildFixture(slot, InFrame(frame, node->LocalToWorld()));
}

// Does nothing for a collider without a body, so callers need not check. A body made for this
// collider alone goes with it, and its slot is freed.
void World::Detach(int slot) {
    ColliderRecord& rec = colliders_[static_cast<std::size_t>(slot)];
    if (rec.body < 0) {
        return;
    }
    BodyRecord& bodyRec = bodies_[static_cast<std::size_t>(rec.body)];
    // Either way Box2D ends the fixture's contacts here; the tracker hears them.
    if (rec.ownBody) {
        world_.DestroyBody(bodyRec.body);
        FreeBodySlot(rec.body);
    } else {
        // There is no fixture if the placement was not finite when it was last built.
        if (rec.fixture) {
            bodyRec.body->DestroyFixture(rec.fixture);
        }
        std::erase(bodyRec.colliders, slot);
    }
    rec.fixture = nullptr;
    rec.body = -1;
    rec.ownBody = false;
}

void World::BuildFixture(int slot, const Affine& placement) {
    ColliderRecord& rec = colliders_[static_cast<std::size_t>(slot)];
    BoxCollider2D* box = rec.collider.Get();
    b2Body* body = bodies_[static_cast<std::size_t>(rec.body)].body;
    if (rec.fixture) {
        body->DestroyFixture(rec.fixture);
        rec.fixture = nullptr;
    }
    rec.placement = placement;
    rec.dirty = false;
    // The collider keeps its body but has no fixture, so other code must accept a null one.
    if (!Finite(placement)) {
        return;  // logged with the body's placement
    }
    // The box's centre and its two sides as vectors, in the body's frame.
    const Vec2 size = box->Size();
    const Vec2 offset = box->Offset();
    const Vec3 centre = placement.TransformPoint({offset.x, offset.y, 0});
    // A 2 by 1 box under a placement that scales x by 3 gives u = (6, 0) and v = (0, 1). Keeping
    // vectors, not lengths, lets rotated and sheared boxes come out right.
    b2Vec2 u(placement.a * size.x, placement.b * size.x);
    b2Vec2 v(placement.c * size.y, placement.d * size.y);
    // Both sides can be long enough and still be nearly parallel under a shear; the cross product,
    // which is the area, catches that case.
    const bool thin = u.Length() < kMinSide || v.Length() < kMinSide ||
                      std::fabs(b2Cross(u, v)) < kMinSide * kMinSide;
    if (thin) {
        if (!rec.warnedThin) {
            rec.warnedThin = true;
            log::Warning(
                Format("BoxCollider2D on '{0}': the box is thinner than {1} m; it is "
                       "widened to that",
                       rec.node->Name(), kMinSide));
        }
        if (u.Length() < kMinSide) {
            // The old u may be zero and have no direction, so one at right angles to v is used, or
            // the x axis when v is too short as well.
            u = v.Length() >= kMinSide ? b2Vec2(v.y, -v.x) : b2Vec2(1, 0);
            u *= kMinSide / u.Length();
        }
        // v at right angles to u, at least the minimum long.
        b2Vec2 across(-u.y, u.x);
        across.Normalize();
        // For u = (2, 0) and v = (1, 0), across is (0, 1) and the dot product 0, so v becomes (0,
        // 0.01): a flat box gets the least height.
        v = std::max(std::fabs(b2Dot(v, across)), kMinSide) * across;
    }
    const b2Vec2 c(centre.x, centre.y);
    const b2Vec2 corners[4] = {c - 0.5f * u - 0.5f * v, c + 0.5f * u - 0.5f * v,
                               c + 0.5f * u + 0.5f * v, c - 0.5f * u + 0.5f * v};
    b2PolygonShape shape;
    // A mirrored scale lists the corners clockwise; Set builds the convex hull itself, so the
    // order does no harm.
    shape.Set(corners, 4);
    b2FixtureDef def;
    def.shape = &shape;
    def.density = 1;
    def.friction = box->Friction();
    def.filter = FilterFor(box->PassThrough());
    def.userData.pointer = static_cast<std::uintptr_t>(slot) + 1;
    // Box2D clones the shape, so the local one may go out of scope. With a density above zero it
    // also works out a dynamic body's mass again, replacing the unit mass from PreStep.
    rec.fixture = body->CreateFixture(&def);
}

// Only sets a flag, so several changes between steps cost one rebuild in the next PreStep. While
// the body is disabled, the rebuild waits until it is on again.
void World::MarkShapeDirty(BoxCollider2D& collider) {
    colliders_[static_cast<std::size_t>(collider.slot_)].dirty = true;
}

void World::ApplyPassThrough(BoxCollider2D& collider) {
    BH_ASSERT(!stepping_, "physics changed while Box2D steps");
    // The fixture is remade before the next step: removing it ends its contacts (sent after
    // that step), and a new fixture has its contacts found at the start of the step, where a
    // refiltered one would find them only at its end.
    colliders_[static_cast<std::size_t>(collider.slot_)].dirty = true;
}

// Turns the tag back into a slot, so tag 3 is colliders_[2]. On false the outputs are left
// untouched; on true side.body is null when the body was made for the collider alone.
bool World::DescribeFixture(b2Fixture* fixture, std::uint32_t& serial, ContactSide& side) const {
    const std::uintptr_t tag = fixture->GetUserData().pointer;
    if (tag == 0 || tag > colliders_.size()) {
        return false;
    }
    const ColliderRecord& rec = colliders_[tag - 1];
    if (!rec.inUse || rec.body < 0) {
        return false;
    }
    const BodyRecord& body = bodies_[static_cast<std::size_t>(rec.body)];
    serial = rec.serial;
    side.collider = rec.collider;
    side.colliderNode = rec.node;
    side.bodyNode = body.node;
    side.body = body.rigid;
    return true;
}

}  // namespace engine::physics_internal
