// Progress states: the weighted overall progress and when a composite counts as finished.
#include <gtest/gtest.h>

#include <memory>

#include "resources/async_state.h"
#include "resources/complex_aysnc_state.h"

namespace {

// Builds plain states at a chosen progress and combines them into composites, to check the overall
// figure and the moment of finishing. A composite weighs the progress of its steps by shares,
// which exist only after the weights have been updated. Some queries change the state they report
// on, so the order of the expectations matters.
std::shared_ptr<AsyncState> StateAt(float progress) {
    auto state = std::make_shared<AsyncState>();
    state->process(progress);
    return state;
}

TEST(AsyncState, FinishesAtOneAndResetsEverything) {
    AsyncState state;
    state.desc = "download";
    state.mainObject(std::make_shared<int>(5));
    // 0.99 is still unfinished, so nothing is rounded up to the end.
    state.process(0.99f);
    EXPECT_FALSE(state.isFinish());
    state.SetFinish();
    EXPECT_TRUE(state.isFinish());
    // A plain state has no steps, and it does not report them finished even when it is finished
    // itself.
    EXPECT_FALSE(state.isSubFinish());
    state.Reset();
    EXPECT_EQ(state.process(), 0.0f);
    EXPECT_FALSE(state.mainObject());
    EXPECT_TRUE(state.desc.empty());
}

TEST(ComplexAysncState, ProgressIsTheWeightedSumOfItsSteps) {
    ComplexAysncState state;
    state.AddSubstate(StateAt(1.0f), 1.0f, false);
    state.AddSubstate(StateAt(0.5f), 3.0f, false);
    EXPECT_EQ(state.process(), 0.0f) << "shares are 0 until the weights are updated";
    state.UpdateWeight();
    // The weights 1 and 3 become shares of 0.25 and 0.75: 0.25 * 1.0 + 0.75 * 0.5 = 0.625.
    EXPECT_FLOAT_EQ(state.process(), 0.625f);
    EXPECT_FALSE(state.isFinish());
    EXPECT_TRUE(state.isSubFinish()) << "every step but the last is finished";
}

TEST(ComplexAysncState, EmptyCompositeFinishesWhenAsked) {
    ComplexAysncState state;
    EXPECT_EQ(state.process(), 0.0f);
    EXPECT_TRUE(state.isSubFinish());
    // Asking isFinish is what moves an empty composite from 0 to 1, so the progress is read once
    // before this call and once after it.
    EXPECT_TRUE(state.isFinish());
    EXPECT_EQ(state.process(), 1.0f);
}

TEST(ComplexAysncState, SetFinishFinishesEveryStep) {
    ComplexAysncState state;
    const auto first = StateAt(0.2f);
    state.AddSubstate(first, 1.0f, true);
    // A step may have no state; SetFinish has to pass over it and still bring the total to 1.
    state.AddSubstate(nullptr, 1.0f, true);
    EXPECT_TRUE(state.isSubFinish() == false);
    state.SetFinish();
    EXPECT_TRUE(first->isFinish());
    EXPECT_EQ(state.process(), 1.0f);
    EXPECT_FALSE(state[1]->asyncState) << "steps without a state stay without one";
}

TEST(ComplexAysncState, StepsAreFinishedAndAdvancedByIndex) {
    ComplexAysncState state;
    state.AddSubstate(nullptr, 1.0f, false);
    // Passing true updates the shares of both steps at once, so no UpdateWeight call follows. Each
    // share is 0.5.
    state.AddSubstate(nullptr, 1.0f, true);
    // An index past the end or below zero gives an empty result instead of failing.
    EXPECT_FALSE(state[2]);
    EXPECT_FALSE(state[-1]);
    int told = 0;
    state.SubFinish(0, [&](const std::shared_ptr<AsyncState>& sub) {
        ++told;
        // The step had no state of its own, so it receives the shared finished one.
        EXPECT_EQ(sub, ComplexAysncState::finish_());
    });
    state.SubProgress(1, 0.5f, [&](const std::shared_ptr<AsyncState>&) { ++told; });
    EXPECT_EQ(told, 2);
    // The finished step gives 0.5 and the half-done one 0.5 * 0.5 = 0.25, together 0.75.
    EXPECT_FLOAT_EQ(state.process(), 0.75f);
    EXPECT_FALSE(state.isFinish());
    // The callback is optional, and bringing the last open step to 1.0 finishes the composite.
    state.SubProgress(1, 1.0f, nullptr);
    EXPECT_TRUE(state.isFinish());
    EXPECT_EQ(state.process(), 1.0f);
}

}  // namespace
