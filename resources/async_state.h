// AsyncState: the progress record of one asynchronous operation (a load, a download): progress
// from 0 to 1, finished once it reaches 1, a description and the resulting asset. The caller
// decides when progress moves; the state itself runs nothing.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "data/conditionable.h"

class AsyncState;

// Told of a sub-state that changed.
using AsyncNotify = std::function<void(const std::shared_ptr<AsyncState>& state)>;
// Told of the result of a finished operation.
using AsyncFinishNotify = std::function<void(const std::shared_ptr<void>& mainObject)>;

class AsyncState : public Conditionable {
public:
    AsyncState() { AsyncState::Reset(); }

    virtual float process() const { return process_; }
    virtual void process(float value) { process_ = value; }
    virtual bool isFinish() { return process_ >= 1.0f; }
    virtual bool isSubFinish() { return false; }
    // The resulting asset, of whatever type the operation produces; none until there is one.
    virtual std::shared_ptr<void> mainObject() const { return mainObject_; }
    virtual void mainObject(std::shared_ptr<void> value) { mainObject_ = std::move(value); }
    virtual void Reset();
    virtual void SetFinish() { process_ = 1.0f; }

    std::string desc;
    // Reserved for the start and end of the operation; nothing sets them yet.
    std::chrono::system_clock::time_point startTime;
    std::chrono::system_clock::time_point endTime;

protected:
    float process_ = 0.0f;
    std::shared_ptr<void> mainObject_;
};
