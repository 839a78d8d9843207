/*
 * Holds one-shot callbacks in two lists, one for calls due at a game time and one for calls run
 * after the frame. Both run stages first move their calls into a local list, so a callback may add
 * or cancel calls without disturbing the loop. The free functions at the end forward to the
 * current engine's scheduler.
 */
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {
namespace {
// Sums of frame times land a hair off their decimal value; due times within this of the
// clock count as reached, so 30 frames of 1/60 s meet a 0.5 s delay exactly.
constexpr double kTimeTolerance = 1e-7;

// An empty id means the call has no owner, so it is never dropped.
bool OwnerGone(ObjectId owner) { return owner && !detail::Resolve(owner); }
}  // namespace

CallId Scheduler::Delay(float seconds, std::function<void()> fn, const Object* owner) {
    const CallId id = nextId_++;
    delayed_.push_back({id, time::Now() + std::max(0.0f, seconds), time::Frame(),
                        owner ? owner->Id() : ObjectId{}, std::move(fn)});
    return id;
}

bool Scheduler::Cancel(CallId id) {
    auto it = std::find_if(delayed_.begin(), delayed_.end(),
                           [id](const Delayed& d) { return d.id == id; });
    if (it == delayed_.end()) {
        return false;
    }
    delayed_.erase(it);
    return true;
}

std::optional<double> Scheduler::NextDue() const {
    std::optional<double> earliest;
    for (const Delayed& call : delayed_) {
        if (!earliest || call.due < *earliest) {
            earliest = call.due;
        }
    }
    return earliest;
}

void Scheduler::AfterFrame(std::function<void()> fn, const Object* owner) {
    afterFrame_.push_back({owner ? owner->Id() : ObjectId{}, std::move(fn)});
}

void Scheduler::RunDueCalls() {
    const double now = time::Now();
    const int frame = time::Frame();
    std::vector<Delayed> due;
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        // The frame test holds a zero delay back until a later frame, even though its due time is
        // already reached.
        if (it->madeInFrame < frame && it->due <= now + kTimeTolerance) {
            due.push_back(std::move(*it));
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    // delayed_ stays in creation order, so a stable sort keeps ties in that order.
    std::stable_sort(due.begin(), due.end(),
                     [](const Delayed& a, const Delayed& b) { return a.due < b.due; });
    for (Delayed& call : due) {
        // Checked just before each call, since an earlier callback in this batch may have ended
        // the owner.
        if (!OwnerGone(call.owner)) {
            call.fn();
        }
    }
}

void Scheduler::RunAfterFrame() {
    std::vector<AfterFrameCall> calls;
    // A callback that calls AfterFrame again fills the emptied member list, which waits for the
    // next run.
    calls.swap(afterFrame_);
    for (AfterFrameCall& call : calls) {
        if (!OwnerGone(call.owner)) {
            call.fn();
        }
    }
}

void Scheduler::Clear() {
    delayed_.clear();
    afterFrame_.clear();
}

namespace scheduler {
CallId Delay(float seconds, std::function<void()> fn, const Object* owner) {
    return Engine::Current().GetScheduler().Delay(seconds, std::move(fn), owner);
}
bool Cancel(CallId id) { return Engine::Current().GetScheduler().Cancel(id); }
void AfterFrame(std::function<void()> fn, const Object* owner) {
    Engine::Current().GetScheduler().AfterFrame(std::move(fn), owner);
}
}  // namespace scheduler

}  // namespace engine
