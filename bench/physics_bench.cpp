// Cost of a physics step through our world (push node placements, Box2D, pull, contact
// events) beside the same bodies stepped by Box2D alone.
//
// The scene: 100 dynamic 1 x 1 boxes in ten columns above a static ground; they fall, stack
// and come to rest (and Box2D puts resting ones to sleep). Every 240 steps both versions put
// the boxes back at the top with the clock paused, so a run is the same mix of falling,
// settling and resting whatever the iteration count; both run the same fixed iteration count.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"

namespace {

constexpr int kBoxes = 100;
constexpr int kColumns = 10;
constexpr int kCycle = 240;
constexpr int kIterations = 4800;
constexpr float kStep = 1.0f / 60.0f;

b2Vec2 StartOf(int i) {
    const int column = i % kColumns;
    const int row = i / kColumns;
    return b2Vec2(-13.5f + 3.0f * static_cast<float>(column),
                  1.2f + 1.2f * static_cast<float>(row));
}

void BM_Physics_StepWith100Boxes(benchmark::State& state) {
    engine::Engine engine;
    engine::PhysicsWorld world;
    engine.AddSystem(&world);
    engine::Node* ground = engine::Node::Create("ground");
    ground->SetLocalPosition({0, -0.5f});
    ground->AddComponent<engine::RigidBody2D>()->SetBodyType(engine::RigidBody2D::Type::Static);
    ground->AddComponent<engine::BoxCollider2D>()->SetSize({60, 1});
    std::vector<engine::Node*> boxes;
    for (int i = 0; i < kBoxes; ++i) {
        engine::Node* box = engine::Node::Create("box");
        box->SetLocalPosition({StartOf(i).x, StartOf(i).y});
        box->AddComponent<engine::RigidBody2D>();
        box->AddComponent<engine::BoxCollider2D>();
        boxes.push_back(box);
    }
    int step = 0;
    for (auto _ : state) {
        if (++step % kCycle == 0) {
            state.PauseTiming();
            for (int i = 0; i < kBoxes; ++i) {
                auto* rigid =
                    boxes[static_cast<std::size_t>(i)]->GetComponent<engine::RigidBody2D>();
                rigid->SetSimulated(false);
                boxes[static_cast<std::size_t>(i)]->SetLocalPosition({StartOf(i).x, StartOf(i).y});
                boxes[static_cast<std::size_t>(i)]->SetLocalRotation(0);
                rigid->SetSimulated(true);
            }
            state.ResumeTiming();
        }
        world.Physics(kStep);
    }
    benchmark::DoNotOptimize(boxes.front()->Position());
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_Physics_StepWith100Boxes)->Iterations(kIterations)->Unit(benchmark::kMicrosecond);

void BM_Physics_BareBox2DStep(benchmark::State& state) {
    b2World world(b2Vec2(0, -9.81f));
    b2BodyDef groundDef;
    groundDef.position.Set(0, -0.5f);
    b2Body* ground = world.CreateBody(&groundDef);
    b2PolygonShape groundShape;
    groundShape.SetAsBox(30, 0.5f);
    b2FixtureDef groundFixture;
    groundFixture.shape = &groundShape;
    groundFixture.friction = 0.4f;
    ground->CreateFixture(&groundFixture);
    std::vector<b2Body*> boxes;
    for (int i = 0; i < kBoxes; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = StartOf(i);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(0.5f, 0.5f);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = 1;
        fixture.friction = 0.4f;
        body->CreateFixture(&fixture);
        boxes.push_back(body);
    }
    int step = 0;
    for (auto _ : state) {
        if (++step % kCycle == 0) {
            state.PauseTiming();
            for (int i = 0; i < kBoxes; ++i) {
                b2Body* body = boxes[static_cast<std::size_t>(i)];
                body->SetTransform(StartOf(i), 0);
                body->SetLinearVelocity(b2Vec2(0, 0));
                body->SetAngularVelocity(0);
                body->SetAwake(true);
            }
            state.ResumeTiming();
        }
        world.Step(kStep, 8, 3);
    }
    benchmark::DoNotOptimize(boxes.front()->GetPosition());
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_Physics_BareBox2DStep)->Iterations(kIterations)->Unit(benchmark::kMicrosecond);

}  // namespace
