// ComplexAysncState: one overall progress made of weighted steps, each with its own
// AsyncState, for operations whose steps differ in cost. A step's share is its weight over the
// sum of weights (UpdateWeight); the whole reads 1 once finished, otherwise the weighted sum of
// its steps' progress. Reading isFinish when every step is finished finishes the whole.
#pragma once

#include <memory>
#include <vector>

#include "resources/async_state.h"

class ComplexAysncState : public AsyncState {
public:
    struct SubState {
        float ratio = 0.0f;   // weight / sum of weights; 0 until weights are updated
        float weight = 0.0f;  // relative cost of the step
        std::shared_ptr<AsyncState> asyncState;
    };

    ComplexAysncState() { ComplexAysncState::Reset(); }

    // Appends a step; with `updateWeight` every step's share is recomputed.
    void AddSubstate(std::shared_ptr<AsyncState> asyncState, float weight, bool updateWeight);
    // Every step's share = its weight / the sum of weights, which must be above 0.
    void UpdateWeight();
    // The step at `index`, or none when out of range. Set replaces an existing step only.
    SubState* operator[](int index);
    void SetSubstate(int index, SubState subState);
    int count() const { return static_cast<int>(substateList.size()); }

    // Finishes the step at `index` (which must exist); a step without a state shares the one
    // finished state.
    void SubFinish(int index, const AsyncNotify& notify);
    // Sets the progress of the step at `idx` (which must exist), giving it a state if needed.
    void SubProgress(int idx, float progress, const AsyncNotify& notify);

    float process() const override;
    void process(float value) override { process_ = value; }
    bool isFinish() override;
    bool isSubFinish() override;
    void Reset() override;
    void SetFinish() override;

    std::vector<SubState> substateList;

    // The state that stands in for a step finished without a state of its own.
    static const std::shared_ptr<AsyncState>& finish_();

private:
    // Whether every step in [0, end) has a finished state.
    bool StepsFinished(std::size_t end);
};
