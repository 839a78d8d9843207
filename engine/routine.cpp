#include "engine/routine.h"

#include <exception>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::Error(Format("routine ended by an exception: {0}", e.what()));
    } catch (...) {
        log::Error("routine ended by an unknown exception");
    }
}

bool Routine::Ready(promise_type& promise) {
    const Wait& wait = promise.wait;
    switch (wait.kind) {
        case Wait::Kind::None:
            return true;
        case Wait::Kind::NextFrame:
            return time::Frame() > wait.frame;
        case Wait::Kind::Seconds:
            return time::Now() + 1e-9 >= wait.until;
        case Wait::Kind::Until:
            return !wait.condition || wait.condition();
        case Wait::Kind::Child:
            return !promise.child || promise.child.done();
    }
    return true;
}

bool Routine::StepHandle(Handle handle) {
    if (handle.done()) {
        return true;
    }
    promise_type& promise = handle.promise();
    if (promise.wait.kind == Wait::Kind::Child && promise.child && !promise.child.done()) {
        if (!StepHandle(promise.child)) {
            return false;
        }
    }
    if (!Ready(promise)) {
        return false;
    }
    handle.resume();
    return handle.done();
}

bool Routine::Step() { return !handle_ || StepHandle(handle_); }

bool Routine::await_suspend(Handle outer) {
    // First step of the awaited routine now; the outer one waits only if it is not over.
    handle_.resume();
    if (handle_.done()) {
        return false;
    }
    auto& promise = outer.promise();
    promise.wait = {};
    promise.wait.kind = Wait::Kind::Child;
    promise.child = handle_;
    return true;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    auto& wait = h.promise().wait;
    wait = {};
    wait.kind = Routine::Wait::Kind::NextFrame;
    wait.frame = time::Frame();
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    auto& wait = h.promise().wait;
    wait = {};
    wait.kind = Routine::Wait::Kind::Seconds;
    wait.until = time::Now() + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    auto& wait = h.promise().wait;
    wait = {};
    wait.kind = Routine::Wait::Kind::Until;
    wait.condition = std::move(condition);
}

void Routines::Start(Component* owner, Routine routine) {
    if (routine.Done()) {
        return;
    }
    // Without a live owner there is nobody for the routine to belong to.
    if (!owner || owner->DestroyRequested()) {
        log::Warning("StartRoutine on a component that is being destroyed: ignored");
        return;
    }
    // The first step runs at once: a fresh routine is ready to run.
    if (routine.Step()) {
        return;
    }
    Engine::Current().GetRoutines().running_.push_back({Ref<Component>(owner), std::move(routine)});
}

void Routines::StopAll(Component* owner) {
    if (!Engine::HasCurrent()) {
        return;
    }
    Routines& self = Engine::Current().GetRoutines();
    const ObjectId id = owner->Id();
    for (auto& running : self.running_) {
        if (running.owner.Id() == id) {
            running.owner.Reset();  // removed by the next StepAll; never stepped again
        }
    }
}

std::size_t Routines::Count() {
    return Engine::HasCurrent() ? Engine::Current().GetRoutines().Size() : 0;
}

void Routines::StepAll() {
    // Routines started during this stage take their first step at once and wait for the next.
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Running& running = running_[i];
        Component* owner = running.owner.Get();
        if (!owner || owner->DestroyRequested()) {
            running.owner.Reset();
            continue;
        }
        // Stepping may start new routines (push_back): work on a moved-out copy.
        Routine routine = std::move(running.routine);
        const bool done = routine.Step();
        Running& again = running_[i];
        if (done || !again.owner) {
            again.owner.Reset();
        } else {
            again.routine = std::move(routine);
        }
    }
    std::erase_if(running_, [](const Running& r) { return !r.owner; });
}

}  // namespace engine
