/*
 * Turns a boot clock reading into wall time by adding the seconds elapsed since a stored anchor.
 * Now reads the boot id and the boot clock, and CurrentAnchor supplies the anchor from memory,
 * then from the store, or else makes and stores a new one.
 */
#include "game/collection/box_clock.h"

#include <time.h>

#include <fstream>
#include <utility>

#include "engine/log.h"
#include "engine/services.h"
#include "util/stored_json.h"

std::string SystemBoxClockSource::BootId() {
    // An unreadable id is kept as an empty string, so a failed read is not retried by this object.
    if (!bootId_) {
        std::string id;
        std::ifstream file(kBootIdPath);
        if (file) {
            std::getline(file, id);
        }
        bootId_ = std::move(id);
    }
    return *bootId_;
}

std::int64_t SystemBoxClockSource::BootClock() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec);
}

std::int64_t SystemBoxClockSource::WallClock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec);
}

BoxClock::BoxClock(std::shared_ptr<BoxClockSource> source) : source_(std::move(source)) {
    if (!source_) {
        const BoxClockSourceChoice* chosen =
            engine::Services::Current().Find<BoxClockSourceChoice>();
        source_ =
            chosen && chosen->source ? chosen->source : std::make_shared<SystemBoxClockSource>();
    }
}

// With an anchor of Wall 1000000 and Boot 50, a boot clock of 170 gives 1000120. Without a boot
// id, no anchor is read or written.
std::int64_t BoxClock::Now() {
    const std::string bootId = source_->BootId();
    if (bootId.empty()) {
        if (!warnedNoBootId_) {
            engine::log::Warning("BoxClock: the boot id cannot be read; using the system clock");
            warnedNoBootId_ = true;
        }
        return source_->WallClock();
    }
    const std::int64_t boot = source_->BootClock();
    const Anchor* anchor = CurrentAnchor(bootId, boot);
    return anchor->Wall + (boot - anchor->Boot);
}

const BoxClock::Anchor* BoxClock::CurrentAnchor(const std::string& bootId, std::int64_t boot) {
    // The boot clock only runs forward within a boot: an anchor ahead of it is not this boot's.
    const auto fits = [&](const Anchor& anchor) {
        return anchor.BootId == bootId && anchor.Boot <= boot;
    };
    if (anchor_ && fits(*anchor_)) {
        return &*anchor_;
    }
    // An anchor from another boot is read but fails the check, and the new one then replaces it
    // under the same key.
    Anchor stored;
    if (stored_json::Read(kAnchorKey, stored) == stored_json::ReadResult::Read && fits(stored)) {
        anchor_ = std::move(stored);
        return &*anchor_;
    }
    anchor_ = Anchor{bootId, source_->WallClock(), boot};
    stored_json::Write(kAnchorKey, *anchor_);
    return &*anchor_;
}
