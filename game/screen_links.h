// ScreenLinks: what the game tells its screens, as callbacks the screens register. The game
// never names a screen: the run calls these, and the screens' module fills them in at start-up
// (views::LinkScreens). A link nobody filled does nothing, so the game runs without screens
// (tests of the run alone).
//
// One set per service home (engine::Services), reset with it.
//
// Limits: main thread only.
#pragma once

#include <functional>
#include <utility>

struct ScreenLinks {
    // Start-up: the first screen to show (the loading screen).
    std::function<void()> ShowFirstScreen;
    // A step raised the score to this value.
    std::function<void(int grade)> ScoreChanged;
    // A coin lying on the path was picked up.
    std::function<void()> CoinsChanged;
    // The failure sequence of a fall has ended: the player chooses how to go on.
    std::function<void()> RunFailed;
    // The in-run screen has loaded while the tutorial is still pending.
    std::function<void()> ShowGuide;
    // The run was paused (RunPause): show what lets the player go on.
    std::function<void()> RunPaused;

    static ScreenLinks& Current();
};

// Calls a link if it was filled.
template <class... A, class... Args>
void Tell(const std::function<void(A...)>& link, Args&&... args) {
    if (link) {
        link(std::forward<Args>(args)...);
    }
}
