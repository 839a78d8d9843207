// Scheduler: delayed calls (run a function once after some seconds of game time) and
// after-frame callbacks (run once when the current frame has been drawn). A call may belong to
// an object: it is dropped when that object is gone before it is due.
//
// A delayed call made in frame F with delay t runs in the first frame whose game time has
// reached time(F) + t, in the frame's delayed-call stage, in the order the calls fall due
// (ties in the order they were made). A zero or negative delay runs in the next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/object.h"

namespace engine {

using CallId = std::uint64_t;

class Scheduler {
public:
    CallId Delay(float seconds, std::function<void()> fn, const Object* owner = nullptr);
    bool Cancel(CallId id);
    void AfterFrame(std::function<void()> fn, const Object* owner = nullptr);

    std::size_t PendingDelayed() const { return delayed_.size(); }
    // The game time at which the earliest delayed call falls due; none when none waits.
    std::optional<double> NextDue() const;

    // Frame stages.
    void RunDueCalls();
    void RunAfterFrame();
    void Clear();

private:
    struct Delayed {
        CallId id;
        double due;
        int madeInFrame;
        ObjectId owner;
        std::function<void()> fn;
    };
    struct AfterFrameCall {
        ObjectId owner;
        std::function<void()> fn;
    };
    std::vector<Delayed> delayed_;
    std::vector<AfterFrameCall> afterFrame_;
    CallId nextId_ = 1;
};

namespace scheduler {
// Shorthands on the current engine's scheduler.
CallId Delay(float seconds, std::function<void()> fn, const Object* owner = nullptr);
bool Cancel(CallId id);
void AfterFrame(std::function<void()> fn, const Object* owner = nullptr);
}  // namespace scheduler

}  // namespace engine
