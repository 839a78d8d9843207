// A writer process killed at random moments: every set that had returned must be in the store
// when it is opened again, and the file must never need the damaged-file handling.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Each test's data folder.
class TempDir : public testing_support::TempDir {
public:
    TempDir() : testing_support::TempDir("brickhop-crash") {}
};

// The stream of sets: number n goes to one of several keys of mixed kinds, with a value made
// from n, so every value that reaches the store tells which set wrote it.
enum class Kind { Int, Text, Bool };
struct Slot {
    const char* key;
    Kind kind;
};
constexpr Slot kSlots[] = {
    {"CoinKey", Kind::Int},  {"RoleKeys", Kind::Text},      {"Music", Kind::Bool},
    {"_BoxTime", Kind::Int}, {"ROleGiftsKeys", Kind::Text}, {"GoldKey", Kind::Int},
};
constexpr int kSlotCount = static_cast<int>(std::size(kSlots));

const Slot& SlotOf(int n) {
    return kSlots[n % kSlotCount];
}

// Texts of varied length, some of several pages, so the journal grows and checkpoints run.
std::string TextOf(int n) {
    return std::to_string(n) + ":" + std::string(static_cast<std::size_t>(n) * 7919 % 20000, 'x');
}

// The value of set n as the store reads it back, as text for comparing.
std::string ValueOf(int n) {
    switch (SlotOf(n).kind) {
        case Kind::Int:
            return std::to_string(n);
        case Kind::Text:
            return TextOf(n);
        case Kind::Bool:
            return n % 4 < 2 ? "true" : "false";
    }
    return {};
}

std::optional<std::string> Read(const Store& store, const Slot& slot) {
    if (!store.HasKey(slot.key)) {
        return std::nullopt;
    }
    switch (slot.kind) {
        case Kind::Int:
            return std::to_string(store.GetInt(slot.key));
        case Kind::Text:
            return store.GetText(slot.key);
        case Kind::Bool:
            return store.GetBool(slot.key, false) ? "true" : "false";
    }
    return std::nullopt;
}

// The child: opens the store and sets values from `first` on, reporting each number through the
// pipe right after its set returned, until it is killed.
[[noreturn]] void RunWriter(const std::string& dir, int first, int reportFd) {
    auto store = Store::Open(dir);
    if (store->IsInMemory()) {
        _exit(2);
    }
    for (int n = first;; ++n) {
        const Slot& slot = SlotOf(n);
        bool ok = false;
        switch (slot.kind) {
            case Kind::Int:
                ok = store->SetInt(slot.key, n);
                break;
            case Kind::Text:
                ok = store->SetText(slot.key, TextOf(n));
                break;
            case Kind::Bool:
                ok = store->SetBool(slot.key, n % 4 < 2);
                break;
        }
        if (!ok || write(reportFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) {
            _exit(3);
        }
    }
}

// Starts a writer, kills it after `delay`, and returns the numbers it reported.
std::vector<int> WriteUntilKilled(const std::string& dir, int first,
                                  std::chrono::microseconds delay) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        RunWriter(dir, first, fds[1]);
    }
    close(fds[1]);
    EXPECT_GT(child, 0);
    std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself, status " << status;

    std::vector<int> reported;
    int n = 0;
    std::size_t have = 0;
    char* bytes = reinterpret_cast<char*>(&n);
    ssize_t got = 0;
    while ((got = read(fds[0], bytes + have, sizeof n - have)) > 0) {
        have += static_cast<std::size_t>(got);
        if (have == sizeof n) {
            reported.push_back(n);
            have = 0;
        }
    }
    close(fds[0]);
    return reported;
}

TEST(StoreCrash, KilledWriterKeepsEveryReturnedSetAndAnIntactFile) {
    constexpr unsigned kSeed = 20240611;
    constexpr int kRounds = 50;
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> delayMicros(0, 20000);

    TempDir dir;
    std::map<std::string, std::string> known;  // key -> value the store must hold
    int next = 1;
    std::size_t totalReported = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << kSeed << ", round " << round);
        const std::vector<int> reported =
            WriteUntilKilled(dir.Str(), next, std::chrono::microseconds(delayMicros(random)));
        for (std::size_t i = 0; i < reported.size(); ++i) {
            ASSERT_EQ(reported[i], next + static_cast<int>(i)) << "reports out of order";
            known[SlotOf(reported[i]).key] = ValueOf(reported[i]);
        }
        totalReported += reported.size();
        // The set after the last report may have returned (or committed) unreported.
        const int unsure = next + static_cast<int>(reported.size());

        LogCapture capture;
        auto store = Store::Open(dir.Str());
        ASSERT_FALSE(store->IsInMemory());
        for (const Slot& slot : kSlots) {
            std::optional<std::string> actual = Read(*store, slot);
            if (SlotOf(unsure).key == std::string(slot.key) && actual == ValueOf(unsure)) {
                known[slot.key] = *actual;
                continue;
            }
            auto expected = known.find(slot.key);
            if (expected == known.end()) {
                EXPECT_FALSE(actual.has_value()) << slot.key << " holds a value never set";
            } else {
                ASSERT_TRUE(actual.has_value()) << slot.key << " lost";
                EXPECT_TRUE(*actual == expected->second)
                    << slot.key << " holds " << actual->substr(0, 24) << "..., not "
                    << expected->second.substr(0, 24) << "...";
            }
        }
        EXPECT_EQ(capture.CountOf(LogLevel::Error), 0u);
        EXPECT_EQ(capture.CountOf(LogLevel::Warning), 0u);
        next = unsure + 1;  // numbers stay unique, so a value always names its set
    }
    for (const auto& entry : fs::directory_iterator(dir.Str())) {
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos);
    }
    // Enough sets were cut short for the rounds to mean something.
    EXPECT_GT(totalReported, static_cast<std::size_t>(kRounds));
}

// The child for batches: each round of the loop pays n and records n under two keys in one
// batch, the way a purchase stores the price paid and the role bought.
[[noreturn]] void RunBatchWriter(const std::string& dir, int first, int reportFd) {
    auto store = Store::Open(dir);
    if (store->IsInMemory()) {
        _exit(2);
    }
    for (int n = first;; ++n) {
        {
            Store::Batch batch(*store);
            store->SetInt("CoinKey", n);
            store->SetText("RoleKeys", TextOf(n));
        }
        if (write(reportFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) {
            _exit(3);
        }
    }
}

TEST(StoreCrash, AKilledBatchLeavesAllOfItsSetsOrNone) {
    constexpr unsigned kSeed = 20261225;
    constexpr int kRounds = 50;
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> delayMicros(0, 20000);
    TempDir dir;
    int lastReported = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << kSeed << ", round " << round);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const int first = lastReported + 1000;
        pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            RunBatchWriter(dir.Str(), first, fds[1]);
        }
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        for (int n = 0; read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) {
            lastReported = n;
        }
        close(fds[0]);

        auto store = Store::Open(dir.Str());
        ASSERT_FALSE(store->IsInMemory());
        ASSERT_EQ(store->HasKey("CoinKey"), store->HasKey("RoleKeys"));
        if (!store->HasKey("CoinKey")) {
            continue;
        }
        const int paid = store->GetInt("CoinKey");
        EXPECT_EQ(store->GetText("RoleKeys"), TextOf(paid)) << "paid " << paid << " alone";
        EXPECT_GE(paid, lastReported) << "a batch that had ended was lost";
        lastReported = std::max(lastReported, paid);
    }
}

}  // namespace
}  // namespace engine
