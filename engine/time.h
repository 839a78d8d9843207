// Time: the frame clock of the current engine. Game time is the sum of the frame times so far
// (kept in double so long sessions do not drift; read as float where the game wants seconds).
// A fixed frame time makes runs repeatable (headless); the target frame rate is what the
// windowed driver paces itself to.
#pragma once

namespace engine {

struct Clock {
    int frame = 0;         // frames begun so far; the first frame is 1
    double now = 0;        // game time at the start of this frame, seconds
    float delta = 0;       // this frame's time, seconds
    int targetFrameRate = 60;
};

namespace time {
int Frame();
float Time();      // game time in seconds
double Now();      // the same, in double precision
float Delta();     // frame time in seconds
void SetTargetFrameRate(int framesPerSecond);
int TargetFrameRate();
}  // namespace time

}  // namespace engine
