// The typed pool: the Init / Reset / Recycle / OnDestroy protocol, first-in-first-out reuse,
// capacity and double frees, pools per exact class, and making objects by class or name.
#include "pools/pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// Checks the typed Pool by recording the hooks it calls on small IPool classes and comparing the
// record with the expected order. A new object is initialised and reset, a freed one is recycled
// and queued under its exact class, and the next New takes the oldest queued object and just
// resets it. The pools, this vector and the id counter are static and shared by the tests, so
// SetUp clears them each time; the ids in the expected strings depend on that.
std::vector<std::string> calls;

// Records every hook it hears as "<hook> <id>".
class Request : public IPool {
public:
    // Ids count up from 1 after the counter is reset, so "Init 2" means the second object made
    // this way. The constructor that is given an id leaves the counter alone.
    Request() : id(++made) {}
    explicit Request(int givenId) : id(givenId) {}

    void Init() override { calls.push_back("Init " + std::to_string(id)); }
    void Reset() override { calls.push_back("Reset " + std::to_string(id)); }
    void Recycle() override { calls.push_back("Recycle " + std::to_string(id)); }
    void OnDestroy() override { calls.push_back("OnDestroy " + std::to_string(id)); }

    static inline int made = 0;
    int id;
};

class LoudRequest : public Request {};

class Other : public IPool {
public:
    void Init() override {}
    void Reset() override {}
    void Recycle() override {}
    void OnDestroy() override {}
};

// Two registrations under one name offer two constructors, one without arguments and one taking an
// int, and CreateInstance picks between them by the arguments passed. Other is not registered,
// which a later test relies on.
const PoolClassRegistrar<Request> requestByDefault("PoolTest.Request");
const PoolClassRegistrar<Request, int> requestById("PoolTest.Request");

class PoolTest : public testing::Test {
protected:
    void SetUp() override {
        Pool::Clear(std::nullopt);
        calls.clear();
        Request::made = 0;
    }
    void TearDown() override { Pool::Clear(std::nullopt); }
};

TEST_F(PoolTest, NewMakesOnceAndThenReusesTheOldestReturnedObject) {
    auto a = Pool::New<Request>();
    auto b = Pool::New<Request>();
    EXPECT_EQ(calls, (std::vector<std::string>{"Init 1", "Reset 1", "Init 2", "Reset 2"}));
    EXPECT_FALSE(a->GetInPool());

    calls.clear();
    Pool::Free(a);
    Pool::Free(b);
    EXPECT_TRUE(a->GetInPool());
    EXPECT_EQ(Pool::GetCount<Request>(), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"Recycle 1", "Recycle 2"}));

    calls.clear();
    const auto first = Pool::New<Request>();
    const auto second = Pool::New<Request>();
    const auto third = Pool::New<Request>();
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, b);
    EXPECT_FALSE(first->GetInPool());
    EXPECT_EQ(calls, (std::vector<std::string>{"Reset 1", "Reset 2", "Init 3", "Reset 3"}));
}

TEST_F(PoolTest, FreeRefusesAFullQueueAndASecondFree) {
    std::vector<std::shared_ptr<Request>> objects;
    // One object more than the capacity of 1024 is made, so the last has id 1025 and meets a full
    // queue. It gets OnDestroy without Recycle and is not marked as pooled.
    for (int i = 0; i < Pool::defaultCapacity + 1; ++i) {
        objects.push_back(std::make_shared<Request>());
    }
    for (int i = 0; i < Pool::defaultCapacity; ++i) {
        Pool::Free(objects[i]);
    }
    calls.clear();
    Pool::Free(objects.back());
    EXPECT_EQ(calls, (std::vector<std::string>{"OnDestroy 1025"}));
    EXPECT_FALSE(objects.back()->GetInPool());
    EXPECT_EQ(Pool::GetCount<Request>(), 1024);

    Pool::Clear(typeid(Request));
    calls.clear();
    const auto twice = std::make_shared<Request>();
    Pool::Free(twice);
    // The id counter was not reset within the test, so this object is number 1026. The second Free
    // finds it already pooled and calls OnDestroy, while the queue keeps its single entry.
    Pool::Free(twice);
    EXPECT_EQ(calls, (std::vector<std::string>{"Recycle 1026", "OnDestroy 1026"}));
    EXPECT_EQ(Pool::GetCount<Request>(), 1) << "a double free queues the object once";

    // Freeing null makes no pool. The one counted here is the Request pool, which Clear by class
    // had emptied but kept.
    Pool::Free(nullptr);
    EXPECT_EQ(Pool::AllPools().size(), 1u);
}

TEST_F(PoolTest, EachExactClassHasItsOwnPool) {
    EXPECT_EQ(Pool::GetCount<Request>(), 0);
    EXPECT_TRUE(Pool::AllPools().empty()) << "asking for a count makes no pool";
    auto loud = std::make_shared<LoudRequest>();
    Pool::Free(loud);
    EXPECT_EQ(Pool::GetCount<LoudRequest>(), 1);
    EXPECT_EQ(Pool::GetCount<Request>(), 0);
    // The queued LoudRequest is not handed out for its base class: a new Request is made, and the
    // queued object is left for the next check.
    EXPECT_NE(Pool::New<Request>(), loud);
    EXPECT_EQ(Pool::New<LoudRequest>(), loud);
}

TEST_F(PoolTest, ClearDropsObjectsSilentlyAndPoolsComeBackWithTheDefaultCapacity) {
    Pool::SetCapacity<Request>(5);
    Pool::Free(std::make_shared<Request>());
    Pool::Free(std::make_shared<Other>());
    calls.clear();

    Pool::Clear(typeid(Request));
    EXPECT_EQ(Pool::GetCount<Request>(), 0);
    EXPECT_EQ(Pool::AllPools().at(typeid(Request)).capacity, 5) << "the pool itself stays";
    EXPECT_EQ(Pool::GetCount<Other>(), 1);

    Pool::Clear(std::nullopt);
    EXPECT_TRUE(Pool::AllPools().empty());
    // Neither form of Clear ran OnDestroy on the objects it dropped, unlike FreeAll, which runs it
    // but leaves the queues filled.
    EXPECT_TRUE(calls.empty());
    Pool::Free(std::make_shared<Request>());
    EXPECT_EQ(Pool::AllPools().at(typeid(Request)).capacity, Pool::defaultCapacity);
}

TEST_F(PoolTest, ALoweredCapacityKeepsQueuedObjectsButRefusesMore) {
    Pool::SetCapacity<Other>(3);
    EXPECT_EQ(Pool::AllPools().at(typeid(Other)).capacity, 3) << "a pool made by SetCapacity";

    for (int i = 0; i < 20; ++i) {
        Pool::Free(std::make_shared<Request>());
    }
    Pool::SetCapacity<Request>(10);
    EXPECT_EQ(Pool::GetCount<Request>(), 20);
    calls.clear();
    Pool::Free(std::make_shared<Request>());
    EXPECT_EQ(calls, (std::vector<std::string>{"OnDestroy 21"}));

    // Eleven takes bring 20 down to 9, one below the capacity of 10, so the next Free is accepted
    // and fills the pool again.
    for (int i = 0; i < 11; ++i) {
        Pool::New<Request>();
    }
    EXPECT_EQ(Pool::GetCount<Request>(), 9);
    auto accepted = std::make_shared<Request>();
    Pool::Free(accepted);
    EXPECT_TRUE(accepted->GetInPool());
    EXPECT_EQ(Pool::GetCount<Request>(), 10);
}

TEST_F(PoolTest, CacheAndFreeAll) {
    // Each object goes through Init, Reset and Recycle before the next is made. The second is
    // really new: taking it from the queue would have reused the first and recorded "Reset 1"
    // again.
    Pool::Cache<Request>(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"Init 1", "Reset 1", "Recycle 1", "Init 2",
                                               "Reset 2", "Recycle 2"}));
    EXPECT_EQ(Pool::GetCount<Request>(), 2);
    Pool::Free(std::make_shared<LoudRequest>());

    calls.clear();
    Pool::FreeAll();
    EXPECT_EQ(calls.size(), 3u);
    for (const std::string& call : calls) {
        EXPECT_EQ(call.rfind("OnDestroy", 0), 0u) << call;
    }
    EXPECT_EQ(Pool::GetCount<Request>(), 2) << "objects stay in their queues";
    EXPECT_EQ(Pool::GetCount<LoudRequest>(), 1);
}

TEST_F(PoolTest, NewByClassCallsBeforeInitFirst) {
    auto before = [](const std::shared_ptr<IPool>& object) {
        // The cast is unchecked, so this callback fits Request objects only. In the unregistered
        // case below no object is made, and it does not run.
        calls.push_back("before " + std::to_string(std::static_pointer_cast<Request>(object)->id));
    };
    const auto made = Pool::New(typeid(Request), before);
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->GetInPool());
    EXPECT_EQ(calls, (std::vector<std::string>{"before 1", "Init 1"})) << "no Reset when made";

    Pool::Free(made);
    calls.clear();
    EXPECT_EQ(Pool::New<IPool>(typeid(Request), before), made);
    EXPECT_EQ(calls, (std::vector<std::string>{"before 1", "Reset 1"}));

    auto never = [](const std::shared_ptr<Other>&) { ADD_FAILURE() << "not an Other"; };
    // Refused once with the queue empty and once with a Request in it. The callback must not run
    // either time, because the object is not of the type asked for.
    EXPECT_FALSE(Pool::New<Other>(typeid(Request), never));
    Pool::Free(made);
    EXPECT_FALSE(Pool::New<Other>(typeid(Request), never));
    EXPECT_EQ(Pool::GetCount<Request>(), 1) << "a queued object of the wrong class stays";

    LogCapture log;
    EXPECT_FALSE(Pool::New<IPool>(typeid(Other), before)) << "Other is not registered";
    EXPECT_EQ(log.CountOf(LogLevel::Error), 1u);
}

TEST_F(PoolTest, CreateInstanceByFullName) {
    const auto plain = std::dynamic_pointer_cast<Request>(Pool::CreateInstance("PoolTest.Request"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->id, 1);
    const auto given = std::dynamic_pointer_cast<Request>(
        Pool::CreateInstance("PoolTest.Request", {std::any(42)}));
    ASSERT_TRUE(given);
    EXPECT_EQ(given->id, 42);
    EXPECT_TRUE(calls.empty()) << "making an instance runs no pool hook";

    LogCapture log;
    // Unknown names return null without a log entry, so they are checked before the two calls that
    // do log. A known class with unfitting arguments is an error: the string "42" is not converted
    // to an int, and no constructor takes two values.
    EXPECT_FALSE(Pool::CreateInstance("pooltest.request")) << "names are matched exactly";
    EXPECT_FALSE(Pool::CreateInstance("PoolTest.Missing"));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(Pool::CreateInstance("PoolTest.Request", {std::any(std::string("42"))}));
    EXPECT_FALSE(Pool::CreateInstance(typeid(Request), {std::any(1), std::any(2)}));
    EXPECT_EQ(log.CountOf(LogLevel::Error), 2u) << "no constructor takes those arguments";
}

}  // namespace
