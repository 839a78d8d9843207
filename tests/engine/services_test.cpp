// Services: the one home of shared state. A service is made once per home on first use, homes
// nest (the newest is current), a reset or the home's end destroys services newest first, and
// a handle kept there reads null once its object is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/services.h"

namespace {

std::vector<std::string>& Ended() {
    static std::vector<std::string> ended;
    return ended;
}

struct First {
    int value = 0;
    ~First() { Ended().push_back("First"); }
};
struct Second {
    ~Second() { Ended().push_back("Second"); }
};

TEST(ServicesTest, AServiceIsMadeOnceAndResetDestroysTheNewestFirst) {
    Ended().clear();
    engine::Services home;
    EXPECT_EQ(&engine::Services::Current(), &home);
    EXPECT_EQ(home.Find<First>(), nullptr);
    home.Get<Second>();
    home.Get<First>().value = 7;
    EXPECT_EQ(home.Get<First>().value, 7);
    EXPECT_EQ(home.Find<First>(), &home.Get<First>());

    home.Reset();
    EXPECT_EQ(Ended(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(home.Find<First>(), nullptr);
    EXPECT_EQ(home.Get<First>().value, 0) << "a service after a reset starts afresh";
}

TEST(ServicesTest, HomesNestAndTheNewestIsCurrentUntilItEnds) {
    Ended().clear();
    engine::Services outer;
    outer.Get<First>().value = 1;
    {
        engine::Services inner;
        EXPECT_EQ(&engine::Services::Current(), &inner);
        EXPECT_EQ(engine::Services::Current().Get<First>().value, 0);
    }
    EXPECT_EQ(Ended(), (std::vector<std::string>{"First"})) << "the inner home's service ended";
    EXPECT_EQ(&engine::Services::Current(), &outer);
    EXPECT_EQ(engine::Services::Current().Get<First>().value, 1);
}

TEST(ServicesTest, WithoutAHomeTheProcessWideOneServes) {
    engine::Services& fallback = engine::Services::Current();
    fallback.Get<First>().value = 3;
    {
        engine::Services home;
        EXPECT_NE(&engine::Services::Current(), &fallback);
    }
    EXPECT_EQ(&engine::Services::Current(), &fallback);
    EXPECT_EQ(fallback.Get<First>().value, 3);
    fallback.Reset();
}

TEST(ServicesTest, AKeptHandleReadsNullOnceItsObjectIsDestroyed) {
    engine::Engine engine;
    engine::Services home;
    engine::Node* node = engine::Node::Create("Kept");
    home.HandleOf<engine::Node>() = node;
    EXPECT_EQ(home.HandleOf<engine::Node>().Get(), node);
    node->Destroy();
    engine.RunFrame(1.0f / 60.0f);
    EXPECT_EQ(home.HandleOf<engine::Node>().Get(), nullptr);
}

}  // namespace
