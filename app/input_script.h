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
// '#' starts a comment; blank lines are skipped. Parsing keeps every good line and reports each
// bad one with its line number, so a typo does not cost the rest of the script. Frames count
// from 1, the first frame of the run.
#pragma once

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

struct ParsedScript {
    std::vector<ScriptEvent> events;  // in frame order (stable for one frame)
    std::vector<std::string> errors;  // "line N: ..." for every refused line
};

ParsedScript ParseInputScript(std::string_view text);

}  // namespace app
