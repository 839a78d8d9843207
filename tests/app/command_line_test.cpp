// The game binary's command line and input scripts parsed: what is accepted, and that every
// refused value or line names its fault (the script files the game refuses whole are in
// script_refusal_test.cpp).
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/input_script.h"

namespace {

using app::ParseCommandLine;

// Flags and their values arrive as separate words, without the program name. The list leaves out
// --replay, which is refused next to --script or --autoplay, so it could not join this one line;
// RefusesBadValues parses it, with --record and --help.
TEST(CommandLine, ReadsEveryFlag) {
    const auto r = ParseCommandLine({"--headless",
                                     "--frames",
                                     "600",
                                     "--dt",
                                     "0.02",
                                     "--seed",
                                     "42",
                                     "--data-dir",
                                     "/tmp/d",
                                     "--script",
                                     "s.txt",
                                     "--autoplay",
                                     "--autoplay-miss",
                                     "0.25",
                                     "--report",
                                     "r.json",
                                     "--screenshot",
                                     "s.png",
                                     "--dump-scene",
                                     "d.txt",
                                     "--log",
                                     "l.txt",
                                     "--package",
                                     "p.zip",
                                     "--bundles",
                                     "b"});
    // Stops here on a refusal, so the checks below read only options from a parse that succeeded.
    ASSERT_EQ(r.error, "");
    const app::Options& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 600);
    // 0.02 has no exact binary form, so this compares within a few rounding steps instead of for
    // equality.
    EXPECT_FLOAT_EQ(o.dt, 0.02f);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_TRUE(o.autoplay);
    EXPECT_FLOAT_EQ(o.autoplayMiss, 0.25f);
    EXPECT_EQ(o.report, "r.json");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.dumpScene, "d.txt");
    EXPECT_EQ(o.log, "l.txt");
    EXPECT_EQ(o.packagePath, "p.zip");
    EXPECT_EQ(o.bundleDir, "b");
    EXPECT_FALSE(o.help);
}

TEST(CommandLine, RefusesBadValues) {
    // Each row is a whole command line with one fault. "12x" starts as a number but must be one to
    // its end. "nan" compares false with everything, so a plain "not above 0" test would let it
    // through. 4294967296 is 2^32, one more than 32 unsigned bits hold, and must be refused, not
    // wrapped to seed 0. A flag that ends the line, as --report does, lacks its value.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},
        {"--frames", "-1"},
        {"--frames", "12x"},
        {"--frames", "0"},  // not "until quit": that is the run without the flag
        {"--dt", "0"},
        {"--dt", "nan"},
        {"--seed", "4294967296"},
        {"--autoplay-miss", "1.5"},
        {"--report"},
        {"--bogus"},
        {"--record"},
        {"--replay", "r.record", "--script", "s.txt"},  // a replay's input is its record's
        {"--replay", "r.record", "--autoplay"},
    };
    for (const auto& args : bad) {
        // EXPECT lets the remaining rows run after a failure; the first and last words identify
        // the row, so no row may be empty.
        EXPECT_NE(ParseCommandLine(args).error, "") << args[0] << " " << args.back();
    }
    EXPECT_EQ(ParseCommandLine({"--frames", "0"}).error,
              "--frames wants a whole number of frames from 1 to 1000000000");
    EXPECT_EQ(ParseCommandLine({"--frames", "1"}).options.frames, 1);
    // The options hold 0 for "no limit", which is why a typed 0 has to be an error: once stored,
    // the two could not be told apart.
    EXPECT_EQ(ParseCommandLine({}).options.frames, 0) << "no flag: until quit";
    EXPECT_TRUE(ParseCommandLine({"--help"}).options.help);
    EXPECT_NE(app::HelpText().find("--dump-scene"), std::string::npos);
    // A replay may itself be recorded; it clashes only with the other sources of input. --headless
    // is not given here, so the replay has to set it.
    const app::Options replay =
        ParseCommandLine({"--replay", "r.record", "--record", "again.record"}).options;
    EXPECT_EQ(replay.replay, "r.record");
    EXPECT_EQ(replay.record, "again.record");
    EXPECT_TRUE(replay.headless) << "a replay runs headless";
}

TEST(InputScript, ParsesEveryKindOfLineInFrameOrder) {
    const auto script = app::ParseInputScript(
        "\xEF\xBB\xBF# a comment after a byte order mark\n"
        "at 10 tap Main/uiGameView/OneBtn   # trailing comment\n"
        "\n"
        "at 20 tapxy 360 200.5\r\n"
        "at 20 key 1\n"
        "at 30 tap uiMainView.EndlessModelBtn\n"
        "at 30 tap uiShopView.Content/RoleItem2\n"
        "at 40 focus lost\n"
        "at 41 focus gained\n"
        "at 50 screenshot 截图.png\n"
        "at 55 show uiBoxRewarView\n"
        "at 60 quit\n"
        "at 60 key 2   # the quit line's frame still runs\n");
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(script.errors.empty()) << script.errors.front();
    // Must hold before the fixed indexes up to e[10] are used.
    ASSERT_EQ(script.events.size(), 11u);
    using Kind = app::ScriptEvent::Kind;
    const auto& e = script.events;
    EXPECT_EQ(e[0].kind, Kind::TapPath);
    EXPECT_EQ(e[0].path, "Main/uiGameView/OneBtn");
    EXPECT_EQ(e[0].line, 2);
    EXPECT_EQ(e[1].kind, Kind::TapXY);
    EXPECT_FLOAT_EQ(e[1].y, 200.5f);
    EXPECT_EQ(e[2].kind, Kind::Key);
    EXPECT_EQ(e[2].key, engine::Key::Num1);
    EXPECT_EQ(e[3].kind, Kind::TapField);
    EXPECT_EQ(e[3].view, "uiMainView");
    EXPECT_EQ(e[3].field, "EndlessModelBtn");
    // A field tap may go on to a child: "uiShopView.Content/RoleItem2" splits at the dot into view
    // and field, then at the slash into the child path.
    EXPECT_EQ(e[4].field, "Content");
    EXPECT_EQ(e[4].childPath, "RoleItem2");
    EXPECT_FALSE(e[5].focused);
    EXPECT_TRUE(e[6].focused);
    EXPECT_EQ(e[7].path, "截图.png");
    EXPECT_EQ(e[8].kind, Kind::Show);
    EXPECT_EQ(e[8].view, "uiBoxRewarView");
    EXPECT_EQ(e[9].kind, Kind::Quit);
    EXPECT_EQ(e[10].key, engine::Key::Num2);
}

// Each bad line on its own after a good first line, and what is said about it.
TEST(InputScript, RefusesEachBadLineWithItsNumberAndReason) {
    struct Case {
        std::string line;
        std::string error;
        // 0 sets no last frame, as in the options; only the row at frame 9 sets one.
        int lastFrame = 0;
    };
    // Columns count bytes from 1: "at 5 key" fills 1 to 8, so the zero byte is at 9. That row
    // gives its length, 11, because a plain literal would end at the zero. C0 AF is an overlong
    // slash and ED A0 80 a surrogate, both invalid UTF-8 despite their plausible lead bytes. The
    // last row shows that comments are checked for encoding too.
    const Case cases[] = {
        {"at 0 quit", "line 2: the frame must be a whole number from 1"},
        {"at x key 1", "line 2: the frame must be a whole number from 1"},
        {"at 99999999999 key 1", "line 2: the frame must be a whole number from 1"},
        {"tap uiMainView.Start", "line 2: expected \"at FRAME ACTION ...\""},
        {"at 5 key NoSuchKey", "line 2: unknown key \"NoSuchKey\""},
        {"at 5 tapxy 1", "line 2: tapxy takes two numbers: X Y"},
        {"at 5 tapxy 1 inf", "line 2: tapxy takes two numbers: X Y"},
        {"at 5 focus maybe", "line 2: focus takes lost or gained"},
        {"at 5 dance", "line 2: unknown action \"dance\""},
        {"at 5 show", "line 2: show takes one view class name"},
        {"at 5 show uiSetview.ExitBtn",
         "line 2: show takes a view class name, not a field or path: \"uiSetview.ExitBtn\""},
        {"at 5 tap .Btn", "line 2: tap VIEW.FIELD needs both names"},
        {"at 5 tap uiShopView.Content/",
         "line 2: tap VIEW.FIELD/CHILD needs a child name after "
         "the slash"},
        {"at 5 quit now", "line 2: quit takes nothing more"},
        {"at 2 key 1", "line 2: frame 2 comes before frame 3 of line 1: lines go in frame order"},
        {"at 9 key 1",
         "line 2: frame 9 is after the run's last frame, 8 (--frames): it would "
         "never run",
         8},
        {std::string("at 5 key\0 1", 11),
         "line 2: byte 0x00 at column 9 is a control character, not script text"},
        {"at 5 key 1\x1b[0m",
         "line 2: byte 0x1B at column 11 is a control character, not "
         "script text"},
        {"at 5 screenshot a\xFF.png", "line 2: byte 0xFF at column 18 is not UTF-8 text"},
        {"at 5 screenshot \xC0\xAF.png", "line 2: byte 0xC0 at column 17 is not UTF-8 text"},
        {"at 5 screenshot \xED\xA0\x80.png", "line 2: byte 0xED at column 17 is not UTF-8 text"},
        {"# \xE6\x88", "line 2: byte 0xE6 at column 3 starts a UTF-8 sequence the line cuts short"},
    };
    for (const Case& c : cases) {
        // The good line is at frame 3, which makes "at 2" out of order and stays within the last
        // frame of 8.
        const auto script = app::ParseInputScript("at 3 key 1\n" + c.line + "\n", c.lastFrame);
        // One fault gives exactly one error, with no follow-on errors from the same line.
        ASSERT_EQ(script.errors.size(), 1u) << c.line;
        EXPECT_EQ(script.errors[0].Text(), c.error) << c.line;
        // The good line's event is kept and the bad line adds none.
        EXPECT_EQ(script.events.size(), 1u) << c.line;
    }
}

TEST(InputScript, NothingRunsAfterTheFrameOfAQuit) {
    // The key on frame 5 is kept although it follows the quit, since that frame still runs. Frames
    // 6 and 7 are both refused, the second quit included.
    const auto script = app::ParseInputScript("at 5 quit\nat 5 key 1\nat 6 key 2\nat 7 quit\n");
    ASSERT_EQ(script.errors.size(), 2u);
    EXPECT_EQ(script.errors[0].Text(),
              "line 3: frame 6 is after the quit on line 1: it would "
              "never run");
    EXPECT_EQ(script.errors[1].line, 4);
    EXPECT_EQ(script.events.size(), 2u);
}

TEST(InputScript, TheFaultLineNamesTheFileTheFirstBadLineAndHowManyMore) {
    const auto script = app::ParseInputScript("at 1 dance\nat 2 key 1\nat 3 sing\nat 4 hop\n");
    EXPECT_EQ(app::ScriptFaultLine("s.txt", script.errors),
              "input script s.txt line 1: unknown action \"dance\" (and 2 more bad lines)");
    // The errors are given out of order: the lowest line number is named, not the first in the
    // list, and a single remaining error takes the singular "line".
    EXPECT_EQ(app::ScriptFaultLine("s.txt", {{7, "x"}, {3, "y"}}),
              "input script s.txt line 3: y (and 1 more bad line)");
    // No errors give an empty text, not a sentence about none.
    EXPECT_EQ(app::ScriptFaultLine("s.txt", {}), "");
}

}  // namespace
