// The game binary run as a child process: an input script it cannot run is one error line and
// status 2, before a frame and with the store untouched (or, found when its frame comes, after
// the frames before it); a hang-up saves and ends the game as a termination does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/store.h"
#include "game/collection/role_mgr.h"
#include "game/user_mgr.h"
#include "support/spawn_game.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string WholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().lexically_relative(folder).string()] = WholeFile(entry.path());
        }
    }
    return files;
}

using testing_support::SpawnGame;

// How a child ended: "exit N", "signal N", or "still running" (then it is killed) when it did
// not end within `limit`.
std::string AwaitEnd(pid_t pid, std::chrono::seconds limit) {
    const auto until = Clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return "still running";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) {
        return "exit " + std::to_string(WEXITSTATUS(status));
    }
    return "signal " + std::to_string(WTERMSIG(status));
}

// The lines of a log at error or warning level.
std::vector<std::string> Complaints(const std::string& log) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < log.size()) {
        const std::size_t end = log.find('\n', start);
        const std::string line = log.substr(start, end - start);
        if (line.rfind("[error] ", 0) == 0 || line.rfind("[warning] ", 0) == 0) {
            lines.push_back(line);
        }
        start = end == std::string::npos ? log.size() : end + 1;
    }
    return lines;
}

class ExitStatusTest : public ::testing::Test {
protected:
    ExitStatusTest() {
        // What the player holds, before any of the runs.
        auto store = engine::Store::Open(Data());
        store->SetInt(UserMgr::CoinKey, 1234);
        store->SetInt(UserMgr::GradeHighesKey, 56);
    }

    std::string Data() const { return dir_.File("data"); }
    std::string File(const std::string& name, const std::string& text) const {
        std::ofstream(dir_.File(name), std::ios::binary) << text;
        return dir_.File(name);
    }

    testing_support::TempDir dir_{"brickhop-exit"};
};

// Every kind of script the game refuses whole: the one line it prints, status 2, and the data
// folder as it was, byte for byte (the store is not even opened).
TEST_F(ExitStatusTest, AScriptThatCannotRunIsOneLineAndStatus2BeforeAnyFrame) {
    fs::create_directory(dir_.File("folder"));
    ASSERT_EQ(mkfifo(dir_.File("fifo").c_str(), 0644), 0);
    std::string big;
    while (big.size() <= (1u << 20)) {
        big += "at 1 key 1\n";
    }
    std::string junk =
        "\x7f"
        "ELF\x02\x01\x01";
    for (int i = 0; i < 4000; ++i) {
        junk += static_cast<char>((i * 7919 + 13) % 256);
    }
    struct Case {
        std::string script;  // the --script value
        std::string
            line;  // after "[error] input script <script>"; a prefix when it ends in "(and "
    };
    const Case cases[] = {
        {dir_.File("folder"), ": is a folder, not a script file"},
        {dir_.File("fifo"), ": is a FIFO, not a script file"},
        {"/dev/zero", ": is a device, not a script file"},
        {dir_.File("none.txt"), ": no such file"},
        {File("big.txt", big),
         ": is " + std::to_string(big.size()) + " bytes, past the 1 MiB a script may hold"},
        {File("verb.txt", "at 1 key 1\nat 2 jump\n"), " line 2: unknown action \"jump\""},
        {File("key.txt", "# keys\nat 2 key Space2\n"), " line 2: unknown key \"Space2\""},
        {File("frame.txt", "at -3 key 1\n"), " line 1: the frame must be a whole number from 1"},
        {File("order.txt", "at 50 key 1\nat 40 key 2\n"),
         " line 2: frame 40 comes before frame 50 of line 1: lines go in frame order"},
        {File("late.txt", "at 101 key 1\n"),
         " line 1: frame 101 is after the run's last frame, 100 (--frames): it would never run"},
        {File("quit.txt", "at 10 quit\nat 11 key 1\n"),
         " line 2: frame 11 is after the quit on line 1: it would never run"},
        {File("view.txt", "at 5 tap uiLoadVeiw.StartBtn\n"),
         " line 1: the game has no view class uiLoadVeiw"},
        {File("field.txt", "at 5 tap uiLoadView.StartButton\n"),
         " line 1: uiLoadViewBind has no field StartButton"},
        {File("show.txt", "at 5 show uiBoxRewardView\n"),
         " line 1: the game has no view class uiBoxRewardView to show"},
        {File("utf8.txt", "at 5 screenshot \xE9t\xE9.png\n"),
         " line 1: byte 0xE9 at column 17 is not UTF-8 text"},
        {File("junk.bin", junk),
         " line 1: byte 0x7F at column 1 is a control character, not script text (and "},
        {File("many.txt", "at 1 key 1\nat 2 kee 1\nat 3 kee 1\nat 4 kee 1\n"),
         " line 2: unknown action \"kee\" (and 2 more bad lines)"},
    };
    const auto before = FolderBytes(Data());
    ASSERT_FALSE(before.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string err = dir_.File("stderr.txt");
        const pid_t pid = SpawnGame(
            {"--headless", "--frames", "100", "--data-dir", Data(), "--script", c.script}, err);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(AwaitEnd(pid, std::chrono::seconds(20)), "exit 2");
        const std::string said = WholeFile(err);
        const std::string expected = "[error] input script " + c.script + c.line;
        if (c.line.ends_with("(and ")) {
            EXPECT_EQ(said.rfind(expected, 0), 0u) << said;
            EXPECT_NE(said.find(" more bad lines)\n"), std::string::npos) << said;
            EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        } else {
            EXPECT_EQ(said, expected + "\n");
        }
        EXPECT_EQ(FolderBytes(Data()), before) << "the data folder changed";
    }
}

// A line that finds nothing when its frame comes ends the run before that frame: one error,
// status 2, the frames before it run (and reported), what the player holds kept.
TEST_F(ExitStatusTest, ATapOnWhatIsNotThereAtItsFrameEndsTheRunWithStatus2) {
    const std::string script = File("gone.txt", "at 20 key 1\nat 30 tap Main/NoSuchButton\n");
    const std::string report = dir_.File("report.json");
    const std::string err = dir_.File("stderr.txt");
    const pid_t pid = SpawnGame({"--headless", "--frames", "200", "--data-dir", Data(), "--script",
                                 script, "--report", report},
                                err);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(AwaitEnd(pid, std::chrono::seconds(60)), "exit 2");
    EXPECT_EQ(Complaints(WholeFile(err)),
              std::vector<std::string>{"[error] input script " + script +
                                       " line 2: no node at Main/NoSuchButton at frame 30; the "
                                       "script stops here"});
    const nlohmann::json json = nlohmann::json::parse(WholeFile(report), nullptr, false);
    EXPECT_EQ(json["frames"], 29) << json.dump();
    auto store = engine::Store::Open(Data());
    EXPECT_EQ(store->GetInt(UserMgr::CoinKey), 1234);
    EXPECT_EQ(store->GetInt(UserMgr::GradeHighesKey), 56);
}

// SIGHUP, SIGTERM and SIGINT end the game through its normal exit, which saves what is saved
// on a loss of focus (the gift bags are stored by nothing else); SIGKILL shows that without
// that exit the save is not made. A hang-up ignored when the game starts (nohup) stays ignored.
TEST_F(ExitStatusTest, AHangUpSavesAndEndsTheGameAsATerminationDoes) {
    struct Case {
        int signal;
        bool hangUpIgnored;
        std::string end;
        bool saved;
    };
    const Case cases[] = {
        {SIGHUP, false, "exit 0", true},
        {SIGTERM, false, "exit 0", true},
        {SIGINT, false, "exit 0", true},
        {SIGKILL, false, "signal " + std::to_string(SIGKILL), false},
        {SIGHUP, true, "still running", false},
    };
    const std::string giftsKey(RoleMgr::_roleGiftskeys);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "signal " << c.signal << (c.hangUpIgnored ? " ign" : ""));
        const std::string data =
            dir_.File("signal" + std::to_string(c.signal) + (c.hangUpIgnored ? "ign" : ""));
        {
            auto store = engine::Store::Open(data);
            store->SetInt(UserMgr::CoinKey, 1234);
        }
        const std::string log = data + ".log";
        if (c.hangUpIgnored) {
            signal(SIGHUP, SIG_IGN);  // inherited by the child, as nohup does
        }
        const pid_t pid =
            SpawnGame({"--headless", "--data-dir", data, "--log", log}, dir_.File("stderr.txt"));
        if (c.hangUpIgnored) {
            signal(SIGHUP, SIG_DFL);
        }
        ASSERT_GT(pid, 0);
        // Until every manager is up, so there is something to save.
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (WholeFile(log).find("StartGame: Analytics") == std::string::npos &&
               Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_NE(WholeFile(log).find("StartGame: Analytics"), std::string::npos);
        kill(pid, c.signal);
        const auto limit = std::chrono::seconds(c.hangUpIgnored ? 1 : 30);
        EXPECT_EQ(AwaitEnd(pid, limit), c.end);
        auto store = engine::Store::Open(data);
        EXPECT_EQ(store->HasKey(giftsKey), c.saved);
        EXPECT_EQ(WholeFile(log).find("保存数据") != std::string::npos, c.saved);
        EXPECT_EQ(store->GetInt(UserMgr::CoinKey), 1234);
    }
}

}  // namespace
