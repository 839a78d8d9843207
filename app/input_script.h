// Input scripts: timed inputs for a run, one per line, as a player would give them.
//
//   at F tap VIEW.FIELD      the control that bind field FIELD of loaded view VIEW refers to
//   at F tap VIEW.FIELD/A/B  the node below that field's node by child names (a shop card:
//                            uiShopView.Content/RoleItem2)
//   at F tap PATH            the node at PATH (names from a UI layer root joined by '/')
//   at F tapxy X Y           design coordinates
//   at F key NAME            down on frame F, up on F+1
//   at F focus lost|gained
//   at F show VIEW           the UI manager shows view class VIEW (a dialog no button on screen
//                            opens: uiBoxRewarView)
//   at F screenshot FILE
//   at F quit
//
// '#' starts a comment; blank lines are skipped; a UTF-8 byte order mark at the start is
// allowed. Frames count from 1, the first frame of the run, and never go down from one line to
// the next: a script is a timeline, and a frame lower than the line before it is a typo far
// more often than an intent (a run that reordered it would play something else than was read).
//
// A script is read and checked whole before the first frame (ReadInputScript, then the names
// against the game's view registry: CheckScriptNames in script_runner.h). Parsing goes on past
// a bad line so that every fault is known, but a script with any fault does not run: the caller
// reports the first one (ScriptFaultLine) and the run ends with status 2.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"

namespace app {

struct ScriptEvent {
    enum class Kind { TapField, TapPath, TapXY, Key, Focus, Show, Screenshot, Quit };
    int frame = 0;
    Kind kind = Kind::Quit;
    std::string view, field;  // TapField; view also for Show
    std::string childPath;    // TapField: names below the field's node ("RoleItem2"), or empty
    std::string path;         // TapPath (node path), Screenshot (file)
    float x = 0, y = 0;       // TapXY
    engine::Key key = engine::Key::Unknown;
    bool focused = false;  // Focus
    int line = 0;          // where it came from, for messages
};

// A refused line: its number (from 1) and why.
struct ScriptError {
    int line = 0;
    std::string reason;
    std::string Text() const { return "line " + std::to_string(line) + ": " + reason; }
    friend std::ostream& operator<<(std::ostream& out, const ScriptError& error) {
        return out << error.Text();
    }
};

struct ParsedScript {
    std::vector<ScriptEvent> events;  // the good lines, in file (and so frame) order
    std::vector<ScriptError> errors;  // every refused line, by line number
};

// The most a script file may hold. A hand-written or generated script of a long session is a
// few kilobytes; a megabyte is some forty thousand lines.
inline constexpr std::size_t kMaxScriptBytes = 1024 * 1024;

// Parses script text. `lastFrame` > 0 is the run's last frame (--frames): a line after it would
// never run and is refused, as is a line after the frame of a quit line.
ParsedScript ParseInputScript(std::string_view text, int lastFrame = 0);

// Reads a script file whole into `text`, without blocking and without reading past the cap:
// the path must name a regular file (not a folder, FIFO, device or socket, which are refused
// from their status before anything is opened) of at most kMaxScriptBytes. Empty on success,
// else the reason ("is a folder, not a script file").
std::string ReadInputScript(const std::string& path, std::string& text);

// The one line that reports a script's faults: the first (by line) with the file and the line
// number, and how many more there are.
std::string ScriptFaultLine(const std::string& path, const std::vector<ScriptError>& errors);

}  // namespace app
