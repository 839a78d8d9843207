// The clock's time scale: at 0 game time stands, and with it delayed calls, routines' waits,
// tweens and physics; unscaled time, unscaled tweens and sound playback go on with the frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/physics.h"
#include "engine/routine.h"
#include "engine/tween.h"

namespace engine {
namespace {

// Each test drives a fresh Engine by hand in fixed 1/60 s frames, changes the global time scale
// between runs, and compares values saved before the change with those after it. No real time
// passes in the checks, so every expected value is a frame count times the frame length. The scale
// is set through free functions, not through the fixture's engine, and each test puts it back to 1
// before it ends.
constexpr float kScaledDt = 1.0f / 60.0f;

class TimeScaleTest : public ::testing::Test {
protected:
    Engine engine;
};

// Start launches the coroutine, which suspends at the wait; done turns true only once it has been
// resumed, so the flag shows whether the wait has elapsed.
class SecondsWaiter final : public Cloneable<SecondsWaiter> {
public:
    bool done = false;
    void Start() override { StartRoutine(Wait()); }

private:
    Routine Wait() {
        co_await WaitSeconds{0.5f};
        done = true;
    }
};

TEST_F(TimeScaleTest, AtZeroGameTimeAndWhatRunsOnItStandWhileUnscaledTimeGoesOn) {
    Node* held = Node::Create("held");
    Node* free = Node::Create("free");
    auto* waiter = Node::Create("waiter")->AddComponent<SecondsWaiter>();
    engine.RunFrame(kScaledDt);
    int calls = 0;
    scheduler::Delay(0.5f, [&] { ++calls; });
    tween::Play(tween::LocalMoveX(*held, 10, 1.0f).SetEase(Ease::Linear));
    tween::Play(tween::LocalMoveX(*free, 10, 1.0f).SetEase(Ease::Linear)).SetUnscaled();
    // The tweens made after frame 1 do not advance in frame 2, so six frames give five advances:
    // 10 * 5 / 60, about 0.83.
    engine.RunFrames(6, kScaledDt);  // 0.1 s at scale 1; the tweens advance from the second
    const double gameTime = time::Now();
    const float heldX = held->LocalPosition().x;
    EXPECT_NEAR(heldX, 10 * 5 * kScaledDt, 1e-3f);

    time::SetTimeScale(0);
    engine.RunFrames(120, kScaledDt);  // two seconds of frames
    EXPECT_EQ(time::Now(), gameTime) << "game time stands";
    EXPECT_EQ(time::Delta(), 0.0f);
    // Counts every frame whatever the scale: 1 + 6 + 120 = 127.
    EXPECT_NEAR(time::UnscaledNow(), 127 * kScaledDt, 1e-6);
    EXPECT_EQ(time::UnscaledDelta(), kScaledDt);
    EXPECT_EQ(calls, 0) << "a delayed call waits";
    EXPECT_FALSE(waiter->done) << "a routine's wait waits";
    // Exact equality, since a held tween must not move the node even by a rounding error.
    EXPECT_EQ(held->LocalPosition().x, heldX) << "a tween holds";
    EXPECT_EQ(free->LocalPosition().x, 10.0f) << "an unscaled tween runs to its end";

    time::SetTimeScale(1);
    // 6 + 24 = 30 frames at scale 1 make up the 0.5 s, and the held tween reaches 5 + 24 = 29
    // advances.
    engine.RunFrames(24, kScaledDt);  // 0.4 s more: 0.5 s of game time since the call
    EXPECT_EQ(calls, 1) << "the call keeps the time it had left";
    EXPECT_TRUE(waiter->done);
    EXPECT_NEAR(held->LocalPosition().x, 10 * 29 * kScaledDt, 1e-3f)
        << "the tween goes on from where it stood";
}

TEST_F(TimeScaleTest, AtZeroPhysicsTakesNoStep) {
    PhysicsWorld physics;
    engine.AddSystem(&physics);
    Node* ball = Node::Create("ball");
    ball->AddComponent<RigidBody2D>();
    ball->AddComponent<BoxCollider2D>();
    engine.RunFrames(10, kScaledDt);
    const float y = ball->Position().y;
    EXPECT_LT(y, 0.0f) << "it falls at scale 1";
    time::SetTimeScale(0);
    engine.RunFrames(60, kScaledDt);
    EXPECT_EQ(ball->Position().y, y);
    time::SetTimeScale(1);
    engine.RunFrames(2, kScaledDt);
    EXPECT_LT(ball->Position().y, y);
    // The world is a local that dies before the fixture's engine, so it is unregistered first.
    engine.RemoveSystem(&physics);
}

TEST_F(TimeScaleTest, SoundPlaysOnWhileGameTimeStands) {
    Audio::Open({.silent = true});
    const std::vector<std::uint8_t> wav = [] {
        // 0.1 s of silence, 8 kHz mono 8-bit.
        const std::uint32_t samples = 800;
        std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F', 0,    0,    0,   0,   'W',  'A',
                                       'V', 'E', 'f', 'm', 't',  ' ',  16,  0,   0,    0,
                                       1,   0,   1,   0,   0x40, 0x1F, 0,   0,   0x40, 0x1F,
                                       0,   0,   1,   0,   8,    0,    'd', 'a', 't',  'a'};
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(samples >> (8 * i)));
        // 128 is the midpoint of unsigned 8-bit samples, hence silence.
        b.insert(b.end(), samples, 128);
        // The RIFF size leaves out its own first 8 bytes: 44 + 800 - 8 = 836, written low byte
        // first over the zeros at offset 4.
        const std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
        for (int i = 0; i < 4; ++i)
            b[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
        return b;
    }();
    auto* source = Node::Create("sound")->AddComponent<AudioSource>();
    source->SetClip(AudioClip::Decode(wav, "silence.wav"));
    ASSERT_TRUE(source->Clip());
    engine.RunFrame(kScaledDt);
    time::SetTimeScale(0);
    source->Play();
    engine.RunFrames(3, kScaledDt);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 3 * kScaledDt, 1e-6);
    // 13 frames in all, about 0.217 s, outlast the 0.1 s clip.
    engine.RunFrames(10, kScaledDt);
    EXPECT_FALSE(source->IsPlaying()) << "a one-shot clip ends after its length";
    time::SetTimeScale(1);
    Audio::Close();
}

TEST_F(TimeScaleTest, ANegativeOrNotANumberScaleIsLoggedAndStandsStill) {
    for (const float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        LogCapture log;
        time::SetTimeScale(bad);
        EXPECT_EQ(time::TimeScale(), 0.0f);
        EXPECT_EQ(log.Entries().size(), 1u);
        // Back to 1 so that the next bad value, too, has to bring the scale down to 0 itself.
        time::SetTimeScale(1);
    }
}

}  // namespace
}  // namespace engine
