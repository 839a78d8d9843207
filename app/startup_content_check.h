// The start-up check of the content the game cannot start without: the application package and
// every table in it, the font bundle and each font in it, the UI bundle (with the bundles it
// depends on), and the templates of the first screens: the main scene and the loading screen
// before the first frame; the main menu, which only the loading screen's button opens, once
// the loading screen is up (before the frame that can first take that tap). Each is read as
// the game will read it, so what the check loads (tables, fonts, templates and the pictures
// they name, whose pixels are decoded only when first drawn) is cached and not read again.
//
// A missing or broken piece (absent, empty, truncated, not what its name says, a template of
// the wrong shape) gives one line naming the file and the cause; the readers' own messages are
// held back while the check runs, so that line is the only one. The game then stops with
// status 1 (app/game_app.cpp). Content read later that fails is not this check's business:
// the readers log it and the game goes on.
//
// Limits: main thread only; CheckStartupContent runs once the engine, the component registry
// and the views are set up (app::PrepareGame), before the main scene loads.
#pragma once

#include <string>

namespace app {

// Empty when everything the game starts with is there and sound; otherwise one line,
// "The game cannot start: <file>: <cause>".
std::string CheckStartupContent();
// The same for the main menu's template.
std::string CheckMainMenuContent();

// Reports a fault that stops the game at start-up: `line` as one logged error and, when the
// game has a window, in a message box too.
void ReportStartupFailure(const std::string& line, bool windowed);

}  // namespace app
