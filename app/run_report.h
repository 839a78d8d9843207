// Run report: the JSON summary the game binary writes at exit (--report), one object with the
// members in this order: frames, score, best, coins, gold, runs, steps, falls, revives,
// views_visible (class names of the views on screen), log_errors, log_warnings, sounds (clip
// names played, each with its count, in name order), run_log (one object per run of the
// session, in order: "falls", each {"score", "cause": "gap" or "brick"}; "coins" picked
// up; "revives" paid for).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/run_stats.h"

namespace app {

struct RunReport {
    long long frames = 0;
    long long score = 0;
    long long best = 0;
    long long coins = 0;
    long long gold = 0;
    int runs = 0;
    int steps = 0;
    int falls = 0;
    int revives = 0;
    std::vector<std::string> viewsVisible;
    long long logErrors = 0;
    long long logWarnings = 0;
    std::map<std::string, int> sounds;
    std::vector<RunStats::Run> runLog;
};

std::string ReportJson(const RunReport& report);
// Writes the report; false (logged) when the file cannot be written.
bool WriteReport(const RunReport& report, const std::string& path);

}  // namespace app
