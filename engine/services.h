// Services: the one home of the objects the game shares between its modules (the UI manager's
// state, the resource queues, the audio channels, cached singletons, the links from the game to
// its screens, the run's counters). The app makes one home at start-up and owns it; code reaches
// a service by its type:
//
//     ResourceQueues& queues = engine::Services::Current().Get<ResourceQueues>();
//
// HandleOf<T>() is the home's handle to the one live T of a kind (a scene component others look
// up). A service is any default-constructible type, made on its first Get and destroyed with its
// home, the newest first. A home installs itself as current while it lives (homes nest: the
// one made last is current); with none installed, Current() is a process-wide home, so code run
// outside the app (unit tests of one module) works the same way. Reset() destroys every service
// of a home, which is how tests start afresh.
//
// What a service holds must not outlive the engine that runs its objects: the app resets its
// home while its engine still runs, and ends the home after the engine.
//
// Limits: main thread only. A service's destructor may not Get another service of its home.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/assert.h"
#include "engine/object.h"

namespace engine {

class Services {
public:
    Services();
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The home made last and still alive, or the process-wide one.
    static Services& Current();

    // The service of type T, made on first use.
    template <class T>
    T& Get() {
        const std::size_t slot = SlotOf<T>();
        if (slot >= slots_.size()) {
            slots_.resize(slot + 1);
        }
        if (!slots_[slot]) {
            BH_ASSERT(!resetting_, "a service was asked for while its home was being reset");
            slots_[slot] = std::make_unique<Holder<T>>();
            order_.push_back(slot);
        }
        return static_cast<Holder<T>*>(slots_[slot].get())->value;
    }

    // The service of type T if it was made, else null.
    template <class T>
    T* Find() {
        const std::size_t slot = SlotOf<T>();
        if (slot >= slots_.size() || !slots_[slot]) {
            return nullptr;
        }
        return &static_cast<Holder<T>*>(slots_[slot].get())->value;
    }

    // A handle to the one live T a module keeps for others to find (the game's controller, the
    // active step control): a service of its own, null until set, null again once T is gone.
    template <class T>
    Ref<T>& HandleOf() {
        return Get<Held<T>>().ref;
    }

    // Destroys every service, the newest first; the next Get makes a fresh one.
    void Reset();

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T>
    struct Holder final : HolderBase {
        T value{};
    };
    template <class T>
    struct Held {
        Ref<T> ref;
    };

    // Every service type gets a slot number once per process.
    static std::size_t NextSlot();
    template <class T>
    static std::size_t SlotOf() {
        static const std::size_t slot = NextSlot();
        return slot;
    }

    std::vector<std::unique_ptr<HolderBase>> slots_;
    std::vector<std::size_t> order_;  // slots in the order their services were made
    Services* previous_ = nullptr;
    bool resetting_ = false;
};

}  // namespace engine
