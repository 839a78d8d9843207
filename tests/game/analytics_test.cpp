// The analytics layer: the application key's form, the start and sign-in calls as the log
// records them, and a refused key keeping the service off.
#include "game/analytics.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"

namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override { Analytics::Reset(); }
    void TearDown() override { Analytics::Reset(); }
};

TEST_F(AnalyticsTest, AppKeyFormIsTwentyFourLowerCaseHexCharacters) {
    struct Case {
        const char* key;
        bool valid;
    };
    const Case cases[] = {
        {"0123456789abcdef01234567", true},
        {"0123456789ABCDEF01234567", false},   // upper case
        {"0123456789abcdef0123456", false},    // 23 characters
        {"0123456789abcdef012345678", false},  // 25 characters
        {"0123456789abcdeg01234567", false},   // not hexadecimal
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Analytics::IsValidAppKey(c.key), c.valid) << c.key;
    }
    EXPECT_TRUE(Analytics::IsValidAppKey(Analytics::DefaultAppKey()));
}

TEST_F(AnalyticsTest, StartAndSignInAreRecordedInTheLog) {
    engine::LogCapture log;
    EXPECT_TRUE(Analytics::Start());
    EXPECT_TRUE(Analytics::SignIn(Analytics::kDefaultUserId));
    const std::string key(Analytics::DefaultAppKey());
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Info, "Analytics: start appKey=" + key + " channel=TapTap"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Analytics: sign in user=your name"));
    EXPECT_EQ(Analytics::Channel(), "TapTap");
    EXPECT_EQ(Analytics::SignedInUser(), "your name");

    // A second start is no second start call.
    log.Clear();
    EXPECT_TRUE(Analytics::Start());
    EXPECT_EQ(log.CountOf(engine::LogLevel::Info), 0u);
}

TEST_F(AnalyticsTest, MalformedKeyKeepsTheServiceOffAndSignInIsRefused) {
    engine::LogCapture log;
    Analytics::SetAppKey("NOT-A-KEY");
    EXPECT_FALSE(Analytics::Start());
    EXPECT_FALSE(Analytics::IsStarted());
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 1u);
    EXPECT_FALSE(Analytics::SignIn("your name"));
    EXPECT_EQ(log.CountOf(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(Analytics::SignedInUser().empty());
}

}  // namespace
