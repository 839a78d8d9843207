/*
 * Checks that a capture records messages with their exact text and level, that nested captures do
 * not take messages from each other, and that Format fills numbered placeholders. A capture
 * records only while it is in scope, so each one is created before anything is logged.
 */
#include "engine/log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Log, CaptureSeesExactMessagesWithLevels) {
    LogCapture capture;
    log::Info("保存数据");
    log::Warning("careful");
    log::Error("Load UI fail ui == null resourceui/prefabs/x.prefab");
    ASSERT_EQ(capture.Entries().size(), 3u);
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "保存数据"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "careful"));
    EXPECT_FALSE(capture.Contains(LogLevel::Info, "careful"));
    EXPECT_EQ(capture.CountOf(LogLevel::Error), 1u);
}

TEST(Log, NestedCapturesEachSeeTheirOwnLifetime) {
    LogCapture outer;
    log::Info("a");
    {
        LogCapture inner;
        log::Info("b");
        EXPECT_EQ(inner.Entries().size(), 1u);
    }
    // The outer capture holds both "a" and "b".
    EXPECT_EQ(outer.Entries().size(), 2u);
}

TEST(Log, FormatFillsIndexedPlaceholders) {
    struct Case {
        std::string expected;
        std::string actual;
    };
    // An index may repeat or come out of order; one without an argument, a non-numeric one and a
    // lone brace stay as written.
    const Case cases[] = {
        {"@@@@@currentResolution: 720x1280 dpi:96.5",
         Format("@@@@@currentResolution: {0}x{1} dpi:{2}", 720, 1280, 96.5f)},
        {"b a b", Format("{1} {0} {1}", "a", "b")},
        {"missing {2} and {x} stay", Format("missing {2} and {x} stay", 1)},
        {"True False 0.4", Format("{0} {1} {2}", true, false, 0.4)},
        {"{", Format("{", 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

}  // namespace
}  // namespace engine
