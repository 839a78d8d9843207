// RunStats: counters of what happened in this session of the game (runs started, steps taken,
// falls, revives), and a log of each run (the score and cause of every fall, the coins picked
// up, the revives paid), kept for the run report of the game binary, the balance tool and
// scenario tests. Game code records each event where it happens; nothing reads them back into
// play.
//
// Limits: main thread only; counts since start-up (or the last Reset); the log grows by one
// small entry a run.
#pragma once

#include <vector>

// Why the character fell: it stepped onto a gap, or the brick it stood on dropped away.
enum class FallCause { Gap, DroppedBrick };

const char* FallCauseName(FallCause cause);  // "gap", "brick"

struct RunStats {
    struct Fall {
        int score = 0;  // the run's score when the character fell
        FallCause cause = FallCause::Gap;
    };
    // One run: from its start (main menu or result screen) to the start of the next.
    struct Run {
        std::vector<Fall> falls;
        int coins = 0;    // coins picked up on the path
        int revives = 0;  // revives paid for
    };

    int runs = 0;
    int steps = 0;
    int falls = 0;
    int revives = 0;
    std::vector<Run> runLog;

    static RunStats& Current();
    static void Reset() { Current() = RunStats{}; }

    void StartRun();
    void Fell(int score, FallCause cause);
    void CoinCollected();
    void Revived();
    // The run in progress: the last one started (one is opened when none has been).
    Run& ThisRun();
};
