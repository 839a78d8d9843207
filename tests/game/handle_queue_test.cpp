// Step control's queue rules: what each input does to the step queue, for presses that all
// happen during one move (so nothing leaves the queue meanwhile), and inputs after a fall.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/handle.h"

namespace {

// Inputs by letter: o / t the one- and two-cell buttons, 1 / 2 the keys.
std::vector<int> QueueAfter(const std::string& inputs) {
    Handle handle;
    for (char input : inputs) {
        switch (input) {
            case 'o':
                handle.OneStep();
                break;
            case 't':
                handle.TwoStep();
                break;
            case '1':
                handle.KeyOneStep();
                break;
            case '2':
                handle.KeyTwoStep();
                break;
            default:
                ADD_FAILURE() << "unknown input " << input;
        }
    }
    return handle.StepList();
}

struct QueueCase {
    const char* inputs;
    std::vector<int> queue;
};

void PrintTo(const QueueCase& c, std::ostream* os) {
    *os << '"' << c.inputs << '"';
}

std::string CaseName(const ::testing::TestParamInfo<QueueCase>& info) {
    const std::string inputs = info.param.inputs;
    return inputs.empty() ? "nothing" : "in_" + inputs;
}

class HandleQueueRules : public ::testing::TestWithParam<QueueCase> {
protected:
    engine::Engine engine_;
};

TEST_P(HandleQueueRules, InputsShapeTheQueue) {
    EXPECT_EQ(QueueAfter(GetParam().inputs), GetParam().queue) << GetParam().inputs;
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, HandleQueueRules,
    ::testing::Values(QueueCase{"ooo", {1, 1}}, QueueCase{"tt", {2}}, QueueCase{"ot", {2}},
                      QueueCase{"to", {2, 1}}, QueueCase{"tot", {2, 1, 2}},
                      // A one-cell press on a queue of two corrects the second entry.
                      QueueCase{"toto", {2, 1, 2, 1}}, QueueCase{"ooto", {1, 1, 2, 1}},
                      QueueCase{"", {}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(Keys, HandleQueueRules,
                         ::testing::Values(QueueCase{"1", {1}}, QueueCase{"11", {1}},
                                           QueueCase{"21", {1}}, QueueCase{"12", {1, 2}},
                                           QueueCase{"112", {1, 2}}, QueueCase{"122", {1, 2}},
                                           QueueCase{"1222", {1, 2}}, QueueCase{"22", {2, 2}},
                                           QueueCase{"222", {2, 2}}, QueueCase{"o1", {1}},
                                           QueueCase{"t1", {1}}, QueueCase{"oo2", {1, 2}},
                                           QueueCase{"o22", {1, 2}}),
                         CaseName);

TEST(HandleQueue, EveryInputIsIgnoredAfterAFall) {
    engine::Engine engine;
    Handle handle;
    handle.OneStep();
    handle.IsFail = true;
    handle.OneStep();
    handle.TwoStep();
    handle.KeyOneStep();
    handle.KeyTwoStep();
    EXPECT_EQ(handle.StepList(), std::vector<int>{1});
}

}  // namespace
