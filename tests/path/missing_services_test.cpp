// A landing when what it needs is missing: with no controller or no path manager the brick logs
// it and skips the landing, and with no progress manager a coin is left where it lies rather
// than taken uncredited. A manager the run does without (roles, settings) stays unheard of.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "game/num_text_ani.h"
#include "path_tables.h"
#include "path_world.h"

namespace path_test {
namespace {

std::vector<std::string> Errors(const engine::LogCapture& log) {
    std::vector<std::string> errors;
    for (const engine::LogEntry& entry : log.Entries()) {
        if (entry.level == engine::LogLevel::Error) {
            errors.push_back(entry.message);
        }
    }
    return errors;
}

class MissingServices : public PathWorld {};

struct LandingCase {
    const char* name;
    std::function<void(GameController*&)> takeAway;
    const char* message;
};
void PrintTo(const LandingCase& c, std::ostream* os) {
    *os << c.name;
}

class LandingWithoutThePath : public MissingServices,
                              public ::testing::WithParamInterface<LandingCase> {};

TEST_P(LandingWithoutThePath, IsLoggedAndSkippedAndTheCharacterStillStands) {
    SetUpGame();
    StartRun();
    CellBase* first = Brick(1);
    ASSERT_NE(first, nullptr);
    engine::Ref<engine::Component> brick(first);
    GetParam().takeAway(game);
    engine::LogCapture log;

    RunSeconds(3.0f);
    const std::vector<std::string> errors = Errors(log);
    ASSERT_FALSE(errors.empty()) << "the landing was not reported";
    for (const std::string& error : errors) {
        EXPECT_EQ(error, GetParam().message);
    }
    ASSERT_TRUE(brick);
    EXPECT_FALSE(first->IsDropping()) << "a skipped landing starts no drop timer";
    EXPECT_FALSE(handle->IsCanStep) << "a skipped landing does not allow the first step";
    EXPECT_GT(player->Position().y, Handle::kFailHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LandingWithoutThePath,
    ::testing::Values(
        LandingCase{"NoController",
                    [](GameController*& controller) {
                        controller->GetNode().Destroy();
                        controller = nullptr;
                    },
                    "CellBase.OnContactBegin: no GameController in the scene; step skipped"},
        LandingCase{"NoPathManager",
                    [](GameController*& controller) { controller->MapsMgr.reset(); },
                    "CellBase.OnContactBegin: the GameController has no MapsMgr; step skipped"}),
    [](const auto& param) { return std::string(param.param.name); });

struct CoinCase {
    const char* name;
    bool withUser;
};
void PrintTo(const CoinCase& c, std::ostream* os) {
    *os << c.name;
}

class CoinWithoutManagers : public MissingServices,
                            public ::testing::WithParamInterface<CoinCase> {};

// The path's world has no role or settings manager: their parts (the pickup sound) are left
// out without a word. Without the progress manager the coin cannot be credited, so it stays.
TEST_P(CoinWithoutManagers, IsCollectedOnlyWhenItCanBeCredited) {
    tables["CoinConfig"] = TableText({"Id\tWeight", "1\t1"});  // coins on 2, 4, 6 ...
    SetUpGame();
    StartRun();
    ASSERT_TRUE(LandOn(1));
    ASSERT_TRUE(HasCoin(2));
    ASSERT_EQ(game->RoleMgr, nullptr);
    ASSERT_EQ(game->SetMgr, nullptr);
    if (!GetParam().withUser) {
        game->UserMgr.reset();
    }
    engine::LogCapture log;

    ASSERT_TRUE(StepToNextBrick()) << "the landing itself goes on";
    std::vector<NumTextAni*> texts;
    player->GetComponentsInChildren(texts);
    if (GetParam().withUser) {
        EXPECT_EQ(Errors(log), std::vector<std::string>{});
        EXPECT_FALSE(HasCoin(2));
        EXPECT_EQ(User().Coin(), 1);
        EXPECT_EQ(texts.size(), 1u);
    } else {
        EXPECT_EQ(Errors(log), std::vector<std::string>{"CellBase.CollectCoin: the "
                                                        "GameController has no UserMgr; step "
                                                        "skipped"});
        EXPECT_TRUE(HasCoin(2)) << "the coin stays on its brick";
        EXPECT_TRUE(texts.empty()) << "no gain is shown";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CoinWithoutManagers,
                         ::testing::Values(CoinCase{"WithProgress", true},
                                           CoinCase{"WithoutProgress", false}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace path_test
