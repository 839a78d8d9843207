// The save store in trouble, as a player meets it: the whole game booted in process on a data
// folder that holds a player's progress (1234 coins, a best of 567, the start role), with the
// store damaged, locked by another program, read-only, on a full disk, or already in use by
// another copy of the game. A script opens the shop and buys role 2 for 200 coins. Each case
// says what the player sees (the coins on the menu, the tip), the exit status, what the game
// holds afterwards, and what the store holds: nothing the player owned is lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/data_folder_lock.h"
#include "app/game_app.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/ui_text.h"
#include "game/collection/box_reward_mgr.h"
#include "game/collection/role_mgr.h"
#include "game/game_controller.h"
#include "game/user_mgr.h"
#include "support/game_boot.h"
#include "support/read_only_folder.h"
#include "support/temp_dir.h"
#include "ui/save_failure_tip.h"
#include "ui/ui_layer.h"
#include "ui/ui_mgr.h"
#include "ui/ui_mgr_bind.h"
#include "ui/views/ui_main_view.h"

namespace store_trouble {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;

constexpr int kCoins = 1234;
constexpr int kBest = 567;
constexpr int kPrice = 200;  // role 2, in coins
constexpr int kFrames = 300;
constexpr int kMenuFrame = 125;  // the main menu is up, the shop not yet

constexpr const char* kBuyRole2 =
    "at 60 tap uiLoadView.StartBtn\n"
    "at 110 tap uiMainView.MyRoleBtn\n"
    "at 170 tap uiShopView.Content/RoleItem2\n"
    "at 200 tap uiBuyView.BuyBtn\n";
// The box dialog (no button on screen opens it) and its free opening.
constexpr const char* kOpenBox =
    "at 60 tap uiLoadView.StartBtn\n"
    "at 150 show uiBoxRewarView\n"
    "at 190 tap uiBoxRewarView.RewardBtn\n";

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Another program's connection to the store.
class OtherProgram {
public:
    explicit OtherProgram(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~OtherProgram() { sqlite3_close(db_); }
    void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), 0); }
    sqlite3* Db() { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// Writes past this size fail with EFBIG, as on a full disk (SIGXFSZ ignored meanwhile).
class FullDisk {
public:
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        old_ = signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, old_);
    }

private:
    rlimit saved_{};
    sighandler_t old_{};
};

// Sends the index entry of `key` to the row of `other`: every page stays well formed (SQLite's
// quick_check passes), but reading `key` gives the other key's value.
void RedirectIndexEntry(const std::string& file, const std::string& key, const std::string& other) {
    long long from = 0;
    long long to = 0;
    long long indexPage = 0;  // a store this small keeps its key index in one page
    long long pageSize = 0;
    {
        OtherProgram db(file);
        sqlite3_stmt* stmt = nullptr;
        for (auto [sql, value] :
             {std::pair{"SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_kv_1'",
                        &indexPage},
              {"PRAGMA page_size", &pageSize}}) {
            sqlite3_prepare_v2(db.Db(), sql, -1, &stmt, nullptr);
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            *value = sqlite3_column_int64(stmt, 0);
            sqlite3_finalize(stmt);
        }
        sqlite3_prepare_v2(db.Db(), "SELECT rowid FROM kv WHERE key = ?1", -1, &stmt, nullptr);
        for (auto [name, rowid] : {std::pair{&key, &from}, {&other, &to}}) {
            sqlite3_bind_text(stmt, 1, name->c_str(), -1, SQLITE_STATIC);
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            *rowid = sqlite3_column_int64(stmt, 0);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    }
    // Rows 2 to 127 are a one-byte integer after the key (row 1 lives in the entry's header).
    ASSERT_GE(from, 2);
    ASSERT_LT(from, 128);
    ASSERT_LT(to, 128);
    std::string bytes = Bytes(file);
    const std::size_t pageStart = static_cast<std::size_t>((indexPage - 1) * pageSize);
    ASSERT_GE(bytes.size(), pageStart + static_cast<std::size_t>(pageSize));
    // In the index the key is followed by its row number.
    const std::string entry = key + static_cast<char>(from);
    const std::size_t at = bytes.find(entry, pageStart);
    ASSERT_LT(at, pageStart + static_cast<std::size_t>(pageSize));
    bytes[at + key.size()] = static_cast<char>(to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    OtherProgram db(file);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.Db(), "PRAGMA quick_check", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
    sqlite3_finalize(stmt);
}

// Whether a tip with this text shows on the Tips layer now.
bool TipShows(std::string_view text) {
    UIMgrBind* bind = UIMgr::GetUiBind();
    engine::Node* tips = bind ? bind->GetLayerRoot(UILayer::Tips) : nullptr;
    if (!tips) {
        return false;
    }
    std::vector<engine::Text*> texts;
    tips->GetComponentsInChildren(texts);
    for (engine::Text* shown : texts) {
        if (shown->GetText() == text) {
            return true;
        }
    }
    return false;
}

// What the player met in one session.
struct Session {
    bool booted = false;
    int frames = 0;
    int exitCode = -1;
    std::string menuCoins;  // the coin count the main menu shows
    bool toldNotSaved = false;
    bool toldStartedAfresh = false;
    int coins = -1;  // what the game holds at the end
    bool ownsRole2 = false;
    int rolesOwned = 0;
    bool boxFree = false;
    std::vector<std::string> errors;
};

class StoreTrouble : public ::testing::Test {
protected:
    // A player's data folder as a session of the game leaves it.
    static void SetUpTestSuite() {
        seeded_ = new testing_support::TempDir("brickhop-trouble-seed");
        const std::string data = seeded_->File("data");
        {
            auto store = engine::Store::Open(data);
            store->SetInt(UserMgr::CoinKey, kCoins);
            store->SetInt(UserMgr::GradeHighesKey, kBest);
        }
        app::GameApp game(Options(data));
        game.Run();
        game.Finish();
    }
    static void TearDownTestSuite() {
        delete seeded_;
        seeded_ = nullptr;
    }

    static app::Options Options(const std::string& dataDir) {
        app::Options options;
        options.headless = true;
        options.frames = 100;
        options.seed = 1;
        options.dataDir = dataDir;
        options.packagePath = (testing_support::BuildDir() / "brickhop.zip").string();
        options.bundleDir = (testing_support::BuildDir() / "streamingassets").string();
        return options;
    }

    // A copy of the seeded folder for one case.
    std::string Folder(const std::string& name) {
        const std::string folder = dir_.File(name);
        fs::copy(seeded_->File("data"), folder, fs::copy_options::recursive);
        return folder;
    }

    // Runs the script (by default the one that buys role 2) on `folder`; `afterFrame` runs
    // after each frame.
    Session Play(const std::string& folder, const std::function<void(int)>& afterFrame = {},
                 const char* lines = kBuyRole2) {
        const std::string script = dir_.File("script.txt");
        std::ofstream(script) << lines;
        app::Options options = Options(folder);
        options.frames = kFrames;
        options.script = script;
        Session session;
        LogCapture log;
        {
            app::GameApp game(options);
            session.booted = game.Ok();
            while (game.Step()) {
                session.toldNotSaved |= TipShows(SaveFailureTip::kNotSavedText);
                session.toldStartedAfresh |= TipShows(SaveFailureTip::kStartedAfreshText);
                if (game.Frames() == kMenuFrame) {
                    if (auto* menu = UIMgr::TryGetInstance<uiMainView>(); menu && menu->Bind()) {
                        session.menuCoins = menu->Bind()->SilverCoinCount->GetText();
                    }
                }
                if (afterFrame) {
                    afterFrame(game.Frames());
                }
            }
            session.frames = game.Frames();
            session.exitCode = game.ExitCode(game.Finish());
            if (GameController* controller =
                    session.booted ? GameController::Instance() : nullptr) {
                session.coins = controller->UserMgr->Coin();
                session.ownsRole2 = controller->RoleMgr->IsOwnRole(2);
                session.rolesOwned = controller->RoleMgr->OwnRoleCount();
                session.boxFree = controller->BoxRewardMgr->ResidueTime() <= 0;
            }
        }
        for (const engine::LogEntry& entry : log.Entries()) {
            if (entry.level == LogLevel::Error) {
                session.errors.push_back(entry.message);
            }
        }
        return session;
    }

    static inline testing_support::TempDir* seeded_ = nullptr;
    testing_support::TempDir dir_{"brickhop-trouble"};
};

struct Stored {
    int coins = -1;
    int best = -1;
    std::string roles;
    std::string box;
};

Stored Read(const std::string& folder) {
    auto store = engine::Store::Open(folder);
    return {store->GetInt(UserMgr::CoinKey), store->GetInt(UserMgr::GradeHighesKey, -1),
            store->GetText(RoleMgr::_roleKeys), store->GetText(BoxRewardMgr::_BoxKey)};
}

TEST_F(StoreTrouble, WhatThePlayerSeesAndKeepsInEachCase) {
    const Stored seeded = Read(seeded_->File("data"));
    ASSERT_EQ(seeded.coins, kCoins);
    ASSERT_EQ(seeded.best, kBest);
    ASSERT_NE(seeded.roles.find("\"Id\":1,"), std::string::npos);

    enum class Trouble { None, DamagedIndex, Locked, ReadOnly, DiskFull };
    struct Case {
        const char* name;
        Trouble trouble;
        const char* menuCoins;
        bool toldNotSaved;
        bool toldStartedAfresh;
        int coins;  // at the end of the session, in the game
        bool ownsRole2;
    };
    const Case cases[] = {
        // The purchase goes through: what the other cases are measured against.
        {"healthy store", Trouble::None, "1234", false, false, kCoins - kPrice, true},
        // Moved aside, kept byte for byte; a new store: no coins, so no purchase.
        {"index pointing at another row", Trouble::DamagedIndex, "0", false, true, 0, false},
        {"locked by another program", Trouble::Locked, "1234", true, false, kCoins, false},
        {"read-only data folder", Trouble::ReadOnly, "1234", true, false, kCoins, false},
        {"disk full after start-up", Trouble::DiskFull, "1234", true, false, kCoins, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = Folder(std::to_string(static_cast<int>(c.trouble)));
        const std::string file = folder + "/store.db";
        std::string damaged;
        std::unique_ptr<OtherProgram> other;
        std::unique_ptr<testing_support::ReadOnlyFolder> readOnly;
        std::unique_ptr<FullDisk> fullDisk;
        switch (c.trouble) {
            case Trouble::DamagedIndex:
                RedirectIndexEntry(file, std::string(UserMgr::GradeHighesKey),
                                   std::string(UserMgr::CoinKey));
                damaged = Bytes(file);
                break;
            case Trouble::Locked:
                other = std::make_unique<OtherProgram>(file);
                other->Exec("BEGIN IMMEDIATE");
                break;
            case Trouble::ReadOnly:
                readOnly = std::make_unique<testing_support::ReadOnlyFolder>(folder);
                ASSERT_TRUE(readOnly->Holds());
                break;
            default:
                break;
        }
        const Session session = Play(folder, [&](int frame) {
            if (c.trouble == Trouble::DiskFull && frame == 150) {
                fullDisk = std::make_unique<FullDisk>();
            }
        });
        fullDisk.reset();
        readOnly.reset();
        other.reset();

        EXPECT_TRUE(session.booted);
        EXPECT_EQ(session.frames, kFrames);
        EXPECT_EQ(session.exitCode, 0);
        EXPECT_EQ(session.menuCoins, c.menuCoins);
        EXPECT_EQ(session.toldNotSaved, c.toldNotSaved);
        EXPECT_EQ(session.toldStartedAfresh, c.toldStartedAfresh);
        EXPECT_EQ(session.coins, c.coins);
        EXPECT_EQ(session.ownsRole2, c.ownsRole2);

        // What the store holds: the game's state, and never less than the player owned.
        const Stored stored = Read(folder);
        EXPECT_EQ(stored.coins, c.coins);
        EXPECT_EQ(stored.roles.find("\"Id\":2,") != std::string::npos, c.ownsRole2);
        if (c.trouble == Trouble::DamagedIndex) {
            bool kept = false;
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                kept |= name.starts_with("store.db.damaged-") && Bytes(entry.path()) == damaged;
            }
            EXPECT_TRUE(kept) << "the damaged store is kept beside the new one";
        } else {
            EXPECT_EQ(stored.best, kBest);
            EXPECT_NE(stored.roles.find("\"Id\":1,"), std::string::npos);
        }
    }
}

TEST_F(StoreTrouble, ABoxOpeningTheStoreDoesNotKeepIsUndone) {
    const Stored seeded = Read(seeded_->File("data"));
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked by another program" : "healthy store");
        const std::string folder = Folder(locked ? "box-locked" : "box");
        std::unique_ptr<OtherProgram> other;
        if (locked) {
            other = std::make_unique<OtherProgram>(folder + "/store.db");
            other->Exec("BEGIN IMMEDIATE");
        }
        const Session session = Play(folder, {}, kOpenBox);
        other.reset();
        EXPECT_EQ(session.exitCode, 0);
        EXPECT_EQ(session.toldNotSaved, locked);
        // Opened: one role more and a countdown; undone: as before, the box still free.
        EXPECT_EQ(session.rolesOwned, locked ? 1 : 2);
        EXPECT_EQ(session.boxFree, locked);
        auto store = engine::Store::Open(folder);
        EXPECT_EQ(store->HasKey(BoxRewardMgr::_BoxTimeKey), !locked);
        EXPECT_EQ(store->GetText(RoleMgr::_roleKeys) == seeded.roles, locked);
        EXPECT_EQ(store->GetText(BoxRewardMgr::_BoxKey) == seeded.box, locked);
    }
}

TEST_F(StoreTrouble, ASecondCopyOnTheFolderSaysSoAndStopsWithStatusOne) {
    const std::string folder = Folder("second");
    const std::string before = Bytes(folder + "/store.db");
    app::DataFolderLock first;
    ASSERT_TRUE(first.Acquire(folder));
    const Session session = Play(folder);
    EXPECT_FALSE(session.booted);
    EXPECT_EQ(session.frames, 0);
    EXPECT_EQ(session.exitCode, 1);
    ASSERT_EQ(session.errors.size(), 1u);
    EXPECT_EQ(session.errors[0], "Another copy of the game is running on the data folder " +
                                     folder + "; only one can use it at a time");
    EXPECT_EQ(Bytes(folder + "/store.db"), before) << "the second copy did not touch the store";
    first.Release();
    EXPECT_EQ(Read(folder).coins, kCoins);
}

// The real binary: while one copy runs, a second one on the same folder stops at once with
// status 1 and one line; the lock goes with the first copy when it is killed.
TEST_F(StoreTrouble, TheLockIsTheRunningGamesAndDiesWithIt) {
    const std::string folder = Folder("binary");
    const std::string binary = (testing_support::BuildDir() / "brickhop").string();
    const auto start = [&](const std::string& errFile) {
        pid_t pid = fork();
        if (pid == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen(errFile.c_str(), "w", stderr);
            execl(binary.c_str(), binary.c_str(), "--headless", "--data-dir", folder.c_str(),
                  "--frames", "100000", static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    };
    const pid_t first = start(dir_.File("first.err"));
    ASSERT_GT(first, 0);
    // Until the first copy holds the lock.
    bool held = false;
    for (int i = 0; i < 200 && !held; ++i) {
        app::DataFolderLock probe;
        LogCapture quiet;
        held = !probe.Acquire(folder);
        if (!held) {
            probe.Release();
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    EXPECT_TRUE(held) << "the first copy never took the lock";

    const pid_t second = start(dir_.File("second.err"));
    int status = 0;
    waitpid(second, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    std::string said = Bytes(dir_.File("second.err"));
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < said.size();) {
        const std::size_t end = said.find('\n', at);
        const std::string line = said.substr(at, end - at);
        if (line.find("Another copy") != std::string::npos ||
            line.find("rror") != std::string::npos) {
            lines.push_back(line);
        }
        at = end == std::string::npos ? said.size() : end + 1;
    }
    ASSERT_EQ(lines.size(), 1u) << said;
    EXPECT_NE(lines[0].find("Another copy of the game is running on the data folder " + folder),
              std::string::npos)
        << lines[0];

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    app::DataFolderLock after;
    EXPECT_TRUE(after.Acquire(folder)) << "a killed game leaves no lock behind";
    EXPECT_TRUE(after.Held());
}

}  // namespace
}  // namespace store_trouble
