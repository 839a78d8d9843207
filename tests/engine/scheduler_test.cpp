// Delayed calls, after-frame callbacks and routines on the frame clock.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {
namespace {

// The expected frame numbers below are worked out for this step, so changing it changes them.
constexpr float kDt = 1.0f / 60.0f;

class SchedulerTest : public ::testing::Test {
protected:
    Engine engine;
};

TEST_F(SchedulerTest, DelayedCallsFireInTheFrameTheirTimeIsReached) {
    // With 1/60 s frames: 0.2 s is 12 frames and 0.5 s is 30 frames after the frame of the call.
    struct Case {
        float delay;
        int expectedFrame;
    };
    // Zero and negative delays still wait for the next frame, 2. The 0.017 s delay is just over
    // one frame of 0.01667 s, so it takes two and fires in frame 3.
    const Case cases[] = {{0.2f, 13}, {0.5f, 31}, {0.0f, 2}, {-1.0f, 2}, {1.0f / 60.0f, 2},
                          {0.0001f, 2}, {0.017f, 3}};
    engine.RunFrame(kDt);  // frame 1: the calls are made here
    std::vector<int> firedAt(std::size(cases), 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The index is captured by value because the calls run after this loop has ended; firedAt
        // outlives them.
        scheduler::Delay(cases[i].delay, [&, i] { firedAt[i] = time::Frame(); });
    }
    engine.RunFrames(40, kDt);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(firedAt[i], cases[i].expectedFrame) << "delay " << cases[i].delay;
    }
}

TEST_F(SchedulerTest, DueCallsRunInDueOrderAndOwnedCallsDieWithTheirOwner) {
    std::string order;
    Node* owner = Node::Create("owner");
    engine.RunFrame(kDt);
    // Registered first but due last, so the expected "aAb" shows that due time decides the order.
    // The two 0.2 s calls tie and keep the order they were made in.
    scheduler::Delay(0.5f, [&] { order += "b"; });
    scheduler::Delay(0.2f, [&] { order += "a"; });
    scheduler::Delay(0.2f, [&] { order += "A"; });
    scheduler::Delay(0.1f, [&] { order += "x"; }, owner);
    const CallId cancelled = scheduler::Delay(0.1f, [&] { order += "c"; });
    EXPECT_TRUE(scheduler::Cancel(cancelled));
    EXPECT_FALSE(scheduler::Cancel(cancelled));
    owner->Destroy();
    engine.RunFrame(kDt);   // the owner is gone at the end of this frame
    engine.RunFrame(1.0f);  // one long frame: all due at once
    EXPECT_EQ(order, "aAb");
}

// What a driver sleeping between frames wakes for.
TEST_F(SchedulerTest, NextDueIsTheEarliestWaitingCall) {
    Scheduler& calls = engine.GetScheduler();
    engine.RunFrame(kDt);
    EXPECT_FALSE(calls.NextDue().has_value());
    const double now = time::Now();
    calls.Delay(0.5f, [] {});
    const CallId soon = calls.Delay(0.2f, [] {});
    ASSERT_TRUE(calls.NextDue().has_value());
    // The delay is a float, so the sum must use 0.2f: the double 0.2 differs by about 3e-9, more
    // than this comparison allows.
    EXPECT_DOUBLE_EQ(*calls.NextDue(), now + 0.2f);
    calls.Cancel(soon);
    EXPECT_DOUBLE_EQ(*calls.NextDue(), now + 0.5f);
    engine.RunFrame(1.0f);
    EXPECT_FALSE(calls.NextDue().has_value());
}

TEST_F(SchedulerTest, AfterFrameRunsOnceAfterDrawingOfTheSameFrame) {
    int runs = 0;
    scheduler::AfterFrame([&] {
        runs++;
        EXPECT_EQ(time::Frame(), 1);
    });
    engine.RunFrames(3, kDt);
    EXPECT_EQ(runs, 1);
}

struct Host : Component {};

// The vector must outlive the routine, which writes to it on later frames. The closing -1 tells a
// routine that ran to its end from one that was cut off.
Routine CountFrames(std::vector<int>* frames, int steps) {
    for (int i = 0; i < steps; ++i) {
        frames->push_back(time::Frame());
        co_await NextFrame{};
    }
    frames->push_back(-1);
}

TEST_F(SchedulerTest, RoutineFirstStepRunsAtOnceLaterStepsOnLaterFrames) {
    engine.RunFrame(kDt);
    auto* host = Node::Create("host")->AddComponent<Host>();
    std::vector<int> frames;
    host->StartRoutine(CountFrames(&frames, 3));
    EXPECT_EQ(frames, (std::vector<int>{1}));
    engine.RunFrames(5, kDt);
    // Three steps record frames 1 to 3; the resume in frame 4 finds the loop finished and adds -1.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, -1}));
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(SchedulerTest, RoutineEndsWithItsComponent) {
    Node* node = Node::Create("host");
    auto* host = node->AddComponent<Host>();
    std::vector<int> frames;
    host->StartRoutine(CountFrames(&frames, 100));
    engine.RunFrames(2, kDt);
    node->Destroy();  // the node lives to the end of this frame, and so does the routine
    engine.RunFrames(5, kDt);
    // Started before the first frame, hence the 0. Destroy comes after frame 2, the routine still
    // steps in frame 3, and no -1 follows because it never reached its end.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Routines::Count(), 0u);
}

Routine Child(std::string* log) {
    *log += "c1";
    co_await NextFrame{};
    *log += "c2";
}

Routine Parent(std::string* log, bool* flag) {
    *log += "p1";
    // The child's first step runs inside this await, giving "p1c1" at once. The parent goes on in
    // the same frame the child ends, giving "c2p2" together.
    co_await Child(log);
    *log += "p2";
    co_await WaitUntil{[flag] { return *flag; }};
    *log += "p3";
    co_await WaitSeconds{0.5f};
    *log += "p4";
    // The exception must end only this routine: RunFrame returns normally and the text goes to the
    // error log.
    throw std::runtime_error("boom");
}

TEST_F(SchedulerTest, RoutinesAwaitOthersConditionsAndTimeAndSurviveExceptions) {
    LogCapture log;
    auto* host = Node::Create("host")->AddComponent<Host>();
    std::string trace;
    bool flag = false;
    host->StartRoutine(Parent(&trace, &flag));
    EXPECT_EQ(trace, "p1c1");
    engine.RunFrame(kDt);
    EXPECT_EQ(trace, "p1c1c2p2");
    engine.RunFrames(3, kDt);
    EXPECT_EQ(trace, "p1c1c2p2");
    flag = true;
    engine.RunFrame(kDt);
    EXPECT_EQ(trace, "p1c1c2p2p3");
    // 0.5 s is 30 frames of 1/60 s, so 29 frames must add nothing and the next one adds "p4".
    engine.RunFrames(29, kDt);
    EXPECT_EQ(trace, "p1c1c2p2p3");
    engine.RunFrame(kDt);
    EXPECT_EQ(trace, "p1c1c2p2p3p4");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "routine ended by an exception: boom"));
    EXPECT_EQ(Routines::Count(), 0u);
}

}  // namespace
}  // namespace engine
