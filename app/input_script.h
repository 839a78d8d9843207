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
// The lines a session record adds (app/session_record.h writes them; a hand-written script
// may use them too): the raw input as the game received it, and what a replay needs besides.
//
//   at F pointer down|up|move X Y   the pointer pressed, released or moved at design X Y
//   at F key NAME down|up           one key edge (also "keycode N down|up" for a key that
//                                   has no name)
//   at F pad BUTTON down|up         a controller button (South, East, Start, DpadUp, ...)
//   at F releaseall                 everything held let go (the window lost the keyboard)
//   at F frametime S                frames from F on last S seconds
//   at F clock bootid|boot|wall V   a reading of the reward box's clock sources, from F on
//   at F log warning|error TEXT     a message the session's input sources logged
//   at F check DIGEST               the game state's digest after frame F
//   at F end                        the session ended after frame F
//   seed N                          the seed of the random source
//   build TEXT                      the build that made the record
//   store KEY int N | text [TEXT]   a value the save store held when the session began
//
// TEXT and a boot id are one word: bytes that are spaces, controls, '%' or '#' are written as
// %XX (EncodeWord, DecodeWord).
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
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"

namespace app {

struct ScriptEvent {
    // clang-format off
    enum class Kind {
        TapField, TapPath, TapXY, Key, Focus, Show, Screenshot, Quit,
        // Session record lines.
        Pointer, PointerMove, KeyEdge, Pad, ReleaseAll, FrameTime, Clock, Log, Check, End,
    };
    // clang-format on
    enum class ClockKind { BootId, Boot, Wall };
    int frame = 0;
    Kind kind = Kind::Quit;
    std::string view, field;  // TapField; view also for Show
    std::string childPath;    // TapField: names below the field's node ("RoleItem2"), or empty
    std::string path;         // TapPath (node path), Screenshot (file)
    float x = 0, y = 0;       // TapXY, Pointer, PointerMove
    engine::Key key = engine::Key::Unknown;
    bool focused = false;  // Focus
    bool down = false;     // Pointer, KeyEdge, Pad
    engine::PadButton button = engine::PadButton::South;
    float seconds = 0;  // FrameTime
    ClockKind clock = ClockKind::Boot;
    long long number = 0;  // Clock (boot, wall)
    std::string text;      // Clock (boot id), Log (the message), Check (the digest)
    bool error = false;    // Log: an error, else a warning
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

// A value of the save store as a record notes it.
struct StoredRow {
    std::string key;
    bool isText = false;
    long long number = 0;  // an int
    std::string text;      // a text
    bool operator==(const StoredRow&) const = default;
};

struct ParsedScript {
    std::vector<ScriptEvent> events;  // the good lines, in file (and so frame) order
    std::vector<ScriptError> errors;  // every refused line, by line number
    std::optional<unsigned> seed;     // a "seed" line
    std::string build;                // a "build" line
    std::vector<StoredRow> store;     // the "store" lines
};

// One word for any text: spaces, control bytes, '%' and '#' as %XX. The empty text stays empty.
std::string EncodeWord(std::string_view text);
// Back again; false when a '%' is not followed by two hex digits.
bool DecodeWord(std::string_view word, std::string& text);

// The most a script file may hold. A hand-written or generated script of a long session is a
// few kilobytes; a megabyte is some forty thousand lines.
inline constexpr std::size_t kMaxScriptBytes = 1024 * 1024;
// The most a session record may hold: a window's record notes every frame's time, some 2 KiB
// a second, so 64 MiB is some nine hours of play (the recorder stops writing there).
inline constexpr std::size_t kMaxRecordBytes = 64 * 1024 * 1024;

// Parses script text. `lastFrame` > 0 is the run's last frame (--frames): a line after it would
// never run and is refused, as is a line after the frame of a quit line.
ParsedScript ParseInputScript(std::string_view text, int lastFrame = 0);

// Reads a script file whole into `text`, without blocking and without reading past the cap:
// the path must name a regular file (not a folder, FIFO, device or socket, which are refused
// from their status before anything is opened) of at most `maxBytes`. Empty on success,
// else the reason ("is a folder, not a script file").
std::string ReadInputScript(const std::string& path, std::string& text,
                            std::size_t maxBytes = kMaxScriptBytes);

// The one line that reports a script's faults: the first (by line) with the file and the line
// number, and how many more there are.
std::string ScriptFaultLine(const std::string& path, const std::vector<ScriptError>& errors);

}  // namespace app
