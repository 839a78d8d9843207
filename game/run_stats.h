// RunStats: counters of what happened in this session of the game (runs started, steps taken,
// falls, revives), kept for the run report of the game binary and for scenario tests. Game
// code bumps them where each event happens; nothing reads them back into play.
//
// Limits: main thread only; counts since start-up (or the last Reset).
#pragma once

struct RunStats {
    int runs = 0;
    int steps = 0;
    int falls = 0;
    int revives = 0;

    static RunStats& Current();
    static void Reset() { Current() = RunStats{}; }
};
