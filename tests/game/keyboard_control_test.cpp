// The table-reload key: holding R drops the cached tables at once and then at most once every
// two seconds, so the next load reads the table text again.
#include "game/keyboard_control.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/table_database.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "game/brick_time_config.h"
#include "resources/resources_database.h"

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr const char* kUnloadMessage =
    "KeyboardControl: every cached table unloaded; tables are read again";

class KeyboardControlTest : public ::testing::Test {
protected:
    KeyboardControlTest() {
        engine_.AddSystem(&input_);
        TableDatabase::UnLoadAll();
        TableDatabase::SetTextSource([this](const std::string& path) -> std::optional<std::string> {
            if (path != "tables/BrickTimeConfig.tab") {
                return std::string();
            }
            ++reads_;
            return std::string("Id\tSorce\tTime\r\n1\t10\t1.5\r\n");
        });
        engine::Node::Create("Keys")->AddComponent<KeyboardControl>();
    }
    ~KeyboardControlTest() override {
        TableDatabase::UnLoadAll();
        TableDatabase::SetTextSource([](const std::string& path) -> std::optional<std::string> {
            return ResourcesDatabase::GetResourceText(path);
        });
    }

    void LoadTable() { ASSERT_TRUE(TableDatabase::Load<BrickTimeConfig>("BrickTimeConfig")); }

    engine::Engine engine_;
    engine::InputSystem input_;
    int reads_ = 0;
};

TEST_F(KeyboardControlTest, HoldingRUnloadsTablesAtMostEveryTwoSeconds) {
    LoadTable();
    LoadTable();
    EXPECT_EQ(reads_, 1) << "a loaded table is cached";

    engine::LogCapture log;
    input_.GetInput().InjectKey(engine::Key::R, true);
    engine_.RunFrame(kFrameTime);
    EXPECT_EQ(log.CountOf(engine::LogLevel::Info), 1u);
    LoadTable();
    EXPECT_EQ(reads_, 2) << "the cache was dropped";

    // Held for three seconds in all: one more unload, two seconds after the first.
    engine_.RunFrames(118, kFrameTime);
    EXPECT_EQ(log.CountOf(engine::LogLevel::Info), 1u);
    engine_.RunFrames(3, kFrameTime);
    EXPECT_EQ(log.CountOf(engine::LogLevel::Info), 2u);
    engine_.RunFrames(60, kFrameTime);
    EXPECT_EQ(log.CountOf(engine::LogLevel::Info), 2u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, kUnloadMessage));

    // Released, other keys do nothing.
    input_.GetInput().InjectKey(engine::Key::R, false);
    input_.GetInput().InjectKey(engine::Key::T, true);
    engine_.RunFrames(180, kFrameTime);
    EXPECT_EQ(log.CountOf(engine::LogLevel::Info), 2u);
}

}  // namespace
