// Session records: sessions recorded and played back in process from this build's packed
// content, each into a fresh data folder; what a replay gives is compared byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/game_app.h"
#include "app/session_record.h"
#include "engine/log.h"
#include "support/spawn_game.h"
#include "support/temp_dir.h"

namespace record_test {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;

// The running binary's real path with two names taken off: BUILD/tests/some_test gives BUILD. It
// reads the link under /proc, so the packed content is found whatever the working directory is.
fs::path Built() {
    return fs::canonical("/proc/self/exe").parent_path().parent_path();
}

// A file that does not open reads as an empty string, not an error. The kill test relies on this:
// it polls the record before the game may have created it.
std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every key of a closed store with its kind and value, one a line.
std::string StoreRows(const fs::path& dataDir) {
    // Stays empty when the store does not open or has no kv table, so a caller that compares two
    // results also has to check that one of them holds something.
    std::string rows;
    sqlite3* db = nullptr;
    const std::string path = (dataDir / "store.db").string();
    // Opened read-only and without the create flag, so a missing store fails here instead of being
    // made as an empty file by the look at it.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        // Ordering by key makes the text independent of the order in which a session wrote its
        // values. The typeof column tells an integer 5 from the text "5", which would otherwise
        // print alike.
        if (sqlite3_prepare_v2(db, "select key, typeof(value), value from kv order by key", -1,
                               &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int column = 0; column < 3; ++column) {
                    // SQLite hands back a null pointer for an SQL NULL, and appending that to a
                    // string is undefined, so it becomes the word NULL.
                    const auto* text = sqlite3_column_text(stmt, column);
                    rows += text ? reinterpret_cast<const char*>(text) : "NULL";
                    // Columns 0 and 1 end with a tab and column 2 with a newline: an integer
                    // CoinKey of 12 gives "CoinKey", "integer" and "12" on one line. The clock
                    // test below searches for a key with its tab.
                    rows += column < 2 ? '\t' : '\n';
                }
            }
        }
        // Finalizing a null statement does nothing, so this also covers a failed prepare. It has
        // to come before the close, which refuses a connection that still has statements.
        sqlite3_finalize(stmt);
    }
    // Outside the success branch because SQLite usually gives out a handle even when the open
    // fails, and that handle must be closed too.
    sqlite3_close(db);
    return rows;
}

// What a session left: its outputs as bytes, the store's rows, how it ended.
struct Outcome {
    std::string report, scene, store;
    int frames = 0;
    // Starts at a value that none of the tests expects, so an outcome that was not filled in
    // cannot pass for a clean end.
    int exitCode = -1;
    bool diverged = false;
};

class SessionRecordTest : public ::testing::Test {
protected:
    // Derives the data folder and both output files from the name. Two calls with one name share a
    // folder, so a test that needs an empty store must pick a new name.
    app::Options Session(const std::string& name, int frames) {
        app::Options options;
        options.headless = true;
        options.frames = frames;
        options.seed = 7;
        options.dataDir = dir_.File(name + "-data");
        options.report = dir_.File(name + "-report.json");
        options.dumpScene = dir_.File(name + "-scene.txt");
        options.packagePath = (Built() / "brickhop.zip").string();
        options.bundleDir = (Built() / "streamingassets").string();
        return options;
    }

    // The options for playing a record back. Frames is 0 and the seed is unset because both come
    // from the record: the tests expect a replay to run as many frames as the recorded session
    // did. The name must differ from the recorded session's, since a folder that already holds a
    // save is refused.
    app::Options Replay(const std::string& name, const std::string& record) {
        app::Options options = Session(name, 0);
        options.headless = true;
        options.seed.reset();
        options.replay = record;
        return options;
    }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string file = dir_.File(name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when its path is returned. Binary mode keeps the bytes as given.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // Runs one session from start to end in this process and gathers what it left. The steps have
    // a fixed order: ExitCode takes the result of Finish, and the files are read after the game
    // object is gone.
    static Outcome Play(const app::Options& options) {
        Outcome outcome;
        {
            // The inner scope destroys the game before the store is read below; StoreRows expects
            // a closed store.
            app::GameApp game(options);
            game.Run();
            const bool finished = game.Finish();
            outcome.exitCode = game.ExitCode(finished);
            outcome.frames = game.Frames();
            outcome.diverged = game.Diverged();
        }
        outcome.report = Slurp(options.report);
        outcome.scene = Slurp(options.dumpScene);
        outcome.store = StoreRows(options.dataDir);
        return outcome;
    }

    // GoogleTest builds a new fixture for each test, so each test gets its own folder, and names
    // need to be distinct only within one test.
    testing_support::TempDir dir_{"brickhop-record"};
};

// A script (taps, a tap on a control the player cannot see, keys, focus, a shown dialog) and the
// bot with misses, each recorded and played back: the same report, scene and store.
TEST_F(SessionRecordTest, ARecordedSessionReplaysToTheSameReportSceneAndStore) {
    struct Case {
        const char* name;
        int frames;
        bool autoplay;
        const char* script;
        bool onASave = false;  // a session before it left coins, a best score and roles
    };
    // The first case covers input from a script, the second input from the bot, and the third a
    // session whose starting state is not empty. The adjacent string literals join into one
    // script, whose last command, at frame 1200, leaves 300 frames to play after it.
    const Case cases[] = {
        {"scripted", 1500, false,
         "at 200 tap uiLoadView.StartBtn\n"
         "at 300 tap uiLoadView.StartBtn\n"  // the loading screen has gone: an error, and a tap
         "at 450 tap uiMainView.EndlessModelBtn\n"
         "at 600 key 1\nat 640 key 2\nat 700 key 1\n"
         "at 720 focus lost\nat 730 focus gained\n"
         "at 740 frametime 0.025\nat 745 pad South down\nat 746 pad South up\n"
         "at 748 pointer move 100 900\nat 749 key LeftShift down\nat 750 releaseall\n"
         "at 755 keycode 89 down\nat 756 keycode 89 up\nat 758 frametime 0.0125\n"
         "at 760 key 1\nat 800 key 1\nat 840 key 2\nat 880 key 1\n"
         "at 1200 show uiSetview\n"},
        {"autoplay", 4000, true, nullptr},
        {"second session", 2500, true, nullptr, true},
    };
    for (const Case& c : cases) {
        app::Options recorded = Session(std::string(c.name) + "-recorded", c.frames);
        if (c.onASave) {
            // A copy that shares the data folder, so the save this session leaves is the one the
            // recorded session opens. It is taken before the record path is set, and it plays with
            // another seed.
            app::Options before = recorded;
            before.autoplay = true;
            before.autoplayMiss = 0.5f;
            before.frames = 3000;
            before.seed = 11;
            ASSERT_EQ(Play(before).exitCode, 0);
            // Makes sure the earlier session really left a best score; without one the third case
            // would test no more than the second.
            ASSERT_NE(StoreRows(recorded.dataDir).find("GradeHighesKey"), std::string::npos);
        }
        recorded.autoplay = c.autoplay;
        recorded.autoplayMiss = 0.3f;
        if (c.script) {
            recorded.script = Write(std::string(c.name) + ".script", c.script);
        }
        recorded.record = dir_.File(std::string(c.name) + ".record");
        const Outcome original = Play(recorded);
        ASSERT_EQ(original.exitCode, 0) << c.name;
        const std::string record = Slurp(recorded.record);
        // The newline in front ties the match to the start of a line. For the scripted case the
        // text looked for is "at 1500 end", which shows that the record was closed at the frame
        // the session stopped on.
        ASSERT_NE(record.find("\nat " + std::to_string(c.frames) + " end\n"), std::string::npos)
            << c.name;
        ASSERT_NE(record.find(" check "), std::string::npos) << c.name;
        // Checks both directions: the record of a session begun on a save must carry the stored
        // key, and the two begun on an empty folder must not.
        EXPECT_EQ(record.find("\nstore GradeHighesKey int ") != std::string::npos, c.onASave)
            << c.name;

        // Plays into a folder of its own, so whatever the replayed store holds came from the
        // record and the play, not from the first session's files.
        const Outcome replayed = Play(Replay(std::string(c.name) + "-replayed", recorded.record));
        EXPECT_EQ(replayed.exitCode, 0) << c.name;
        EXPECT_FALSE(replayed.diverged) << c.name;
        EXPECT_EQ(replayed.frames, c.frames) << c.name;
        EXPECT_EQ(replayed.report, original.report) << c.name;
        EXPECT_EQ(replayed.scene, original.scene) << c.name;
        EXPECT_EQ(replayed.store, original.store) << c.name;
        // Two stores that failed to open would both give empty text and compare equal, so one of
        // them is checked for content.
        EXPECT_FALSE(original.store.empty()) << c.name;
    }
    // The scripted run did play: a run started, and the stray tap is in both reports.
    const std::string report = Slurp(dir_.File("scripted-replayed-report.json"));
    // Looks at the replay's report alone; the byte comparison in the loop carries the result over
    // to the recorded session's.
    EXPECT_NE(report.find("\"log_errors\": 1"), std::string::npos) << report;
    EXPECT_NE(report.find("\"runs\": 1"), std::string::npos) << report;
}

// A session killed mid-write leaves its last line cut off: the replay drops it and plays up to
// the last whole line, as that session was at that frame.
TEST_F(SessionRecordTest, ARecordCutOffMidLineReplaysUpToItsLastWholeLine) {
    app::Options recorded = Session("whole", 2400);
    recorded.autoplay = true;
    recorded.autoplayMiss = 0.3f;
    recorded.record = dir_.File("whole.record");
    ASSERT_EQ(Play(recorded).exitCode, 0);
    const std::string record = Slurp(recorded.record);
    // Into the middle of an input line about two thirds in.
    const std::size_t line = record.find("pointer down", record.size() * 2 / 3);
    ASSERT_NE(line, std::string::npos);
    // Keeps five characters of "pointer down", so the file ends in a line such as "at 1612 point",
    // with no newline after it.
    const std::size_t cut = line + 5;
    // The newline that ends the last whole line. The search runs backwards from the cut, and the
    // cut line has no newline of its own before that point.
    const std::size_t lastWhole = record.rfind('\n', cut);
    // Starting one character earlier steps over the newline just found; otherwise the search would
    // return it again and the line would come out empty.
    const std::size_t lineStart = record.rfind('\n', lastWhole - 1) + 1;
    // Skips the three characters of "at "; stoi then stops at the first character that is no
    // digit, so "at 1610 pointer up" gives 1610.
    const int lastFrame = std::stoi(record.substr(lineStart + 3));
    const std::string cutRecord = Write("cut.record", record.substr(0, cut));

    // Must exist before the replay starts, because the warning is logged while the replay runs.
    LogCapture log;
    const Outcome replayed = Play(Replay("cut", cutRecord));
    EXPECT_EQ(replayed.exitCode, 0);
    EXPECT_FALSE(replayed.diverged);
    EXPECT_EQ(replayed.frames, lastFrame);
    EXPECT_TRUE(log.Contains(
        LogLevel::Warning,
        "session record " + cutRecord +
            " ends without its end line, its last line cut off (the session did not end "
            "cleanly): replaying up to frame " +
            std::to_string(lastFrame) + ", its last whole line"));

    // Plays the same seed and bot settings live for exactly the frames the cut record covers,
    // which gives an independent state to hold the replay against.
    app::Options shorter = Session("shorter", lastFrame);
    shorter.autoplay = true;
    shorter.autoplayMiss = 0.3f;
    const Outcome original = Play(shorter);
    EXPECT_EQ(replayed.scene, original.scene);
    // That session read the reward box's clock afresh (the replay read the record's): all but
    // the clock's anchor is the same.
    auto withoutClock = [](std::string rows) {
        // The tab after the name matches the end of the key column as StoreRows prints it, so the
        // same word inside a longer key or a value is not taken for it.
        const std::size_t anchor = rows.find("_BoxClockAnchor\t");
        EXPECT_NE(anchor, std::string::npos);
        // Removes the text from the match through the newline: with the match at 10 and the
        // newline at 50, that is 50 + 1 - 10 = 41 characters. The rows around it stay as they
        // were.
        return rows.erase(anchor, rows.find('\n', anchor) + 1 - anchor);
    };
    EXPECT_EQ(withoutClock(replayed.store), withoutClock(original.store));
}

// The game binary killed mid-session: its record, flushed frame by frame, replays headless up
// to where the kill left it, through every state check it holds.
TEST_F(SessionRecordTest, AKilledSessionsRecordReplaysUpToTheKill) {
    const std::string record = dir_.File("killed.record");
    // No --frames is given: the session is meant to be still running when the signal comes, and
    // the assertion after the wait fails if it ended by itself.
    const pid_t pid = testing_support::SpawnGame({"--headless", "--seed", "7", "--autoplay",
                                                  "--autoplay-miss", "0.3", "--data-dir",
                                                  dir_.File("session-data"), "--record", record});
    ASSERT_GT(pid, 0);
    // Killed once three checks (900 frames) are in the file.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Reads the whole file again on each call, since the other process is still adding to it. A
    // file that is not there yet counts as 0.
    auto checks = [&] {
        const std::string text = Slurp(record);
        std::size_t count = 0;
        for (std::size_t at = text.find(" check "); at != std::string::npos;
             at = text.find(" check ", at + 1)) {
            ++count;
        }
        return count;
    };
    // The deadline keeps a game that stalls from hanging the test: after 60 seconds the loop gives
    // up, the child is killed all the same, and the count below fails.
    while (checks() < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    int status = 0;
    // Collects the child and waits until it is really gone, so the record can no longer grow
    // between the count and the replay.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the session ended before the kill";
    ASSERT_GE(checks(), 3u);

    const Outcome replayed = Play(Replay("killed", record));
    EXPECT_EQ(replayed.exitCode, 0);
    EXPECT_FALSE(replayed.diverged);
    // A lower bound, because the frame the kill landed on differs from run to run; three checks
    // mean at least 900 frames.
    EXPECT_GE(replayed.frames, 900);
}

// A replay whose state leaves the record's says so in one line, naming the build that made the
// record when that is another one, and ends with status 3.
TEST_F(SessionRecordTest, AReplayThatLeavesTheRecordSaysSoOnceAndExitsWithThree) {
    // 400 frames take in the check at frame 300 and leave 100 more, so the test can see that the
    // replay goes on after the mismatch.
    app::Options recorded = Session("made", 400);
    recorded.autoplay = true;
    recorded.record = dir_.File("made.record");
    ASSERT_EQ(Play(recorded).exitCode, 0);
    const std::string record = Slurp(recorded.record);
    const std::size_t check = record.find("at 300 check ");
    ASSERT_NE(check, std::string::npos);
    std::string spoiled = record;
    // "at 300 check " is 13 characters long, so this overwrites the first four characters of the
    // recorded check value and leaves the line's length and form valid.
    spoiled.replace(check + 13, 4, "0000");
    struct Case {
        const char* name;
        bool otherBuild;
        const char* says;
    };
    const Case cases[] = {
        {"same build", false, "on the build that made it: a replay that should have been"},
        {"other build", true,
         ": the record was made by build exe-old.package-old, which plays it differently from "
         "this build, exe-"},
    };
    for (const Case& c : cases) {
        std::string text = spoiled;
        if (c.otherBuild) {
            // The 7 is the length of "\nbuild " with its newline, so the position is that of the
            // build name itself. The replacement runs to the end of that line and touches nothing
            // after it.
            const std::size_t build = text.find("\nbuild ") + 7;
            text.replace(build, text.find('\n', build) - build, "exe-old.package-old");
        }
        // A new capture for each case, so the count below does not include the line the case
        // before it logged.
        LogCapture log;
        const Outcome replayed = Play(
            Replay(std::string("spoiled-") + (c.otherBuild ? "b" : "a"), Write("s.record", text)));
        EXPECT_EQ(replayed.exitCode, 3) << c.name;
        EXPECT_TRUE(replayed.diverged) << c.name;
        // The mismatch is found at frame 300, yet the replay plays on to the record's end at 400.
        EXPECT_EQ(replayed.frames, 400) << c.name;
        // Counts the matching lines instead of stopping at the first, because a message logged
        // twice has to fail as well.
        int said = 0;
        for (const engine::LogEntry& entry : log.Entries()) {
            if (entry.level == LogLevel::Error &&
                entry.message.find("the game's state left the record's at frame 300") !=
                    std::string::npos) {
                ++said;
                EXPECT_NE(entry.message.find(c.says), std::string::npos) << entry.message;
            }
        }
        EXPECT_EQ(said, 1) << c.name;
    }
}

// A record is outside input: read with a script's checks, and refused whole before the store
// is opened (status 2).
TEST_F(SessionRecordTest, ARecordThatCannotBePlayedIsRefusedBeforeTheFirstFrame) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"build x\nat 1 frametime 0.016\nat 5 end\n", "no seed line: not a session record"},
        {"seed 1\nat 1 pointer sideways 3 4\n", "line 2: pointer takes down, up or move"},
        {"seed 1\nat 1 log error bad%zzword\n", "line 2: log: a '%' in the message"},
        {"seed 1\nat 1 frametime 0.016\xff\n", "line 2: byte 0xFF at column 21"},
        {"seed 1\nbuild x\n", "it holds no frame to replay"},
        {"seed 1\nstore CoinKey int many\nat 3 end\n", "line 2: store KEY int takes a whole"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // The cases share one data folder. That works because a refused record leaves no store
        // there, which the last check of each round confirms.
        const app::Options options = Replay("bad", Write("bad.record", c.text));
        app::GameApp game(options);
        EXPECT_FALSE(game.Ok()) << c.text;
        // Run is not called: the refusal comes from the constructor, and Finish and ExitCode still
        // have to give 2 for a game that was not started.
        EXPECT_EQ(game.ExitCode(game.Finish()), 2) << c.text;
        bool said = false;
        for (const engine::LogEntry& entry : log.Entries()) {
            said = said || (entry.level == LogLevel::Error &&
                            entry.message.find(c.says) != std::string::npos);
        }
        EXPECT_TRUE(said) << c.text;
        EXPECT_FALSE(fs::exists(fs::path(options.dataDir) / "store.db")) << c.text;
    }
    // A record may be longer than a script (a window's notes every frame's time), to its own cap.
    std::string longRecord = "seed 1\n";
    // Each line is 26 bytes, so the text ends at most 26 bytes past the script limit before its
    // end line is added. The lines all carry frame 1, which also shows that one frame may hold
    // many inputs.
    while (longRecord.size() <= app::kMaxScriptBytes) {
        longRecord += "at 1 pointer move 100 100\n";
    }
    longRecord += "at 2 end\n";
    EXPECT_EQ(Play(Replay("long", Write("long.record", longRecord))).exitCode, 0);
    const std::string huge = Write("huge.record", "seed 1\n");
    // Grows the file to one byte over the cap, the smallest size that must be refused, without
    // building that much text in memory.
    fs::resize_file(huge, app::kMaxRecordBytes + 1);
    {
        LogCapture log;
        EXPECT_EQ(Play(Replay("huge", huge)).exitCode, 2);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "session record " + huge + ": is " +
                                                      std::to_string(app::kMaxRecordBytes + 1) +
                                                      " bytes, past the 64 MiB a record may hold"));
    }
    // A replay starts from the save its record holds, never on top of one it would change.
    app::Options earlier = Session("earlier", 200);
    earlier.autoplay = true;
    ASSERT_EQ(Play(earlier).exitCode, 0);
    const std::string save = StoreRows(earlier.dataDir);
    // Seed and end line make a complete record, so the data folder is the one thing left to
    // refuse.
    app::Options onTop = Replay("on-top", Write("fine.record", "seed 1\nat 5 end\n"));
    onTop.dataDir = earlier.dataDir;
    LogCapture log;
    EXPECT_EQ(Play(onTop).exitCode, 2);
    // The rows are compared as text with those taken before the attempt, so a changed, added or
    // lost key would show.
    EXPECT_EQ(StoreRows(earlier.dataDir), save);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Replay: the data folder " + earlier.dataDir +
                                 " already holds a save; a replay starts from the save its "
                                 "record holds: give it a new --data-dir"));
}

// Each session keeps its record in the data folder; the newest five stay.
TEST_F(SessionRecordTest, TheDataFolderKeepsTheLastFiveSessions) {
    const std::string data = dir_.File("rotating");
    std::vector<std::string> made;
    // Seven sessions go two past the limit, so the folder is seen filling up and then dropping its
    // oldest record twice.
    for (int session = 0; session < 7; ++session) {
        app::Options options = Session("rotating", 3);
        options.dataDir = data;
        // Seeds 100 to 106 mark the sessions, so a record's content tells which one made it.
        options.seed = static_cast<unsigned>(100 + session);
        Play(options);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(app::RecordsFolder(data))) {
            names.push_back(entry.path().filename().string());
        }
        // A directory is listed in no particular order; sorting the names puts the newest session
        // last, which names.back() below depends on.
        std::sort(names.begin(), names.end());
        // Expects 1, 2, 3, 4, 5, 5, 5: the folder grows by one a session and then stays at five.
        ASSERT_EQ(names.size(), static_cast<std::size_t>(std::min(session + 1, 5)));
        made.push_back(names.back());
    }
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(app::RecordsFolder(data))) {
        kept.push_back(entry.path().filename().string());
    }
    std::sort(kept.begin(), kept.end());
    // Skipping the first two of the seven names leaves the five newest, in the order they were
    // made.
    EXPECT_EQ(kept, std::vector<std::string>(made.begin() + 2, made.end()));
    EXPECT_NE(Slurp(fs::path(app::RecordsFolder(data)) / kept.back()).find("\nseed 106\n"),
              std::string::npos);
}

// Names sort in the order sessions began, within one second too; files that are no records stay.
TEST(SessionRecordFiles, NamesFollowTheOrderOfSessionsAndOnlyRecordsRotate) {
    testing_support::TempDir dir{"brickhop-rotate"};
    const std::string folder = dir.File("records");
    std::vector<std::string> paths;
    // The same second is passed each time, so the names can differ only by their counter. Each
    // file is written at once, so the next call finds it in the folder.
    for (int i = 0; i < 7; ++i) {
        const std::string path = app::StartRecordFile(folder, 1799060523);
        ASSERT_FALSE(path.empty());
        std::ofstream(path) << i;
        paths.push_back(path);
    }
    std::ofstream(fs::path(folder) / "notes.txt") << "mine";
    // The limit of 3 counts the record about to begin, so two older ones stay. The call returns a
    // path but makes no file there, which is why the expected list does not hold it.
    const std::string next = app::StartRecordFile(folder, 1799060524, 3);
    // The counter starts again at 001 when the second changes, and the later time still sorts
    // behind 110203-007.
    EXPECT_NE(next.find("session-20270104-110204-001.record"), std::string::npos) << next;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) {
        left.push_back(entry.path().string());
    }
    std::sort(left.begin(), left.end());
    const std::vector<std::string> expected = {(fs::path(folder) / "notes.txt").string(), paths[5],
                                               paths[6]};
    EXPECT_EQ(left, expected);
    EXPECT_NE(paths[1].find("session-20270104-110203-002.record"), std::string::npos) << paths[1];
}

// A word is one field of a record's line, so the encoded form must hold no space, tab, newline or
// '#', and decoding must give back the exact bytes. The samples include empty text, a control
// byte, the '%' that marks an escape, and text outside ASCII.
TEST(SessionRecordFiles, AWordCarriesAnyTextAndComesBack) {
    for (const std::string& text : {std::string(""), std::string("plain"),
                                    std::string("two words # not a comment\n%\t\x01 end"),
                                    std::string("\xE5\xBC\x80\xE5\xA7\x8B")}) {
        const std::string word = app::EncodeWord(text);
        EXPECT_EQ(word.find_first_of(" #\n\t"), std::string::npos) << word;
        std::string back;
        ASSERT_TRUE(app::DecodeWord(word, back)) << word;
        EXPECT_EQ(back, text);
    }
    std::string out;
    // A '%' needs two hex digits after it. These three have none, one, and a first one that is not
    // hex; each is refused instead of being passed through as plain text.
    EXPECT_FALSE(app::DecodeWord("50%", out));
    EXPECT_FALSE(app::DecodeWord("%4", out));
    EXPECT_FALSE(app::DecodeWord("%G0", out));
}

}  // namespace record_test
