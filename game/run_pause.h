// RunPause: holds a run still and lets it go on from where it stood.
//
// Pausing sets the engine clock's time scale to 0 (engine/time.h), so game time stands: the drop
// timer of every brick landed on (a sum of frame times) keeps the time it has left, delayed
// calls wait, every tween of the run (the hop, the path's slide, the screen's bumps) stops where
// it is, physics takes no step, and the character's and the bricks' animations hold; step
// control also takes no input while paused. Going on sets the scale back
// to 1 and each of these continues with exactly what it had left. What must move meanwhile (the
// pause overlay) runs on unscaled time, and sound plays on.
//
// Only a run that is going pauses: step control live (its character shown), initialised, the
// character not fallen. The screens hear of a pause through ScreenLinks::RunPaused (the pause
// overlay, whose tap calls Resume). Pauses come from the Escape key in a run, a loss of focus
// and a minimised window; a pause lasts until Resume, whatever the focus does meanwhile.
//
// One state per service home. Limits: main thread only; nothing else may set the time scale.
#pragma once

class RunPause {
public:
    // Pauses a run that is going; true when the run is paused afterwards (now or already).
    static bool Pause();
    // Lets a paused run go on; nothing when none is paused.
    static void Resume();
    static bool IsPaused();
    // A run is going: step control live and initialised, the character standing or stepping.
    static bool RunGoing();
    // The application is going away (its last loss of focus is a goodbye, not a pause): no
    // pause starts from now on.
    static void AppClosing();
};
