/*
 * Looks up the counters held by the current service home.
 */
#include "game/run_stats.h"

#include "engine/services.h"

RunStats& RunStats::Current() {
    return engine::Services::Current().Get<RunStats>();
}
