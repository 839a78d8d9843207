// Autoplay: the --autoplay bot. It plays the game the way a person does, through the real
// controls: it taps buttons through the UI raycast (or presses the keys 1 and 2 when the step
// button is covered), so a control that is hidden, covered or still moving is not pressed.
//
// What it does, looking at what is on screen:
//   start screen        the start button
//   main menu           endless mode
//   in-run screen       once the previous step has landed: two cells when the next cell is a
//                       gap, else one; with the miss chance it takes the other step instead
//   revive dialog       revive when it holds at least the revive price in coins, else decline
//   result screen       play again
//
// It waits as a person would: a menu or dialog button is pressed once it has stood still for a
// moment, a step shortly after the character has landed, and a dialog it has answered is not
// pressed again until it has closed (or a while has passed, in case the tap was lost). Misses
// are drawn from the bot's own source, seeded from the session's seed, so a seed gives the same
// run, and the game's own random draws are the game's alone: a replay of a bot's session plays
// the recorded taps without the bot and draws the same.
//
// Limits: main thread only; reads the game's state through GameController, Handle and UIMgr,
// and view controls through their bind components' registered fields.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "engine/input.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui_controls.h"

namespace app {

class Autoplay {
public:
    // Coins a revive costs; with fewer the bot declines.
    static constexpr int kRevivePrice = 30;
    // A menu or dialog button is pressed once it has stood still this long.
    static constexpr double kSettleTime = 0.3;
    // A step is taken this long after the character may step again.
    static constexpr double kStepReaction = 0.1;
    // A dialog that is still open this long after it was answered is answered again.
    static constexpr double kRetryTime = 2.0;

    // `missChance`: chance (0..1) of taking the wrong step.
    explicit Autoplay(float missChance, std::uint64_t seed = 0)
        : missChance_(missChance), random_(seed ^ 0x9E3779B97F4A7C15ull) {}

    // Looks at the screen and acts for the frame about to run (`frame` counts from 1, `now`
    // is the game time): at most one tap or key press.
    void BeforeFrame(int frame, double now, engine::Input& input);

    // What the bot has done so far (tests and logs).
    int Taps() const { return taps_; }
    int KeyPresses() const { return keyPresses_; }
    int Misses() const { return misses_; }

private:
    // The button of bind field `field` of loaded view `view`, when a tap at its centre would
    // reach it now; `settled` also asks that it has stood still for kSettleTime.
    engine::Button* Tappable(const std::string& view, const std::string& field, double now,
                             bool settled);
    bool TapDialog(const std::string& view, const std::string& field, double now);
    bool PlayStep(int frame, double now, engine::Input& input);
    void Tap(engine::Button& button, const std::string& what);

    float missChance_ = 0;
    std::uint64_t random_;  // splitmix64 state of the bot's draws
    float Draw();
    int taps_ = 0;
    int keyPresses_ = 0;
    int misses_ = 0;

    // The control seen standing still, where, and since when.
    engine::Ref<engine::Button> still_;
    engine::Vec2 stillCentre_;
    engine::Vec3 stillScale_;
    double stillSince_ = 0;
    // The dialog answered last and when; forgotten once it is seen closed.
    std::string answeredView_;
    double answeredAt_ = 0;
    // Since when the character may step (negative: it may not).
    double stepReadySince_ = -1;
    // A key held down for one frame.
    engine::Key heldKey_ = engine::Key::Unknown;
    int heldKeyFrame_ = 0;
    // Bind fields already reported missing, so a fault is logged once.
    std::set<std::string> reported_;
};

// The step for the cell ahead: 2 over a gap, else 1; a miss takes the other one.
int ChooseStep(bool nextIsGap, bool miss);

}  // namespace app
