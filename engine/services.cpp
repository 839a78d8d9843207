#include "engine/services.h"

#include <atomic>

namespace engine {

namespace {

Services*& Installed() {
    static Services* installed = nullptr;
    return installed;
}

bool& MakingFallback() {
    static bool making = false;
    return making;
}

}  // namespace

Services::Services() {
    // The process-wide home stays out of the chain: it is current only when no home is.
    if (MakingFallback()) {
        return;
    }
    previous_ = Installed();
    Installed() = this;
}

Services::~Services() {
    Reset();
    BH_ASSERT(Installed() == this, "service homes end in the reverse order they were made");
    Installed() = previous_;
}

Services& Services::Current() {
    if (Services* installed = Installed()) {
        return *installed;
    }
    // Never destroyed: services made here may hold engine objects that must not be torn down
    // after the engine during the process's exit.
    static Services* fallback = [] {
        MakingFallback() = true;
        auto* home = new Services();
        MakingFallback() = false;
        return home;
    }();
    return *fallback;
}

void Services::Reset() {
    resetting_ = true;
    while (!order_.empty()) {
        const std::size_t slot = order_.back();
        order_.pop_back();
        slots_[slot].reset();
    }
    resetting_ = false;
}

std::size_t Services::NextSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

}  // namespace engine
