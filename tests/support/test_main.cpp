// Entry point of every test binary. The log's stderr echo is kept off so that test output shows
// only what failed; tests read messages through engine::LogCapture.
#include <gtest/gtest.h>

#include "engine/log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    engine::log::SetEcho(false);
    return RUN_ALL_TESTS();
}
