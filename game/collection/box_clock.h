// BoxClock: the wall clock of the timed reward box, one that changing the device's clock
// setting does not move. The wall time is anchored once per boot: the first reading in a boot
// takes the system's wall time and stores it in the save store together with the boot's id and
// the boot clock at that moment (seconds since boot, counting suspend). Every later reading in
// the same boot, game restarts included, is that stored wall time advanced by the boot clock,
// so setting the clock forward or back, or changing the time zone, neither shortens nor
// stretches the countdown. A new boot anchors anew on the wall clock of that boot.
//
// Times are whole seconds since the start of 1970 (UTC). The sources sit behind
// BoxClockSource so tests can drive boot id, boot clock and wall clock.
//
// Limits: main thread only (it reads and writes the store). Where the boot's id cannot be read
// the clock cannot tell boots apart and follows the wall clock (logged once).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/type_of.h"

// Where the box clock's readings come from.
class BoxClockSource {
public:
    virtual ~BoxClockSource() = default;
    // The id of the running boot; empty when it cannot be read.
    virtual std::string BootId() = 0;
    // Seconds since the machine booted, suspend included; never set by the user.
    virtual std::int64_t BootClock() = 0;
    // Seconds since 1970 by the system clock, which the user may set.
    virtual std::int64_t WallClock() = 0;
};

// The machine's own sources: /proc/sys/kernel/random/boot_id, CLOCK_BOOTTIME and the system
// clock.
class SystemBoxClockSource final : public BoxClockSource {
public:
    static constexpr const char* kBootIdPath = "/proc/sys/kernel/random/boot_id";

    std::string BootId() override;
    std::int64_t BootClock() override;
    std::int64_t WallClock() override;

private:
    std::optional<std::string> bootId_;  // read once: a boot's id does not change
};

// The source a BoxClock made without one reads, when the app puts one in the service home for
// the run (a session record notes each reading, a replay answers the recorded ones); else the
// machine's own.
struct BoxClockSourceChoice {
    std::shared_ptr<BoxClockSource> source;
};

class BoxClock {
public:
    // The store key of the anchor.
    static constexpr std::string_view kAnchorKey = "_BoxClockAnchor";

    // The anchor as stored: {"BootId":"…","Wall":…,"Boot":…}.
    struct Anchor {
        std::string BootId;
        std::int64_t Wall = 0;  // wall time when the boot was anchored
        std::int64_t Boot = 0;  // boot clock at that moment

        static constexpr auto Describe() {
            return Record("BoxClockAnchor", Field("BootId", &Anchor::BootId),
                          Field("Wall", &Anchor::Wall), Field("Boot", &Anchor::Boot));
        }
    };

    // Null: the machine's own sources.
    explicit BoxClock(std::shared_ptr<BoxClockSource> source = nullptr);

    // Seconds since 1970.
    std::int64_t Now();

private:
    // The anchor of the running boot, from memory, the store, or made now (and stored).
    const Anchor* CurrentAnchor(const std::string& bootId, std::int64_t boot);

    std::shared_ptr<BoxClockSource> source_;
    std::optional<Anchor> anchor_;
    bool warnedNoBootId_ = false;
};
