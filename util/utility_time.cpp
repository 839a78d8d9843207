// Utility: date-time conversions, time-zone queries, the weighted draw and the interval timer.
#include <time.h>

#include <cmath>

#include "engine/random.h"
#include "engine/time.h"
#include "util/utility.h"

namespace {

// Seconds east of UTC of the device's time zone at the Unix time `at`.
long OffsetAt(time_t at) {
    // tm_gmtoff includes any daylight saving in force at that moment, so the offset depends on the
    // time asked about.
    tm local{};
    localtime_r(&at, &local);
    return local.tm_gmtoff;
}

// The wall-clock reading at Unix time 0: 08:00 on 1970-01-01 for a zone then at UTC+8.
Utility::LocalTime LocalEpoch() {
    const auto epoch = std::chrono::local_days{std::chrono::year{1970} / 1 / 1};
    return Utility::LocalTime(epoch.time_since_epoch() + std::chrono::seconds(OffsetAt(0)));
}

}  // namespace

Utility::LocalTime Utility::LocalNow() {
    const auto now = std::chrono::system_clock::now();
    const time_t seconds = std::chrono::system_clock::to_time_t(now);
    return LocalTime(std::chrono::duration_cast<Ticks>(now.time_since_epoch()) +
                     std::chrono::seconds(OffsetAt(seconds)));
}

std::int64_t Utility::ConvertDateTimeInt(LocalTime time) {
    // Both sides are wall-clock times, so equal offsets cancel; an offset one hour larger now than
    // in 1970 makes the result 3600 more than the Unix time.
    return std::chrono::duration_cast<std::chrono::seconds>(time - LocalEpoch()).count();
}

Utility::LocalTime Utility::ConvertIntDateTime(double d) {
    return LocalEpoch() + Ticks(static_cast<std::int64_t>(std::llround(d * 1e7)));
}

int Utility::GetTimeZoneHour() {
    return static_cast<int>(OffsetAt(::time(nullptr)) / 3600);
}

int Utility::GetTimeZoneMinute() {
    // At UTC+5:30 the offset 19800 gives 330 minutes, and 330 % 60 = 30.
    return static_cast<int>(OffsetAt(::time(nullptr)) / 60 % 60);
}

int Utility::Random(const std::map<int, int>& randomTable, int excludeKey) {
    std::vector<std::pair<int, long long>> cumulative;
    long long total = 0;
    for (const auto& [key, weight] : randomTable) {
        if (key == excludeKey) {
            continue;
        }
        total += weight;
        cumulative.emplace_back(key, total);
    }
    const long long limit = std::min<long long>(total, INT32_MAX);
    const long long r = engine::random::Range(0, static_cast<int>(std::max<long long>(limit, 0)));
    long long previous = 0;
    for (const auto& [key, sum] : cumulative) {
        // Each key owns the span from the previous sum up to its own: weights 2 and 3 give 0-1 and
        // 2-4. A zero weight makes an empty span that is never drawn.
        if (previous <= r && r < sum) {
            return key;
        }
        previous = sum;
    }
    return 0;
}

bool Utility::InveralTime(float time) {
    curTime += engine::time::Delta();
    if (curTime >= time) {
        // The overshoot is dropped: reaching 1.02 for a time of 1 restarts from 0, not 0.02.
        curTime = 0;
        return true;
    }
    return false;
}
