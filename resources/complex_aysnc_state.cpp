/*
 * Combines the progress of weighted steps into one value and one finished flag. Steps are added
 * with a weight, UpdateWeight turns weights into shares, and SubProgress and SubFinish then drive
 * single steps by index. A process_ of 1 or more is the flag: once it is reached, the queries
 * answer from it and no longer look at the steps.
 */
#include "resources/complex_aysnc_state.h"

#include <utility>

#include "engine/assert.h"

const std::shared_ptr<AsyncState>& ComplexAysncState::finish_() {
    static const std::shared_ptr<AsyncState> finished = [] {
        auto state = std::make_shared<AsyncState>();
        state->Reset();
        state->SetFinish();
        return state;
    }();
    return finished;
}

void ComplexAysncState::AddSubstate(std::shared_ptr<AsyncState> asyncState, float weight,
                                    bool updateWeight) {
    // The share starts at 0, so a step added without updating weights adds nothing to the progress
    // until UpdateWeight runs. Several steps can be added this way and the weights updated with
    // the last one.
    substateList.push_back({0.0f, weight, std::move(asyncState)});
    if (updateWeight) {
        UpdateWeight();
    }
}

void ComplexAysncState::UpdateWeight() {
    if (substateList.empty()) {
        return;
    }
    float total = 0.0f;
    for (const SubState& sub : substateList) {
        total += sub.weight;
    }
    // Guards the division below. Weights 1 and 3 give a total of 4 and shares of 0.25 and 0.75.
    BH_ASSERT(total > 0.0f, "the weights of the sub-states must sum to more than 0");
    for (SubState& sub : substateList) {
        sub.ratio = sub.weight / total;
    }
}

ComplexAysncState::SubState* ComplexAysncState::operator[](int index) {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return &substateList[static_cast<std::size_t>(index)];
}

void ComplexAysncState::SetSubstate(int index, SubState subState) {
    // An index out of range is ignored here, whereas SubFinish and SubProgress assert on it.
    if (SubState* existing = (*this)[index]) {
        *existing = std::move(subState);
    }
}

void ComplexAysncState::SubFinish(int index, const AsyncNotify& notify) {
    SubState* sub = (*this)[index];
    BH_ASSERT(sub, "SubFinish of a sub-state that does not exist");
    if (!sub->asyncState) {
        sub->asyncState = finish_();
    }
    sub->asyncState->SetFinish();
    // The callback gets the step's state, not the whole, and runs after the change.
    if (notify) {
        notify(sub->asyncState);
    }
}

void ComplexAysncState::SubProgress(int idx, float progress, const AsyncNotify& notify) {
    SubState* sub = (*this)[idx];
    BH_ASSERT(sub, "SubProgress of a sub-state that does not exist");
    if (!sub->asyncState) {
        sub->asyncState = std::make_shared<AsyncState>();
    }
    sub->asyncState->process(progress);
    if (notify) {
        notify(sub->asyncState);
    }
}

// A step without a state counts as 0. With shares 0.25 and 0.75 at progress 1 and 0.5, the sum is
// 0.25 + 0.375 = 0.625.
float ComplexAysncState::process() const {
    if (process_ >= 1.0f) {
        return 1.0f;
    }
    float total = 0.0f;
    for (const SubState& sub : substateList) {
        if (sub.asyncState) {
            total += sub.asyncState->process() * sub.ratio;
        }
    }
    return total;
}

bool ComplexAysncState::StepsFinished(std::size_t end) {
    for (std::size_t i = 0; i < end; ++i) {
        const SubState& sub = substateList[i];
        if (!sub.asyncState || !sub.asyncState->isFinish()) {
            return false;
        }
    }
    return true;
}

// This query can change the object: when it finds every step finished, it sets the flag through
// SetFinish. With no steps at all it finishes at once.
bool ComplexAysncState::isFinish() {
    if (process_ >= 1.0f) {
        return true;
    }
    if (!StepsFinished(substateList.size())) {
        return false;
    }
    SetFinish();
    return true;
}

// Looks at every step but the last, so it is true while only the last one is still running, and
// also with one step or none. Unlike isFinish it changes nothing.
bool ComplexAysncState::isSubFinish() {
    if (process_ >= 1.0f) {
        return true;
    }
    return StepsFinished(substateList.empty() ? 0 : substateList.size() - 1);
}

void ComplexAysncState::Reset() {
    AsyncState::Reset();
    substateList.clear();
}

void ComplexAysncState::SetFinish() {
    if (process_ >= 1.0f) {
        return;
    }
    // Set before the loop, so a call that comes back here from a step's SetFinish returns at the
    // check above.
    process_ = 1.0f;
    for (SubState& sub : substateList) {
        if (sub.asyncState) {
            sub.asyncState->SetFinish();
        }
    }
}
