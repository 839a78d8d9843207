// The world around each step: push node placements into Box2D before it, pull dynamic bodies
// back into their nodes after it, and rebuild colliders whose geometry changed.
#include <cmath>
#include <utility>

#include "engine/internal/physics_math.h"
#include "engine/internal/physics_world.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/physics.h"

namespace engine::physics_internal {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

}  // namespace

// --- stepping --------------------------------------------------------------------------

void World::Step(float dt, int stepsLeft, float teleportPerStep) {
    PreStep(stepsLeft, teleportPerStep);
    // The flag covers only Box2D's own step, when the b2World is locked and bodies cannot be
    // added, removed or placed; AddBody, Detach's callers and others assert on it. PreStep and
    // PostStep stay outside it because they make such changes.
    stepping_ = true;
    world_.Step(dt, kVelocityIterations, kPositionIterations);
    stepping_ = false;
    PostStep();
    contacts_.Collect();
    contacts_.Dispatch();
}

// Gives the body the velocity that carries it to its node in stepsLeft steps, or jumps it there
// when that is too far. On return `frame` is where the body is heading, which PreStep measures
// colliders against; on a bad placement it keeps the caller's value.
void World::PushBody(int slot, const Affine& nodeWorld, int stepsLeft, float teleportPerStep,
                     b2Transform& frame) {
    BodyRecord& rec = bodies_[static_cast<std::size_t>(slot)];
    Node* node = rec.node.Get();
    if (!Finite(nodeWorld)) {
        // A NaN never compares equal to the remembered placement, so such a node can come here
        // each step; the flag keeps that to one log line.
        if (!rec.warnedBadPlacement) {
            rec.warnedBadPlacement = true;
            log::Error(Format("Physics: '{0}' has no valid placement; its body stays where it is",
                              node->Name()));
        }
        return;
    }
    const b2Vec2 target(nodeWorld.tx, nodeWorld.ty);
    const float targetAngle = node->Rotation() * kDegToRad;
    const bool freezeX = rec.freezeX;
    const bool fixedRotation = rec.freezeRotation;
    const float span = PhysicsWorld::kFixedStep * static_cast<float>(stepsLeft);

    b2Vec2 position = rec.body->GetPosition();
    float angle = rec.body->GetAngle();
    // The limit grows with the steps left: at 0.5 per step and 3 steps, a move of 1.4 is spread
    // out and one of 1.6 jumps.
    const bool teleport =
        (target - position).Length() > teleportPerStep * static_cast<float>(stepsLeft);
    if (rec.body->GetType() == b2_staticBody) {
        // Moved: from now on it is kinematic, which moves by velocity and, awake, has its
        // contacts with sleeping bodies looked at (a static one moved into them would not).
        MakeKinematic(slot);
    }
    // Read only now, since MakeKinematic destroys the old b2Body. The position and angle copied
    // above still hold, as the new body starts from the same ones.
    b2Body* body = rec.body;
    const bool dynamic = body->GetType() == b2_dynamicBody;
    if (teleport) {
        body->SetTransform(target, targetAngle);
        // A leftover push velocity would carry a kinematic body past the target. A dynamic body
        // keeps its velocity through the jump.
        if (body->GetType() == b2_kinematicBody) {
            body->SetLinearVelocity(b2Vec2(0, 0));
            body->SetAngularVelocity(0);
        }
        body->SetAwake(true);
        rec.coastSteps = 0;
        frame = body->GetTransform();
        return;
    }
    // What a velocity cannot do (a frozen axis) is set outright.
    if (freezeX || fixedRotation) {
        const b2Vec2 placed(freezeX ? target.x : position.x, position.y);
        const float turned = fixedRotation ? targetAngle : angle;
        if (placed != position || turned != angle) {
            body->SetTransform(placed, turned);
            position = placed;
            angle = turned;
        }
    }
    b2Vec2 velocity = (1.0f / span) * (target - position);
    // Box2D adds gravity to the velocity before moving, so with n = 2 the extra travel is g h^2 (1
    // + 2) = 3 g h^2; divided by the span 2h that is 1.5 g h, the amount taken off here.
    if (dynamic) {
        // Gravity adds g h^2 n(n+1)/2 over the n steps; aim so the body still arrives.
        velocity -= (PhysicsWorld::kFixedStep * static_cast<float>(stepsLeft + 1) * 0.5f *
                     body->GetGravityScale()) *
                    world_.GetGravity();
    }
    // The x distance is already zero, but gravity with an x part would leave some velocity from
    // the correction above.
    if (freezeX) {
        velocity.x = 0;
    }
    body->SetLinearVelocity(velocity);
    // Wrapping takes the short way round: from 170 to -170 degrees the difference is -340, which
    // becomes a turn of 20.
    body->SetAngularVelocity(fixedRotation ? 0 : WrapAngle(targetAngle - angle) / span);
    body->SetAwake(true);
    // A push made with 3 steps left is counted down by three PostStep calls; the PreStep after
    // them finds 0 and stops a kinematic body whose node has not moved again.
    rec.coastSteps = stepsLeft;
    // Children have already moved along with the node, so they are measured against the target.
    // Against the body's present transform they would seem shifted, and their fixtures would be
    // rebuilt on each push.
    frame.Set(target, targetAngle);
}

// Swaps the b2Body under a slot and keeps the record, so any b2Body or b2Fixture pointer taken
// before the call is dead after it.
void World::MakeKinematic(int slot) {
    // Box2D's own type change drops the body's contacts until the end of the next step; a new
    // body has its contacts found at the start of it, so what rests on it sees no gap.
    BodyRecord& rec = bodies_[static_cast<std::size_t>(slot)];
    b2BodyDef def;
    def.type = b2_kinematicBody;
    def.position = rec.body->GetPosition();
    def.angle = rec.body->GetAngle();
    def.enabled = rec.body->IsEnabled();
    def.userData = rec.body->GetUserData();
    world_.DestroyBody(rec.body);
    rec.body = world_.CreateBody(&def);
    for (int c : rec.colliders) {
        ColliderRecord& col = colliders_[static_cast<std::size_t>(c)];
        // The fixture went with the old body; left set, BuildFixture would try to destroy it
        // again.
        col.fixture = nullptr;
        BuildFixture(c, col.placement);
    }
}

// Compares exactly, and counts a change of scale as a move. Local values serve only if the node
// was a root then and is one now; otherwise world placements are compared.
bool World::NodeMoved(const BodyRecord& rec, const Node& node) {
    if (rec.lastWasRoot && !node.Parent()) {
        return !(node.LocalPosition() == rec.lastLocalPosition) ||
               node.LocalRotation() != rec.lastLocalRotation ||
               !(node.LocalScale() == rec.lastLocalScale);
    }
    return !SamePlacement(node.LocalToWorld(), rec.lastWorld);
}

// Called after a push and after a pull alike. Without the second, the node change made by PostStep
// would look like a move by the game and be pushed back in.
void World::RememberPlacement(BodyRecord& rec, const Node& node, const Affine& world) {
    rec.lastWasRoot = !node.Parent();
    rec.lastLocalPosition = node.LocalPosition();
    rec.lastLocalRotation = node.LocalRotation();
    rec.lastLocalScale = node.LocalScale();
    rec.lastWorld = world;
}

void World::PreStep(int stepsLeft, float teleportPerStep) {
    // Colliders whose body left find their next one.
    if (!waiting_.empty()) {
        for (int c : std::exchange(waiting_, {})) {
            ColliderRecord& rec = colliders_[static_cast<std::size_t>(c)];
            // AddBody may already have attached a listed collider, and a slot can be listed twice,
            // so only those still without a body are taken.
            if (rec.inUse && rec.body < 0) {
                Attach(c);
            }
        }
    }
    rehome_.clear();
    for (std::size_t slot = 0; slot < bodies_.size(); ++slot) {
        BodyRecord& rec = bodies_[slot];
        if (!rec.inUse || !rec.body->IsEnabled()) {
            continue;
        }
        Node* node = rec.node.Get();
        const bool moved = NodeMoved(rec, *node);
        const Affine world = moved ? node->LocalToWorld() : Affine{};
        b2Transform frame = rec.body->GetTransform();
        if (moved) {
            PushBody(static_cast<int>(slot), world, stepsLeft, teleportPerStep, frame);
            RememberPlacement(rec, *node, world);
        }
        b2Body* body = rec.body;  // pushing may have remade it
        if (body->GetType() == b2_dynamicBody && body->GetMass() == 0) {
            // Box2D gives a dynamic body without fixtures no mass, and so no gravity; one
            // without a collider still falls.
            b2MassData unit{1.0f, b2Vec2(0, 0), 0.0f};
            body->SetMassData(&unit);
        }
        // Nothing slows a kinematic body, so once its push has run out it would drift on past a
        // node that is standing still.
        if (!moved && rec.coastSteps == 0 && body->GetType() == b2_kinematicBody &&
            (body->GetLinearVelocity() != b2Vec2(0, 0) || body->GetAngularVelocity() != 0)) {
            body->SetLinearVelocity(b2Vec2(0, 0));
            body->SetAngularVelocity(0);
        }
        for (int c : rec.colliders) {
            ColliderRecord& col = colliders_[static_cast<std::size_t>(c)];
            Node* colNode = col.node.Get();
            const bool onBodyNode = colNode == node;
            // A collider on the node of its own rigid body keeps that body whatever the parent is,
            // so only the others are checked.
            if (!onBodyNode || col.ownBody) {
                const ObjectId parent = Ref<Node>(colNode->Parent()).Id();
                if (!(parent == col.parentId)) {
                    col.parentId = parent;
                    // BodyFor knows only bodies with a RigidBody2D and gives -1 for a collider on
                    // a body of its own, so -1 means no change there.
                    if (BodyFor(*col.collider) != (col.ownBody ? -1 : col.body)) {
                        rehome_.push_back(c);
                        continue;
                    }
                }
            }
            if (onBodyNode && !moved && !col.dirty) {
                continue;
            }
            const Affine placement =
                InFrame(frame, onBodyNode && moved ? world : colNode->LocalToWorld());
            // The tolerance matters because a needless rebuild drops contacts. It is relative: at
            // x = 9 a difference up to 1e-5 * (1 + 9) = 1e-4 passes as unchanged.
            if (col.dirty || !NearPlacement(placement, col.placement)) {
                BuildFixture(c, placement);
            }
        }
        if (rec.freezeX) {
            rec.frozenX = body->GetPosition().x;
            if (body->GetLinearVelocity().x != 0) {
                body->SetLinearVelocity(b2Vec2(0, body->GetLinearVelocity().y));
            }
        }
    }
    // Left until the walk is over, since Detach and Attach edit the collider lists being walked
    // and may grow bodies_ under the references held there.
    for (int c : rehome_) {
        Detach(c);
        Attach(c);
    }
}

void World::PostStep() {
    for (BodyRecord& rec : bodies_) {
        if (!rec.inUse || !rec.body->IsEnabled()) {
            continue;
        }
        if (rec.coastSteps > 0) {
            rec.coastSteps--;
        }
        b2Body* body = rec.body;
        if (body->GetType() != b2_dynamicBody) {
            continue;
        }
        // Contacts can still shove the body sideways during the step. Its x is put back before it
        // is read below, so the node never shows the shift.
        if (rec.freezeX) {
            const b2Vec2 p = body->GetPosition();
            if (p.x != rec.frozenX) {
                body->SetTransform(b2Vec2(rec.frozenX, p.y), body->GetAngle());
            }
            const b2Vec2 v = body->GetLinearVelocity();
            if (v.x != 0) {
                body->SetLinearVelocity(b2Vec2(0, v.y));
            }
        }
        const b2Vec2 p = body->GetPosition();
        const float angle = body->GetAngle();
        // A body that did not move, such as a sleeping one, leaves its node unwritten.
        if (p == rec.pulledPosition && angle == rec.pulledAngle) {
            continue;
        }
        rec.pulledPosition = p;
        rec.pulledAngle = angle;
        Node* node = rec.node.Get();
        if (!node->Parent()) {
            node->SetLocalPosition({p.x, p.y, node->LocalPosition().z});
            node->SetLocalRotation(angle * kRadToDeg);
            RememberPlacement(rec, *node, rec.lastWorld);  // a root compares its local values
        } else {
            node->SetPosition({p.x, p.y, rec.lastWorld.zOffset});
            node->SetRotation(angle * kRadToDeg);
            // Read back from the node, because going through the parent's space may not return the
            // same bits and NodeMoved compares exactly.
            RememberPlacement(rec, *node, node->LocalToWorld());
        }
    }
}

}  // namespace engine::physics_internal
