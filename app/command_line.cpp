/*
 * Reads the arguments from left to right into one Options value, then checks flags that exclude or
 * imply each other. The first fault ends the parse, and its message comes back together with the
 * options read so far, so a caller has to look at `error` before using them. Numbers go through
 * ParseInt or ParseFloat, which accept a text only as a whole, while each flag tests its own
 * range. HelpText repeats the flags, limits and defaults by hand, so a change to the parser needs
 * the same change there.
 */
#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace app {
namespace {

// from_chars ignores the locale and takes no leading space or plus sign. An empty text or a number
// too large for long long comes back as an error code.
bool ParseInt(std::string_view text, long long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end test refuses trailing characters: "12x" parses as 12 but stops before the x. `out`
    // has been written by then, so it means something only when this returns true.
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseFloat(std::string_view text, float& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars also reads "inf" and "nan". A NaN would slip through range tests such as `dt <= 0
    // || dt > 1`, since both comparisons are false for it, so it has to be stopped here.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

}  // namespace

// The list must not hold the program's name: the first element is already read as a flag.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    // A reference into the result, so what is set through it is what both the normal return and
    // `fail` hand back.
    Options& o = result.options;
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Flags with a value take the next argument.
        auto value = [&](std::string& out) {
            // Covers a flag that ends the line; the callers turn false into their own message.
            if (i + 1 >= args.size()) {
                return false;
            }
            // Moves the loop's own index, so the value is not read again as a flag. It is taken
            // whatever it looks like: "--log --headless" names the log file "--headless" and
            // leaves headless off.
            out = args[++i];
            return true;
        };
        std::string text;
        if (flag == "--help" || flag == "-h") {
            // Parsing goes on after this, so a bad argument later in the line still gives an
            // error.
            o.help = true;
        } else if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--autoplay") {
            o.autoplay = true;
        } else if (flag == "--draw-every-frame") {
            o.drawEveryFrame = true;
        } else if (flag == "--frames") {
            // Read as long long so that a count too big for int reaches the range test instead of
            // being cut down.
            long long n = 0;
            // A run without the flag goes on until quit; "0" as a count is a slip, not that.
            if (!value(text) || !ParseInt(text, n) || n < 1 || n > 1'000'000'000) {
                return fail("--frames wants a whole number of frames from 1 to 1000000000");
            }
            // The cast loses nothing: the upper limit of 1000000000 is below the largest 32-bit
            // int, 2147483647.
            o.frames = static_cast<int>(n);
        } else if (flag == "--dt") {
            // The tests depend on their order: a value must be there before it is parsed, and
            // parsed before its range means anything. It is written straight into the option, so a
            // refused number stays there beside the error.
            if (!value(text) || !ParseFloat(text, o.dt) || o.dt <= 0 || o.dt > 1) {
                return fail("--dt wants a frame time in seconds above 0 and at most 1");
            }
        } else if (flag == "--seed") {
            long long n = 0;
            if (!value(text) || !ParseInt(text, n) || n < 0 || n > 0xFFFFFFFFLL) {
                return fail("--seed wants a whole number from 0 to 4294967295");
            }
            // Assigning makes the optional hold a value even for "--seed 0", which GameApp keeps
            // apart from no seed at all, where it takes one from random_device.
            o.seed = static_cast<unsigned>(n);
        } else if (flag == "--autoplay-miss") {
            // Both ends are allowed here, unlike --dt, which refuses 0. The flag does not turn the
            // bot on: without --autoplay the chance goes unused.
            if (!value(text) || !ParseFloat(text, o.autoplayMiss) || o.autoplayMiss < 0 ||
                o.autoplayMiss > 1) {
                return fail("--autoplay-miss wants a probability from 0 to 1");
            }
        } else if (flag == "--data-dir" || flag == "--script" || flag == "--report" ||
                   flag == "--screenshot" || flag == "--dump-scene" || flag == "--log" ||
                   flag == "--package" || flag == "--bundles" || flag == "--record" ||
                   flag == "--replay") {
            // The last branch stands for --bundles without naming it. A path flag added to the
            // condition above but not to this chain would overwrite bundleDir.
            std::string* out = flag == "--data-dir"     ? &o.dataDir
                               : flag == "--script"     ? &o.script
                               : flag == "--report"     ? &o.report
                               : flag == "--screenshot" ? &o.screenshot
                               : flag == "--dump-scene" ? &o.dumpScene
                               : flag == "--log"        ? &o.log
                               : flag == "--package"    ? &o.packagePath
                               : flag == "--record"     ? &o.record
                               : flag == "--replay"     ? &o.replay
                                                        : &o.bundleDir;
            // An empty path is refused because an empty string in Options means the flag was not
            // given. When a flag is repeated, the last value wins.
            if (!value(*out) || out->empty()) {
                return fail(flag + " wants a path");
            }
        } else {
            // Bare words end up here too, since no argument is taken by position.
            return fail("unknown argument: " + flag);
        }
    }
    // A replay's input is the record's: a script or the bot on top would be another session.
    if (!o.replay.empty() && (!o.script.empty() || o.autoplay)) {
        // Tested after the loop, so the flags may come in either order. --autoplay-miss alone is
        // let through, as it starts no bot.
        return fail("--replay plays a record's own input: it takes no --script or --autoplay");
    }
    if (!o.replay.empty()) {
        // GameApp picks its driver and silent audio from this flag, so a replay opens no window
        // even when --headless was not given.
        o.headless = true;
    }
    return result;
}

std::string HelpText() {
    // The raw string is printed as it stands, line breaks included, and ends at the first closing
    // parenthesis followed by a double quote, so the text must not contain that pair.
    return R"(usage: brickhop [options]

  --headless            no window, no audio device; draws offscreen; fixed frame time
  --draw-every-frame    headless: draw every frame (else only the frames screenshots ask for;
                        the game runs the same either way)
  --frames N            end after N frames (from 1; without it the run lasts until quit)
  --dt S                frame time in seconds for headless runs (default 1/60)
  --seed N              seed of the random source
  --data-dir DIR        folder of the save store (made if missing); one copy of the game
                        runs on a folder at a time (a second one exits with status 1)
  --script FILE         input script (see below), read and checked before the first frame
  --autoplay            a bot plays through the real controls, run after run
  --autoplay-miss P     with probability P the bot takes the wrong step
  --report FILE         JSON summary of the run at exit
  --screenshot FILE     PNG of the last frame
  --dump-scene FILE     the scene tree at exit, one node a line
  --log FILE            the log also to a file
  --record FILE         also write this session's record to FILE (every session keeps its
                        record in DATA/records/, the last five)
  --replay FILE         play a record back headless: the same report, store and final scene
                        as the recorded session (give a fresh --data-dir; without one, a new
                        temporary folder is used)
  --package FILE        the application package (default: brickhop.zip beside the binary)
  --bundles DIR         the folder of packed files (default: streamingassets/ beside it)
  --help                this text

Input script lines ('#' starts a comment):
  at F tap VIEW.FIELD   tap the control a loaded view's bind field refers to
  at F tap VIEW.FIELD/CHILD/...  tap a node below that field's node, by child names
  at F tap PATH         tap the node at a path from a UI layer root (names joined by '/')
  at F tapxy X Y        tap design coordinates (720x1280, y up)
  at F key NAME         key down on frame F, up on F+1 (1, 2, R, Escape, ...)
  at F focus lost|gained
  at F show VIEW        show a view class through the UI manager (uiBoxRewarView, uiSetview)
  at F screenshot FILE
  at F quit
Frames count from 1 and never go down from one line to the next. A script that cannot run (no
such file, a folder, FIFO or device, over 1 MiB, bytes that are not UTF-8 text, a bad line, a
view class or bind field the game does not know, a line after the quit or past --frames) is
one error line naming the file and the line, and the game exits with status 2 before its first
frame. A line that finds nothing when its frame comes (a view not loaded, no node at a path)
ends the run the same way, with status 2, after saving as a normal exit does; a tap on a
control that is there but hidden, inactive or covered is logged as an error naming the line,
lands where a finger's would, and the run goes on.

A record is an input script with the lines a replay needs (the seed, the build, frame times,
raw pointer, key and pad events, focus, clock readings, state checks every 300 frames):
  at F pointer down|up|move X Y   at F key NAME down|up   at F keycode N down|up
  at F pad BUTTON down|up         at F releaseall         at F frametime S
  at F clock bootid|boot|wall V   at F log warning|error TEXT
  at F check DIGEST               at F end                seed N    build TEXT
It is read with a script's checks (up to 64 MiB, a window's record notes every frame); a last
line cut off (a crash) is dropped and the replay runs up to the last whole line. A replay whose state leaves the record's says so in one error
line (naming the build that made it when that is another) and exits with status 3.

Exit status: 0 a good run; 1 the game could not start or an output could not be written; 2 a
bad command line, input script or record; 3 a replay that did not play as recorded. SIGINT,
SIGTERM and SIGHUP save and end the run as a normal exit does.
)";
}

}  // namespace app
