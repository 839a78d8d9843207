// Time: the frame clock of the current engine. Game time is the sum of the frame times so far
// (kept in double so long sessions do not drift; read as float where the game wants seconds).
// A fixed frame time makes runs repeatable (headless); the target frame rate is what the
// windowed driver paces itself to.
//
// Game time runs at the clock's time scale (1 unless set): at 0 it stands still, so whatever
// lives on game time holds (delayed calls, routines' waits, tweens, physics, animators, the
// game's own timers summing frame times); a paused run is held this way. Unscaled time always
// passes with the frames: what must move while the game stands (a pause overlay's animation,
// sound playback, tweens marked unscaled) reads it.
#pragma once

namespace engine {

struct Clock {
    int frame = 0;            // frames begun so far; the first frame is 1
    double now = 0;           // game time at the start of this frame, seconds
    float delta = 0;          // this frame's time, seconds, at the time scale
    double unscaledNow = 0;   // the sum of the frames' own times, seconds
    float unscaledDelta = 0;  // this frame's own time, seconds
    float timeScale = 1;      // game time per second of frame time (0: game time stands)
    int targetFrameRate = 60;
};

namespace time {
int Frame();
float Time();           // game time in seconds
double Now();           // the same, in double precision
float Delta();          // frame time in seconds, at the time scale
double UnscaledNow();   // time passed with the frames whatever the scale
float UnscaledDelta();  // this frame's own time
float TimeScale();
// Takes effect from the next frame; negative or not-a-number scales are logged and read as 0.
void SetTimeScale(float scale);
void SetTargetFrameRate(int framesPerSecond);
int TargetFrameRate();
}  // namespace time

}  // namespace engine
