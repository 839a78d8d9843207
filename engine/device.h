// Device: what the game asks of the machine it runs on: the screen's size and dots per inch,
// the device model, vibration and quitting. The answers come from the running driver; without
// one (logic tests) the screen is the 720x1280 design screen at 96 dpi.
//
// Vibration rumbles a connected game controller. A machine without one shakes the main camera
// briefly instead (its view centre, by a small tween that ends where it began) so the player
// still feels the hit; either way one information line goes to the log.
#pragma once

#include <string>

namespace engine::device {

// Pixels of the window's drawable area (or the headless screen).
int ScreenWidth();
int ScreenHeight();
// Dots per inch of the window's display; 96 when the display does not say (and headless).
float Dpi();

// The machine's model name: the firmware's product name, else the operating system's name,
// else "Unknown device". Read once.
const std::string& Model();

// One short vibration (see the top of this file).
void Vibrate();
// The log lines Vibrate writes, for whoever checks them.
inline constexpr const char* kRumbleMessage = "Vibrate: game controller rumble";
inline constexpr const char* kShakeMessage = "Vibrate: no vibration motor, camera shake";
inline constexpr const char* kNoCameraMessage = "Vibrate: no vibration motor and no main camera";

// Asks the running driver to stop after this frame (logged when no driver runs).
void Quit();

// Tells the player about a fault that stops the game, in a message box of the system's; it can
// be shown before any window exists and returns once the player closes it. False when no box
// could be shown (no display).
bool ShowErrorBox(const std::string& title, const std::string& message);

}  // namespace engine::device
