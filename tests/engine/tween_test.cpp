// Tweens and sequences on the frame clock.
#include "engine/tween.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
protected:
    Engine engine;
    Node* node = Node::Create("n");
};

TEST(Ease, KeyPoints) {
    const Ease all[] = {Ease::Linear,   Ease::InQuad, Ease::OutQuad, Ease::InOutQuad,
                        Ease::InCubic,  Ease::OutCubic, Ease::InOutCubic, Ease::InSine,
                        Ease::OutSine,  Ease::InOutSine, Ease::Flash};
    for (Ease e : all) {
        EXPECT_FLOAT_EQ(Evaluate(e, 0), 0) << static_cast<int>(e);
        EXPECT_FLOAT_EQ(Evaluate(e, 1), 1) << static_cast<int>(e);
        EXPECT_FLOAT_EQ(Evaluate(e, -3), 0) << "clamped";
        EXPECT_FLOAT_EQ(Evaluate(e, 7), 1) << "clamped";
    }
    struct Mid {
        Ease ease;
        float at, value;
    };
    const Mid mids[] = {{Ease::Linear, 0.25f, 0.25f},   {Ease::OutQuad, 0.5f, 0.75f},
                        {Ease::InQuad, 0.5f, 0.25f},    {Ease::InOutQuad, 0.25f, 0.125f},
                        {Ease::InOutQuad, 0.5f, 0.5f},  {Ease::OutCubic, 0.5f, 0.875f},
                        {Ease::InCubic, 0.5f, 0.125f},  {Ease::InOutCubic, 0.5f, 0.5f},
                        {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InSine, 0.5f, 0.29289322f},
                        {Ease::Flash, 0.5f, 0.5f},      {Ease::Flash, 0.25f, 0.14644661f}};
    for (const Mid& m : mids) {
        EXPECT_NEAR(Evaluate(m.ease, m.at), m.value, 1e-6) << static_cast<int>(m.ease) << " at " << m.at;
    }
}

TEST_F(TweenTest, TimelineEntriesStartWhereAppendJoinInsertAndIntervalsPutThem) {
    // Each callback records the frame it ran in. The sequence is made after frame 1, so it
    // counts as made in frame 2 and first advances in frame 3: with 1/60 s frames, time t of
    // its timeline is reached in frame 2 + ceil(t * 60).
    std::vector<std::pair<std::string, int>> ran;
    auto mark = [&](std::string what) { return [&ran, what] { ran.push_back({what, time::Frame()}); }; };
    engine.RunFrame(kDt);  // frame 1
    Sequence& s = tween::NewSequence();
    s.Append(tween::LocalMoveX(*node, 1, 0.5f))    // 0 .. 0.5
        .AppendCallback(mark("after-first"))      // 0.5
        .Join(tween::LocalMoveY(*node, 1, 0.25f))  // joins the callback's start: 0.5 .. 0.75
        .AppendInterval(0.25f)                    // 0.75 .. 1.0
        .AppendCallback(mark("after-interval"))   // 1.0
        .InsertCallback(0.1f, mark("inserted"))   // 0.1
        .Insert(0, tween::Scale(*node, {2, 2, 2}, 0.0f))
        .OnComplete(mark("complete"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    engine.RunFrames(70, kDt);
    const std::vector<std::pair<std::string, int>> expected = {
        {"inserted", 8}, {"after-first", 32}, {"after-interval", 62}, {"complete", 62}};
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(node->LocalPosition(), Vec3(1, 1, 0));
    EXPECT_EQ(node->LocalScale(), Vec3(2, 2, 2));
}

TEST_F(TweenTest, StartValuesAreReadWhenATweenFirstAdvances) {
    node->SetLocalPosition({0, 0, 0});
    Sequence& s = tween::NewSequence();
    s.Append(tween::LocalMoveX(*node, 10, 1.0f).SetEase(Ease::Linear))
        .Append(tween::LocalMoveX(*node, 20, 1.0f).SetEase(Ease::Linear));
    node->SetLocalPosition({4, 0, 0});  // moved after building: the tween starts from here
    engine.RunFrame(kDt);               // made in this frame: not yet advanced
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 4);
    engine.RunFrame(0.5f);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 7);
    // The second tween begins the moment the first ends and reads 10 then; moving the node
    // afterwards does not change where it started.
    engine.RunFrame(0.5f);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 10);
    node->SetLocalPosition({0, 0, 0});
    engine.RunFrame(0.5f);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 15);
}

TEST_F(TweenTest, LongFrameFinishesSeveralStepsInOrder) {
    std::vector<float> seenAtCallback;
    tween::NewSequence()
        .Append(tween::LocalMoveX(*node, 1, 0.1f))
        .AppendCallback([&] { seenAtCallback.push_back(node->LocalPosition().x); })
        .Append(tween::LocalMoveX(*node, 5, 0.1f))
        .AppendCallback([&] { seenAtCallback.push_back(node->LocalPosition().x); })
        .Append(tween::LocalMoveX(*node, 3, 0.1f));
    engine.RunFrame(kDt);
    engine.RunFrame(1.0f);
    EXPECT_EQ(seenAtCallback, (std::vector<float>{1, 5}));
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 3);
}

TEST_F(TweenTest, SequenceRestartingFromItsCompletionLoopsWithoutDrift) {
    // A bob of 0.5 s up and 0.5 s down that restarts itself, run with frames that do not
    // divide its length: after 100 s it has completed exactly 100 loops.
    int loops = 0;
    std::function<void()> bob = [&] {
        tween::NewSequence()
            .Append(tween::LocalMoveY(*node, -0.25f, 0.5f).SetEase(Ease::Flash))
            .Insert(0.5f, tween::LocalMoveY(*node, -0.5f, 0.5f).SetEase(Ease::Flash))
            .OnComplete([&] {
                loops++;
                bob();
            });
    };
    bob();
    engine.RunFrame(0.0f);  // the first loop starts with the next frame
    for (int i = 0; i < 333; ++i) engine.RunFrame(0.3f);
    engine.RunFrame(0.1f);  // 100.0 s in all
    EXPECT_EQ(loops, 100);
    EXPECT_NEAR(node->LocalPosition().y, -0.5f, 1e-4);
    engine.RunFrame(0.25f);  // a quarter into the next loop: halfway up
    EXPECT_NEAR(node->LocalPosition().y, -0.375f, 1e-3);
}

TEST_F(TweenTest, KillWithoutCompletingFiresOnlyTheKillCallback) {
    int completed = 0, killed = 0;
    Ref<Sequence> ref(&tween::Play(tween::LocalMoveX(*node, 1, 1.0f))
                           .OnComplete([&] { completed++; })
                           .OnKill([&] { killed++; }));
    engine.RunFrames(10, kDt);
    const float where = node->LocalPosition().x;
    ref->Kill();
    ref->Kill();
    EXPECT_FALSE(ref->IsActive());
    engine.RunFrames(100, kDt);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, where);
    EXPECT_FALSE(ref);  // gone after the tween stage

    Sequence& s = tween::Play(tween::LocalMoveX(*node, 9, 1.0f)).OnComplete([&] { completed++; });
    s.Kill(true);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 9);
}

TEST_F(TweenTest, TweenOnDestroyedTargetEndsSilently) {
    Node* other = Node::Create("other");
    int callbacks = 0;
    tween::Play(tween::LocalMoveX(*other, 1, 1.0f))
        .OnComplete([&] { callbacks++; })
        .OnKill([&] { callbacks++; });
    engine.RunFrames(5, kDt);
    other->Destroy();
    engine.RunFrames(100, kDt);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(engine.GetTweens().RunningCount(), 0u);
}

TEST_F(TweenTest, ZeroDurationsAndSequenceEase) {
    int done = 0;
    tween::Play(tween::LocalMoveX(*node, 3, 0.0f)).OnComplete([&] { done++; });
    tween::NewSequence().AppendCallback([&] { done++; });  // only a callback: zero length
    engine.RunFrame(kDt);
    EXPECT_EQ(done, 0);
    engine.RunFrame(kDt);
    EXPECT_EQ(done, 2);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 3);

    // The sequence's own ease reshapes its timeline: in-quad at half time is a quarter in.
    node->SetLocalPosition({0, 0, 0});
    tween::NewSequence().Append(tween::LocalMoveX(*node, 1, 1.0f).SetEase(Ease::Linear)).SetEase(Ease::InQuad);
    engine.RunFrame(kDt);
    engine.RunFrame(0.5f);
    EXPECT_NEAR(node->LocalPosition().x, 0.25f, 1e-5);
}

TEST_F(TweenTest, NodePropertiesTween) {
    Node* parent = Node::Create("parent");
    parent->SetLocalPosition({10, 0, 0});
    Node* child = Node::Create("child", parent);
    tween::NewSequence()
        .Append(tween::Move(*child, {0, 5, 0}, 1.0f))
        .Join(tween::LocalRotateZ(*child, 10, 1.0f))
        .Join(tween::Scale(*node, {2, 2, 0}, 1.0f).SetEase(Ease::Linear));
    engine.RunFrame(kDt);
    engine.RunFrame(0.5f);
    EXPECT_FLOAT_EQ(node->LocalScale().x, 1.5f);
    EXPECT_FLOAT_EQ(child->LocalRotation(), 7.5f);  // out-quad at half time
    engine.RunFrame(0.6f);
    EXPECT_NEAR(child->Position().x, 0, 1e-5);
    EXPECT_NEAR(child->Position().y, 5, 1e-5);
}

}  // namespace
}  // namespace engine
