// PrepareGame: what the game needs before its scene loads, beyond the engine: every component
// registered with the global component registry, the screens linked to the run
// (views::LinkScreens) in the current service home, and tables read from the application
// package. The app calls it at boot; tests and benchmarks that boot the game call it too, so
// they boot what the player runs.
//
// Limits: main thread only; call it again after a new service home was made.
#pragma once

namespace app {

void PrepareGame();

}  // namespace app
