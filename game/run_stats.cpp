#include "game/run_stats.h"

#include "engine/services.h"

const char* FallCauseName(FallCause cause) {
    return cause == FallCause::Gap ? "gap" : "brick";
}

RunStats& RunStats::Current() {
    return engine::Services::Current().Get<RunStats>();
}

void RunStats::StartRun() {
    ++runs;
    runLog.emplace_back();
}

void RunStats::Fell(int score, FallCause cause) {
    ++falls;
    ThisRun().falls.push_back({score, cause});
}

void RunStats::CoinCollected() {
    ++ThisRun().coins;
}

void RunStats::Revived() {
    ++revives;
    ++ThisRun().revives;
}

RunStats::Run& RunStats::ThisRun() {
    // Events before the first run start (a test driving the path directly) go to a run of
    // their own, so the log never loses one.
    if (runLog.empty()) {
        runLog.emplace_back();
    }
    return runLog.back();
}
