// Routines: stepped work spread over frames, written as C++ coroutines.
//
//   engine::Routine LoadThing(std::string path) {
//       co_await engine::NextFrame{};               // continue on a later frame
//       co_await engine::WaitSeconds{0.5f};         // after half a second of game time
//       co_await engine::WaitUntil{[&] { return ready; }};
//       co_await OtherRoutine();                    // run another routine to its end
//   }
//   component->StartRoutine(LoadThing("a/b.prefab"));
//
// A routine belongs to the component that started it: its first step runs at once, inside
// StartRoutine; later steps run in the frame's routine stage; it ends when it returns, when
// the component is destroyed, or on StopAllRoutines. An exception escaping a routine is
// logged as an error and ends that routine.
#pragma once

#include <coroutine>
#include <functional>
#include <utility>
#include <vector>

#include "engine/object.h"

namespace engine {

class Component;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // What a suspended routine waits for before its next step.
    struct Wait {
        enum class Kind { None, NextFrame, Seconds, Until, Child } kind = Kind::None;
        int frame = 0;       // NextFrame: the frame it suspended in
        double until = 0;    // Seconds: the game time to wait for
        std::function<bool()> condition;
    };

    struct promise_type {
        Wait wait;
        Handle child;  // a routine being awaited, stepped before this one
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Done() const { return !handle_ || handle_.done(); }
    // Runs the next step if what it waits for has come; returns true when the routine is over.
    bool Step();

    // Awaiting a routine runs it to its end; its first step runs at once.
    bool await_ready() const noexcept { return Done(); }
    bool await_suspend(Handle outer);
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    static bool Ready(promise_type& promise);
    static bool StepHandle(Handle handle);

    Handle handle_;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return seconds <= 0; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// The running routines of the current engine, each with the component it belongs to.
class Routines {
public:
    static void Start(Component* owner, Routine routine);
    static void StopAll(Component* owner);
    static std::size_t Count();

    // The frame's routine stage.
    void StepAll();
    void Clear() { running_.clear(); }
    std::size_t Size() const { return running_.size(); }

private:
    struct Running {
        Ref<Component> owner;
        Routine routine;
    };
    std::vector<Running> running_;
    int stepping_ = 0;
};

}  // namespace engine
