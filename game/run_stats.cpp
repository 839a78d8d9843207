#include "game/run_stats.h"

RunStats& RunStats::Current() {
    static RunStats stats;
    return stats;
}
