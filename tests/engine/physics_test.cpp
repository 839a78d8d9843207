// Physics world: bodies and box colliders on Box2D, node sync and contact events.
#include "engine/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Records the contact events its node hears: 'b' begin, 's' stay, 'e' end, in order.
class ContactProbe : public Cloneable<ContactProbe> {
  public:
    std::string events;
    std::vector<Contact> contacts;
    std::function<void(const Contact&)> onBegin;
    // Where a record must outlive a node that gets destroyed: copies of events and last contact.
    std::string* eventsOut = nullptr;
    Contact* lastOut = nullptr;

    void OnContactBegin(const Contact& c) override {
        Record('b', c);
        if (onBegin) {
            auto once = std::exchange(onBegin, nullptr);
            once(c);
        }
    }
    void OnContactStay(const Contact& c) override { Record('s', c); }
    void OnContactEnd(const Contact& c) override { Record('e', c); }
    const Contact& Last() const { return contacts.back(); }
    std::string Take() { return std::exchange(events, {}); }

  private:
    void Record(char kind, const Contact& c) {
        events += kind;
        contacts.push_back(c);
        if (eventsOut) {
            *eventsOut += kind;
            *lastOut = c;
        }
    }
};

class Physics : public ::testing::Test {
  protected:
    Physics() { engine.AddSystem(&world); }

    // A box with a collider and no body: it gets a static body of its own.
    Node* Box(const char* name, Vec3 position, Vec2 size, Node* parent = nullptr) {
        Node* node = Node::Create(name, parent);
        node->SetLocalPosition(position);
        node->AddComponent<BoxCollider2D>()->SetSize(size);
        return node;
    }
    // A dynamic 1 x 1 body.
    Node* Body(const char* name, Vec3 position) {
        Node* node = Node::Create(name);
        node->SetLocalPosition(position);
        node->AddComponent<RigidBody2D>();
        node->AddComponent<BoxCollider2D>();
        return node;
    }
    // Runs frames until `done` holds (true) or `limit` frames have run (false).
    bool RunUntil(const std::function<bool()>& done, int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            engine.RunFrame(kDt);
            if (done()) {
                return true;
            }
        }
        return false;
    }

    Engine engine;
    PhysicsWorld world;
};

// Resting height of a 1 x 1 body's centre on a box whose top is at y = 0.5; Box2D keeps
// polygons a skin of about a centimetre apart.
constexpr float kRestY = 1.0f;
constexpr float kSkin = 0.03f;

TEST_F(Physics, BodyDroppedOnABoxBeginsOnceStaysEachStepAndEndsWhenLifted) {
    Node* ground = Box("ground", {0, 0}, {4, 1});
    auto* groundProbe = ground->AddComponent<ContactProbe>();
    Node* body = Body("body", {0, 3});
    auto* probe = body->AddComponent<ContactProbe>();

    ASSERT_TRUE(RunUntil([&] { return !probe->events.empty(); }));
    EXPECT_EQ(probe->Take(), "b");
    EXPECT_EQ(groundProbe->Take(), "b");
    // Each side sees the other, and the normal points at itself.
    const Contact& onBody = probe->Last();
    EXPECT_EQ(onBody.other.Get(), ground);
    EXPECT_EQ(onBody.otherCollider.Get(), ground->GetComponent<BoxCollider2D>());
    EXPECT_EQ(onBody.otherBody.Get(), nullptr);
    EXPECT_EQ(onBody.collider.Get(), body->GetComponent<BoxCollider2D>());
    EXPECT_NEAR(onBody.normal.y, 1, 1e-4);
    EXPECT_NEAR(onBody.point.y, 0.5f, kSkin);
    const Contact& onGround = groundProbe->Last();
    EXPECT_EQ(onGround.other.Get(), body);
    EXPECT_EQ(onGround.otherBody.Get(), body->GetComponent<RigidBody2D>());
    EXPECT_NEAR(onGround.normal.y, -1, 1e-4);

    engine.RunFrames(60, kDt);
    EXPECT_EQ(probe->Take(), std::string(60, 's'));
    EXPECT_EQ(groundProbe->Take(), std::string(60, 's'));
    EXPECT_NEAR(body->Position().y, kRestY, kSkin);
    EXPECT_NEAR(body->Position().x, 0, 1e-4);

    // Lifted by a tween: pushed by velocity, it arrives where the tween puts it.
    tween::Play(tween::LocalMoveY(*body, 3, 0.1f));
    engine.RunFrames(7, kDt);  // the tween's 6 frames and the step that follows its last
    EXPECT_NEAR(body->Position().y, 3, 1e-3);
    const std::string lifted = probe->Take();
    EXPECT_EQ(lifted.back(), 'e');
    EXPECT_EQ(lifted.find('e'), lifted.size() - 1) << lifted;
    EXPECT_EQ(lifted.find('b'), std::string::npos) << lifted;
    EXPECT_EQ(groundProbe->Take().back(), 'e');
}

TEST_F(Physics, PassThroughBoxLetsBodiesThroughAndSendsNothing) {
    Node* ground = Box("ground", {0, 0}, {4, 1});
    ground->GetComponent<BoxCollider2D>()->SetPassThrough(true);
    auto* groundProbe = ground->AddComponent<ContactProbe>();
    Node* body = Body("body", {0, 3});
    auto* probe = body->AddComponent<ContactProbe>();

    engine.RunFrames(90, kDt);
    EXPECT_LT(body->Position().y, -2);
    EXPECT_EQ(probe->events, "");
    EXPECT_EQ(groundProbe->events, "");
}

TEST_F(Physics, TurningPassThroughEndsTheTouchingPairAndSolidAgainBeginsIt) {
    Node* ground = Box("ground", {0, 0}, {4, 1});
    auto* collider = ground->GetComponent<BoxCollider2D>();
    Node* body = Body("body", {0, 3});
    auto* probe = body->AddComponent<ContactProbe>();
    ASSERT_TRUE(RunUntil([&] { return probe->events == "bss"; }));

    collider->SetPassThrough(true);
    engine.RunFrame(kDt);
    EXPECT_EQ(probe->Take(), "bsse");
    engine.RunFrames(5, kDt);
    EXPECT_EQ(probe->Take(), "");
    EXPECT_LT(body->Position().y, kRestY - 0.03f);  // falling through

    collider->SetPassThrough(false);  // still overlapping the box
    engine.RunFrame(kDt);
    EXPECT_EQ(probe->Take(), "b");
}

// Bricks stand on a path node that tweens move; what rests on a brick rides along.
struct CarrierCase {
    const char* name;
    bool withBody;
    RigidBody2D::Type type;
};
// Test names show the case by its name.
void PrintTo(const CarrierCase& c, std::ostream* os) { *os << c.name; }

class PathCarries : public Physics, public ::testing::WithParamInterface<CarrierCase> {};

TEST_P(PathCarries, ARestingBodyWithoutFlicker) {
    Node* path = Node::Create("path");
    Node* brick = Box("brick", {0, 0}, {6, 1}, path);
    if (GetParam().withBody) {
        brick->AddComponent<RigidBody2D>()->SetBodyType(GetParam().type);
    }
    Node* body = Body("body", {0, 1.5f});
    auto* probe = body->AddComponent<ContactProbe>();
    engine.RunFrames(60, kDt);
    ASSERT_EQ(probe->Take().substr(0, 2), "bs");

    tween::Play(tween::LocalMoveX(*path, -2, 2.0f).SetEase(Ease::InOutQuad));
    engine.RunFrames(150, kDt);
    EXPECT_FLOAT_EQ(path->Position().x, -2);
    EXPECT_NEAR(body->Position().x, -2, 0.05);
    EXPECT_NEAR(body->Position().y, kRestY, kSkin);
    EXPECT_EQ(probe->Take(), std::string(150, 's'));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PathCarries,
    ::testing::Values(CarrierCase{"ColliderOnly", false, RigidBody2D::Type::Static},
                      CarrierCase{"StaticBody", true, RigidBody2D::Type::Static},
                      CarrierCase{"KinematicBody", true, RigidBody2D::Type::Kinematic}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Physics, PathPlacedFarAwayTeleportsInsteadOfSweeping) {
    // A revive: the whole path jumps so that another brick is under the body at once.
    Node* path = Node::Create("path");
    Node* first = Box("first", {0, 0}, {2, 1}, path);
    Node* next = Box("next", {8.704f, 0}, {2, 1}, path);
    auto* firstProbe = first->AddComponent<ContactProbe>();
    auto* nextProbe = next->AddComponent<ContactProbe>();
    Node* body = Body("body", {0, 1.5f});
    engine.RunFrames(60, kDt);
    ASSERT_EQ(firstProbe->Take().substr(0, 2), "bs");

    path->SetPosition({-8.704f, 0, 0});
    engine.RunFrame(kDt);
    EXPECT_EQ(firstProbe->Take(), "e");
    EXPECT_EQ(nextProbe->Take(), "b");
    engine.RunFrames(30, kDt);
    EXPECT_EQ(nextProbe->Take(), std::string(30, 's'));
    // Not hit by a brick sweeping past at hundreds of metres per second.
    EXPECT_NEAR(body->Position().x, 0, 1e-3);
    EXPECT_NEAR(body->Position().y, kRestY, kSkin);
}

TEST_F(Physics, SimulationOffLeavesTheWorldAndOnReturnsAtTheNodeAtRest) {
    Box("ground", {0, 0}, {4, 1});
    Node* body = Body("body", {0, 3});
    auto* rigid = body->GetComponent<RigidBody2D>();
    auto* probe = body->AddComponent<ContactProbe>();
    ASSERT_TRUE(RunUntil([&] { return probe->events == "bs"; }));

    // Off and on within one frame: as far as the game sees, the body never left.
    rigid->SetSimulated(false);
    rigid->SetSimulated(true);
    engine.RunFrame(kDt);
    EXPECT_EQ(probe->Take(), "bss");

    rigid->SetSimulated(false);
    engine.RunFrame(kDt);
    EXPECT_EQ(probe->Take(), "e");
    body->SetPosition({0, 3, 0});
    engine.RunFrames(30, kDt);
    EXPECT_EQ(probe->Take(), "");
    EXPECT_FLOAT_EQ(body->Position().y, 3);  // no gravity
    EXPECT_EQ(rigid->Velocity(), Vec2{});

    {
        LogCapture log;
        rigid->SetVelocity({0, 20});
        EXPECT_TRUE(log.Contains(LogLevel::Warning,
                                 "RigidBody2D: velocity ignored (the body is not simulated)"));
    }
    rigid->SetSimulated(true);
    EXPECT_EQ(rigid->Velocity(), Vec2{});
    ASSERT_TRUE(RunUntil([&] { return probe->events == "b"; }));
    EXPECT_NEAR(body->Position().y, kRestY, 0.3f);  // fell from 3, not thrown
}

TEST_F(Physics, ContactsReachTheColliderNodeAndTheBodyNodeOnceEach) {
    Node* ground = Box("ground", {0, 0}, {4, 1});
    auto* groundProbe = ground->AddComponent<ContactProbe>();
    Node* player = Node::Create("Player");
    player->SetLocalPosition({0, 3});
    auto* rigid = player->AddComponent<RigidBody2D>();
    auto* playerProbe = player->AddComponent<ContactProbe>();
    Node* feet = Node::Create("feet", player);
    feet->SetLocalPosition({0, -0.25f});
    auto* feetCollider = feet->AddComponent<BoxCollider2D>();
    feetCollider->SetSize({1, 0.5f});
    auto* feetProbe = feet->AddComponent<ContactProbe>();
    // A sibling is not under the body: its collider gets a static body of its own.
    Node* side = Box("side", {5, 3}, {1, 1});
    EXPECT_EQ(world.BodyCount(), 3);

    ASSERT_TRUE(RunUntil([&] { return !groundProbe->events.empty(); }));
    EXPECT_EQ(groundProbe->events, "b");
    EXPECT_EQ(playerProbe->events, "b");
    EXPECT_EQ(feetProbe->events, "b");
    EXPECT_EQ(groundProbe->Last().other.Get(), player);
    EXPECT_EQ(groundProbe->Last().otherCollider.Get(), feetCollider);
    EXPECT_EQ(groundProbe->Last().otherBody.Get(), rigid);
    EXPECT_EQ(playerProbe->Last().collider.Get(), feetCollider);
    EXPECT_EQ(feetProbe->Last().other.Get(), ground);
    // The child collider moved with its body; the sibling stayed.
    EXPECT_NEAR(feet->Position().y, 0.75f, kSkin);
    EXPECT_FLOAT_EQ(side->Position().y, 3);
}

TEST_F(Physics, CollidersMoveToTheNearestLiveBody) {
    Box("ground", {0, -10}, {10, 1});
    // Collider before body on one node, and a child collider: one body carries both.
    Node* node = Node::Create("n");
    node->SetLocalPosition({0, 3});
    node->AddComponent<BoxCollider2D>();
    auto* rigid = node->AddComponent<RigidBody2D>();
    Node* child = Box("child", {2, 0}, {1, 1}, node);
    EXPECT_EQ(world.BodyCount(), 2);
    engine.RunFrames(10, kDt);
    EXPECT_LT(node->Position().y, 2.9f);
    EXPECT_FLOAT_EQ(child->Position().y, node->Position().y);

    // Without the body each collider stays where it is, on a static body of its own.
    rigid->SetEnabled(false);
    engine.RunFrame(kDt);
    EXPECT_EQ(world.BodyCount(), 3);
    const float y = node->Position().y;
    engine.RunFrames(10, kDt);
    EXPECT_FLOAT_EQ(node->Position().y, y);

    rigid->SetEnabled(true);
    EXPECT_EQ(world.BodyCount(), 2);
    engine.RunFrames(10, kDt);
    EXPECT_LT(node->Position().y, y - 0.1f);
    EXPECT_FLOAT_EQ(child->Position().y, node->Position().y);
}

TEST_F(Physics, ColliderNamingASiblingsBodyReportsToBothAndClonesKeepTheirOwnPair) {
    // A brick: the logic node carries the body and hears contacts, its sibling carries the box
    // the character stands on.
    auto brick = Node::CreateDetached("Cell");
    Node* logic = Node::Create("logic", brick.get());
    auto* body = logic->AddComponent<RigidBody2D>();
    body->SetBodyType(RigidBody2D::Type::Static);
    logic->AddComponent<ContactProbe>();
    Node* stand = Node::Create("stand", brick.get());
    auto* standBox = stand->AddComponent<BoxCollider2D>();
    standBox->SetSize({4, 1});
    standBox->SetAttachedBody(body);
    stand->AddComponent<ContactProbe>();

    Node* first = brick->Clone();
    Node* second = brick->Clone();
    second->SetLocalPosition({10, 0});
    EXPECT_EQ(world.BodyCount(), 2);  // one body per brick: no static body for the boxes
    auto* firstBox = first->GetChild(1)->GetComponent<BoxCollider2D>();
    EXPECT_EQ(firstBox->AttachedBody(), first->GetChild(0)->GetComponent<RigidBody2D>());

    Node* player = Body("Player", {10, 3});
    ASSERT_TRUE(RunUntil([&] {
        return !second->GetChild(0)->GetComponent<ContactProbe>()->events.empty();
    }));
    EXPECT_EQ(second->GetChild(0)->GetComponent<ContactProbe>()->events, "b");
    EXPECT_EQ(second->GetChild(1)->GetComponent<ContactProbe>()->events, "b");
    EXPECT_EQ(second->GetChild(0)->GetComponent<ContactProbe>()->Last().other.Get(), player);
    EXPECT_TRUE(first->GetChild(0)->GetComponent<ContactProbe>()->events.empty());

    // Without its named body the box falls back to a static body of its own.
    second->GetChild(0)->GetComponent<RigidBody2D>()->SetEnabled(false);
    engine.RunFrame(kDt);
    EXPECT_EQ(world.BodyCount(), 3);  // the first brick's, the player's, and the box's own
}

// A collider's box is its size and offset in its node's space, placed by the node's world
// placement: a body dropped at `dropX` lands on it or misses it.
struct ShapeCase {
    const char* name;
    Vec3 scale;
    float rotation;
    Vec2 size;
    Vec2 offset;
    float dropX;
    bool lands;
};
// Test names show the case by its name.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ColliderShape : public Physics, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ColliderShape, FollowsTheNodePlacement) {
    const ShapeCase& c = GetParam();
    Node* parent = Node::Create("parent");
    parent->SetLocalScale(c.scale);
    Node* ground = Box("ground", {0, 0}, c.size, parent);
    ground->SetLocalRotation(c.rotation);
    ground->GetComponent<BoxCollider2D>()->SetOffset(c.offset);
    Node* body = Body("body", {c.dropX, 4});
    auto* probe = body->AddComponent<ContactProbe>();
    engine.RunFrames(90, kDt);
    EXPECT_EQ(!probe->events.empty(), c.lands) << probe->events;
    EXPECT_EQ(body->Position().y > -1, c.lands) << body->Position().y;
}

INSTANTIATE_TEST_SUITE_P(
    Physics, ColliderShape,
    ::testing::Values(ShapeCase{"PlainHit", {1, 1, 1}, 0, {1, 1}, {0, 0}, 0.5f, true},
                      ShapeCase{"PlainMiss", {1, 1, 1}, 0, {1, 1}, {0, 0}, 1.6f, false},
                      ShapeCase{"ScaledHit", {4, 1, 1}, 0, {1, 1}, {0, 0}, 1.5f, true},
                      ShapeCase{"OffsetHit", {1, 1, 1}, 0, {1, 1}, {3, 0}, 3, true},
                      ShapeCase{"OffsetMovesItAway", {1, 1, 1}, 0, {1, 1}, {3, 0}, 0, false},
                      ShapeCase{"ScaledOffset", {2, 1, 1}, 0, {1, 1}, {3, 0}, 6, true},
                      ShapeCase{"RotatedUpright", {1, 1, 1}, 90, {6, 0.5f}, {0, 0}, 1.5f, false},
                      ShapeCase{"RotatedUprightHit", {1, 1, 1}, 90, {6, 0.5f}, {0, 0}, 0, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Physics, ResizingAColliderTakesEffectBeforeTheNextStep) {
    Node* ground = Box("ground", {0, 0}, {4, 1});
    Node* body = Body("body", {1, 3});
    auto* probe = body->AddComponent<ContactProbe>();
    ASSERT_TRUE(RunUntil([&] { return probe->events == "bs"; }));
    ground->GetComponent<BoxCollider2D>()->SetSize({0.2f, 1});
    engine.RunFrame(kDt);
    EXPECT_EQ(probe->Take(), "bse");
    engine.RunFrames(60, kDt);
    EXPECT_LT(body->Position().y, -1);
}

// A handler on the ground acts on the first begin; the world copes and reports the rest.
struct HandlerCase {
    const char* name;
    std::function<void(Node* ground, Node* body)> act;
    const char* groundHears;
    const char* bodyHears;
    bool bodyFallsThrough;
};
// Test names show the case by its name.
void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.name; }

class HandlerActs : public Physics, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(HandlerActs, DuringDispatch) {
    const HandlerCase& c = GetParam();
    Node* ground = Box("ground", {0, 0}, {4, 1});
    Node* body = Body("body", {0, 3});
    std::string groundHeard, bodyHeard;
    Contact groundLast, bodyLast;
    auto* groundProbe = ground->AddComponent<ContactProbe>();
    groundProbe->eventsOut = &groundHeard;
    groundProbe->lastOut = &groundLast;
    auto* bodyProbe = body->AddComponent<ContactProbe>();
    bodyProbe->eventsOut = &bodyHeard;
    bodyProbe->lastOut = &bodyLast;
    Ref<Node> bodyRef = body;
    groundProbe->onBegin = [&](const Contact&) { c.act(ground, body); };

    ASSERT_TRUE(RunUntil([&] { return !groundHeard.empty(); }));
    engine.RunFrames(40, kDt);
    EXPECT_EQ(groundHeard, c.groundHears);
    EXPECT_EQ(bodyHeard, c.bodyHears);
    if (bodyRef) {
        EXPECT_EQ(body->Position().y < 0, c.bodyFallsThrough) << body->Position().y;
    }
    // Where the other side was destroyed, the end's handles read null.
    if (std::string(c.name) == "DestroyBody") {
        EXPECT_EQ(groundLast.other.Get(), nullptr);
    }
    if (std::string(c.name) == "DestroyGround") {
        EXPECT_EQ(bodyLast.other.Get(), nullptr);
        EXPECT_EQ(bodyLast.otherCollider.Get(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, HandlerActs,
    ::testing::Values(
        HandlerCase{"DestroyBody", [](Node*, Node* b) { b->Destroy(); }, "be", "b", false},
        HandlerCase{"DestroyGround", [](Node* g, Node*) { g->Destroy(); }, "b", "be", true},
        HandlerCase{"GroundPassThrough",
                    [](Node* g, Node*) { g->GetComponent<BoxCollider2D>()->SetPassThrough(true); },
                    "be", "be", true},
        HandlerCase{"BodySimulationOff",
                    [](Node*, Node* b) { b->GetComponent<RigidBody2D>()->SetSimulated(false); },
                    "be", "be", false},
        HandlerCase{"BodyColliderDisabled",
                    [](Node*, Node* b) { b->GetComponent<BoxCollider2D>()->SetEnabled(false); },
                    "be", "be", true},
        HandlerCase{"GroundDeactivated", [](Node* g, Node*) { g->SetActive(false); }, "b", "be",
                    true},
        HandlerCase{"BodyMovedAway",
                    [](Node*, Node* b) {
                        b->SetPosition({10, 6, 0});
                    },
                    "be", "be", false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Physics, FreezePositionXHoldsAgainstSlopesVelocityAndASlidingPath) {
    for (bool freeze : {false, true}) {
        SCOPED_TRACE(freeze ? "frozen" : "free");
        Node* slope = Box("slope", {20.0f * freeze, 0}, {6, 1});
        slope->SetLocalRotation(-25);
        Node* body = Body("body", {20.0f * freeze, 2.5f});
        auto* rigid = body->GetComponent<RigidBody2D>();
        rigid->SetFreezePositionX(freeze);
        const float x = body->Position().x;
        engine.RunFrames(90, kDt);
        if (freeze) {
            EXPECT_EQ(body->Position().x, x);
            rigid->SetVelocity({5, 0});
            EXPECT_EQ(rigid->Velocity().x, 0);
            engine.RunFrames(10, kDt);
            EXPECT_EQ(body->Position().x, x);
        } else {
            EXPECT_GT(body->Position().x, x + 0.3f);  // slid down the slope
        }
    }

    // The game's step: the path slides a cell left under a frozen character, who stays at
    // x = 0 on the brick without losing the contact.
    Node* path = Node::Create("path");
    path->SetLocalPosition({-40, 0});
    Box("brick", {0, 0}, {6, 1}, path);
    Node* player = Body("Player", {-40, 1.5f});
    player->GetComponent<RigidBody2D>()->SetFreezePositionX(true);
    auto* probe = player->AddComponent<ContactProbe>();
    engine.RunFrames(60, kDt);
    ASSERT_EQ(probe->Take().substr(0, 2), "bs");
    tween::Play(tween::LocalMoveX(*path, -42, 0.31f).SetEase(Ease::Linear));
    engine.RunFrames(30, kDt);
    EXPECT_EQ(player->Position().x, -40);
    EXPECT_EQ(probe->Take(), std::string(30, 's'));
}

TEST_F(Physics, FreezeRotationKeepsATiltedBoxFromToppling) {
    Box("ground", {0, 0}, {40, 1});
    for (bool freeze : {false, true}) {
        SCOPED_TRACE(freeze ? "frozen" : "free");
        Node* body = Body("body", {10.0f * freeze, 2});
        body->SetLocalRotation(30);
        body->GetComponent<RigidBody2D>()->SetFreezeRotation(freeze);
        engine.RunFrames(120, kDt);
        if (freeze) {
            EXPECT_NEAR(body->Rotation(), 30, 1e-3);
        } else {
            const float past = std::fmod(std::fabs(body->Rotation()), 90.0f);
            EXPECT_LT(std::min(past, 90 - past), 1) << body->Rotation();  // toppled flat
        }
    }
}

TEST(PhysicsClock, FixedStepsFromTheFrameTime) {
    struct Case {
        std::vector<float> frames;
        int steps;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{kDt}, 1},      {{kDt / 2, kDt / 2}, 1},
        {{kDt / 2}, 0},  {{1.0f / 30}, 2},
        {{0.1f}, 6},     {{0.25f}, 8},
        {{3.0f}, 8},     {{-1, kDt}, 1},
        {{nan, kDt}, 1}, {{kDt * 0.99999f}, 1},
    };
    for (const Case& c : cases) {
        Engine engine;
        PhysicsWorld world;
        for (float t : c.frames) {
            world.Physics(t);
        }
        EXPECT_EQ(world.StepCount(), c.steps) << c.frames[0];
    }
    Engine engine;
    PhysicsWorld world;
    LogCapture log;
    world.Physics(-1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "PhysicsWorld: frame time -1 is not a duration; no step runs"));
    // A 0.25 s frame counts in full only up to the cap; the rest is dropped, not owed.
    world.SetMaxStepsPerFrame(20);
    world.Physics(1.0f);
    EXPECT_EQ(world.StepCount(), 15);
    world.Physics(0);
    EXPECT_EQ(world.StepCount(), 15);
}

TEST(PhysicsSetup, ComponentsLiveBeforeTheWorldWaitAndAreAdopted) {
    Engine engine;
    LogCapture log;
    Node* body = Node::Create("body");
    body->AddComponent<RigidBody2D>();
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "RigidBody2D on 'body': no physics world exists; the body is not "
                             "simulated"));
    PhysicsWorld world;
    engine.AddSystem(&world);
    EXPECT_EQ(world.BodyCount(), 1);
    engine.RunFrames(30, kDt);
    EXPECT_LT(body->Position().y, -1);
}

// The same scene run twice in fresh worlds: every placement after 1,000 steps, bit for bit.
std::vector<float> RunScene() {
    Engine engine;
    PhysicsWorld world;
    engine.AddSystem(&world);
    Node* path = Node::Create("path");
    Node::Create("ground", path)->AddComponent<BoxCollider2D>()->SetSize({30, 1});
    std::vector<Node*> nodes;
    for (int i = 0; i < 40; ++i) {
        Node* n = Node::Create("box");
        n->SetLocalPosition(
            {-6.0f + 0.37f * static_cast<float>(i % 30), 2.0f + 1.1f * static_cast<float>(i / 3)});
        n->SetLocalRotation(7.0f * static_cast<float>(i));
        n->AddComponent<RigidBody2D>()->SetFreezePositionX(i % 7 == 0);
        n->AddComponent<BoxCollider2D>()->SetSize({0.6f + 0.05f * (i % 5), 0.5f});
        nodes.push_back(n);
    }
    tween::Play(tween::LocalMoveX(*path, -3, 5.0f).SetEase(Ease::InOutQuad));
    engine.RunFrames(1000, kDt);
    EXPECT_EQ(world.StepCount(), 1000);
    std::vector<float> placements;
    for (Node* n : nodes) {
        placements.push_back(n->Position().x);
        placements.push_back(n->Position().y);
        placements.push_back(n->Rotation());
    }
    return placements;
}

TEST(PhysicsDeterminism, SameInputsGiveTheSamePlacementsAfter1000Steps) {
    const std::vector<float> first = RunScene();
    const std::vector<float> second = RunScene();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    EXPECT_LT(first[1], 2.0f);  // the scene did move
}

}  // namespace
}  // namespace engine
