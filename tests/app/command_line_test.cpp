// The game binary's command line and input scripts: what is accepted, and that every refused
// line names its fault.
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/input_script.h"

namespace {

using app::ParseCommandLine;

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
    ASSERT_EQ(r.error, "");
    const app::Options& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 600);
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
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},    {"--frames", "-1"},       {"--frames", "12x"},        {"--dt", "0"},
        {"--dt", "nan"}, {"--seed", "4294967296"}, {"--autoplay-miss", "1.5"}, {"--report"},
        {"--bogus"},
    };
    for (const auto& args : bad) {
        EXPECT_NE(ParseCommandLine(args).error, "") << args[0];
    }
    EXPECT_TRUE(ParseCommandLine({"--help"}).options.help);
    EXPECT_NE(app::HelpText().find("--dump-scene"), std::string::npos);
}

TEST(InputScript, ParsesEveryKindOfLineInFrameOrder) {
    const auto script = app::ParseInputScript(
        "# a comment\n"
        "at 30 tap uiMainView.EndlessModelBtn\n"
        "at 10 tap Main/uiGameView/OneBtn   # trailing comment\n"
        "\n"
        "at 20 tapxy 360 200.5\n"
        "at 20 key 1\n"
        "at 40 focus lost\n"
        "at 41 focus gained\n"
        "at 50 screenshot shot.png\n"
        "at 55 show uiBoxRewarView\n"
        "at 60 quit\n");
    ASSERT_TRUE(script.errors.empty()) << script.errors.front();
    ASSERT_EQ(script.events.size(), 9u);
    using Kind = app::ScriptEvent::Kind;
    const auto& e = script.events;
    EXPECT_EQ(e[0].kind, Kind::TapPath);
    EXPECT_EQ(e[0].path, "Main/uiGameView/OneBtn");
    EXPECT_EQ(e[1].kind, Kind::TapXY);  // frame 20, in file order within the frame
    EXPECT_FLOAT_EQ(e[1].y, 200.5f);
    EXPECT_EQ(e[2].kind, Kind::Key);
    EXPECT_EQ(e[2].key, engine::Key::Num1);
    EXPECT_EQ(e[3].kind, Kind::TapField);
    EXPECT_EQ(e[3].view, "uiMainView");
    EXPECT_EQ(e[3].field, "EndlessModelBtn");
    EXPECT_FALSE(e[4].focused);
    EXPECT_TRUE(e[5].focused);
    EXPECT_EQ(e[6].path, "shot.png");
    EXPECT_EQ(e[7].kind, Kind::Show);
    EXPECT_EQ(e[7].view, "uiBoxRewarView");
    EXPECT_EQ(e[8].kind, Kind::Quit);
}

TEST(InputScript, ReportsEachBadLineAndKeepsTheRest) {
    const auto script = app::ParseInputScript(
        "at 0 quit\n"
        "at x key 1\n"
        "tap uiMainView.Start\n"
        "at 5 key NoSuchKey\n"
        "at 5 tapxy 1\n"
        "at 5 focus maybe\n"
        "at 5 dance\n"
        "at 6 key 2\n"
        "at 7 show\n"
        "at 7 show uiSetview.ExitBtn\n");
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.events[0].key, engine::Key::Num2);
    ASSERT_EQ(script.errors.size(), 9u);
    EXPECT_EQ(script.errors[0].rfind("line 1: ", 0), 0u);
    EXPECT_EQ(script.errors[3], "line 4: unknown key \"NoSuchKey\"");
    EXPECT_EQ(script.errors[7], "line 9: show takes one view class name");
    EXPECT_EQ(script.errors[8],
              "line 10: show takes a view class name, not a field or path: \"uiSetview.ExitBtn\"");
}

}  // namespace
