// Scripted input reaching a running UI the way a finger does, and the scene dump of what is on
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/scene_dump.h"
#include "app/script_runner.h"
#include "engine/component_registry.h"
#include "engine/ui_test_support.h"
#include "ui/views/all_components.h"

namespace {

using namespace engine;

// A view's bind component as templates declare them: references to its controls.
class uiDemoViewBind final : public Cloneable<uiDemoViewBind> {
public:
    // The fault texts and the scene dump expected below spell this name out, so changing it here
    // breaks those tests.
    std::string TypeName() const override { return "uiDemoViewBind"; }
    Ref<Button> OkBtn;
    Ref<Node> Panel;
};

// Builds one canvas with one view and one button, then lets a test play script text against it and
// read back what the hooks, the button and the key state recorded.
class ScriptRunnerTest : public uitest::UiTest {
public:
    ScriptRunnerTest() {
        // The strings given to Member are what a script writes after the dot: "uiDemoView.OkBtn"
        // resolves through the first of them, while "uiDemoView.Missing" matches neither.
        ComponentRegistry::Global()
            .Add<uiDemoViewBind>("uiDemoViewBind")
            .Member("OkBtn", &uiDemoViewBind::OkBtn)
            .Member("Panel", &uiDemoViewBind::Panel);
        canvas = MakeCanvas("Main");
        view = MakeRect("uiDemoView", canvas->GetNode(), {0, 0}, {720, 1280});
        // The view is 720 by 1280 with its centre at (360, 640), so an offset of -300 puts the
        // button's centre at (360, 340), the point that tapxy and the dump expect.
        ok = MakeButton("OkBtn", view->GetNode(), {0, -300}, {200, 100}, &clicks);
        auto* bind = view->GetNode().AddComponent<uiDemoViewBind>();
        bind->OkBtn = ok;
        bind->Panel = &view->GetNode();
    }

    // The lambdas keep a pointer to the fixture, so a runner holding these hooks must not outlive
    // it; Play keeps its runner local.
    app::ScriptHooks Hooks() {
        app::ScriptHooks hooks;
        // A null result is how a view that is not loaded looks to the runner; it becomes the "is
        // not loaded" fault.
        hooks.viewNode = [this](const std::string& name) -> Node* {
            return name == "uiDemoView" ? &view->GetNode() : nullptr;
        };
        // A path target starts with the name of one of these roots, as in "Main/uiDemoView/OkBtn".
        hooks.layerRoots = [this] { return std::vector<Node*>{&canvas->GetNode()}; };
        hooks.quit = [this] { quit = true; };
        hooks.showView = [this](const std::string& name) {
            // Refusing before the name is recorded keeps `shown` to views that were really
            // granted; the refusal itself ends the script with a fault.
            if (name != "uiDemoView") {
                return false;
            }
            shown.push_back(name);
            return true;
        };
        return hooks;
    }

    // Plays `text` for `frames` frames; the runner's fault, empty when none.
    std::string Play(const std::string& text, int frames) {
        auto script = app::ParseInputScript(text);
        EXPECT_TRUE(script.errors.empty());
        app::ScriptRunner runner(std::move(script.events), Hooks(), "demo.txt");
        // Frames count from 1 to match the "at N" of the script. BeforeFrame has to come before
        // RunFrame, so that the input of a line is there for the frame it names.
        for (int frame = 1; frame <= frames; ++frame) {
            runner.BeforeFrame(frame, input.GetInput());
            engine.RunFrame(uitest::kDt);
            // Sampled once per frame and never cleared, so entry N - 1 belongs to frame N only for
            // a test's first Play.
            keyHeld.push_back(input.GetInput().KeyHeld(Key::Num1));
        }
        EXPECT_EQ(runner.Failed(), !runner.Fault().empty());
        return runner.Fault();
    }

    Canvas* canvas = nullptr;
    RectTransform* view = nullptr;
    Button* ok = nullptr;
    // The button counts through a pointer to this field, so a test that plays several scripts has
    // to reset it between them.
    int clicks = 0;
    bool quit = false;
    std::vector<std::string> shown;
    std::vector<bool> keyHeld;
};

TEST_F(ScriptRunnerTest, TapsByBindFieldByPathAndByPoint) {
    // Three routes to the same button: a bind field, a node path and the bare point of its centre.
    // 12 frames leave room after the last tap at frame 8.
    EXPECT_EQ(
        Play("at 2 tap uiDemoView.OkBtn\nat 5 tap Main/uiDemoView/OkBtn\nat 8 tapxy 360 340\n", 12),
        "");
    EXPECT_EQ(clicks, 3);
}

// There but hidden, inactive or covered: one error naming the line and what the finger met
// instead; the tap lands where a finger's would (on the cover, or on nothing), and the script
// goes on.
struct HiddenCase {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture; the button and the cover's
    // counter reach them as arguments.
    void (*prepare)(Button& ok, int* coverClicks);
    // Empty means that the tap is expected to raise no error.
    const char* error;  // after "the control \"OkBtn\" "
    int okClicks, coverClicks;
};

// The fixture already derives from a gtest Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ScriptRunnerHiddenTest : public ScriptRunnerTest,
                               public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(ScriptRunnerHiddenTest, ATapOnAControlAPlayerCouldNotTapIsAnErrorAndStillLands) {
    const HiddenCase& c = GetParam();
    int coverClicks = 0;
    c.prepare(*ok, &coverClicks);
    LogCapture log;
    EXPECT_EQ(Play("at 1 key 1\nat 2 tap uiDemoView.OkBtn\nat 4 quit\n", 5), "");
    const std::string expected =
        std::string("input script demo.txt line 2: the control \"OkBtn\" ") + c.error +
        " at frame 2; the tap lands there as a finger's would";
    EXPECT_EQ(log.CountOf(LogLevel::Error), c.error[0] ? 1u : 0u);
    if (c.error[0]) {
        EXPECT_TRUE(log.Contains(LogLevel::Error, expected)) << log.Entries().front().message;
    }
    EXPECT_EQ(clicks, c.okClicks);
    EXPECT_EQ(coverClicks, c.coverClicks);
    EXPECT_TRUE(quit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptRunnerHiddenTest,
    ::testing::Values(HiddenCase{"shown", [](Button&, int*) {}, "", 1, 0},
                      HiddenCase{"inactive",
                                 [](Button& ok, int*) { ok.GetNode().SetActive(false); },
                                 "is inactive", 0, 0},
                      HiddenCase{"covered",
                                 [](Button& ok, int* coverClicks) {
                                     // A later sibling with the same centre and a larger size (400
                                     // by 300 over 200 by 100), so the finger at (360, 340) meets
                                     // the cover and the click is counted there.
                                     uitest::UiTest::MakeButton("Cover", *ok.GetNode().Parent(),
                                                                {0, -300}, {400, 300}, coverClicks);
                                 },
                                 "is covered by \"Cover\" at its centre (360, 340)", 0, 1},
                      HiddenCase{"closed view",
                                 [](Button& ok, int*) {
                                     // The group sits on the view, not on the button, so the error
                                     // has to find it on a parent and name "uiDemoView". The tap
                                     // then hits nothing, and both counters stay at 0.
                                     auto* group =
                                         ok.GetNode().Parent()->AddComponent<CanvasGroup>();
                                     group->SetAlpha(0);
                                     group->SetBlocksRaycasts(false);
                                 },
                                 "is hidden (the canvas group on \"uiDemoView\")", 0, 0}),
    [](const auto& param) {
        // gtest accepts only letters, digits and underscores in a parameter name, so "closed view"
        // becomes "closed_view".
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A line whose target is not there when its frame comes ends the script: one error naming the
// file and the line, and no later line runs (the tap and the quit after it).
TEST_F(ScriptRunnerTest, ATargetMissingAtItsFrameEndsTheScript) {
    // A node without any component, for the case where the path resolves but leads to something
    // that is not a control.
    Node::Create("Plain", &canvas->GetNode());
    struct Case {
        const char* line;
        const char* fault;
    };
    // One case for each way a target can fail: the view, its field, a node below the field, a
    // path, the kind of node found, and a view to show.
    const Case cases[] = {
        {"at 2 tap uiOtherView.OkBtn", "line 2: view uiOtherView is not loaded at frame 2"},
        {"at 2 tap uiDemoView.Missing", "line 2: uiDemoViewBind has no field Missing at frame 2"},
        {"at 2 tap uiDemoView.OkBtn/Nothing",
         "line 2: no node Nothing below uiDemoView.OkBtn at frame 2"},
        {"at 2 tap Main/Nowhere", "line 2: no node at Main/Nowhere at frame 2"},
        {"at 2 tap Main/Plain", "line 2: \"Plain\" is not a UI control at frame 2"},
        {"at 2 show uiNoSuchView", "line 2: the game cannot show view uiNoSuchView at frame 2"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // All cases share one fixture, so a leftover from one would otherwise count against the
        // next.
        clicks = 0;
        quit = false;
        const std::string fault = Play(
            std::string("at 1 key 2\n") + c.line + "\nat 3 tap uiDemoView.OkBtn\nat 4 quit\n", 6);
        const std::string expected =
            std::string("input script demo.txt ") + c.fault + "; the script stops here";
        EXPECT_EQ(fault, expected);
        // Exactly one error over the whole play: the frames after the fault must not report it
        // again.
        EXPECT_EQ(log.CountOf(LogLevel::Error), 1u) << c.line;
        EXPECT_TRUE(log.Contains(LogLevel::Error, expected)) << c.line;
        EXPECT_EQ(clicks, 0) << c.line;
        EXPECT_FALSE(quit) << c.line;
    }
}

TEST_F(ScriptRunnerTest, ShowAsksTheGameForTheView) {
    // The hook only records the request; the view is on screen from the start, which is why the
    // tap at frame 4 lands.
    EXPECT_EQ(Play("at 2 show uiDemoView\nat 4 tap uiDemoView.OkBtn\n", 6), "");
    EXPECT_EQ(shown, std::vector<std::string>{"uiDemoView"});
    EXPECT_EQ(clicks, 1);
}

// Before the first frame: the names a script uses against the game's own views and binds.
TEST(ScriptNames, AViewOrBindFieldTheGameDoesNotKnowIsRefused) {
    RegisterAllComponents(ComponentRegistry::Global());
    const auto script = app::ParseInputScript(
        "at 1 tap uiLoadView.StartBtn\n"
        "at 2 tap uiShopView.Content/RoleItem2\n"
        "at 3 show uiBoxRewarView\n"
        "at 4 tap uiLoadView.StartButton\n"
        "at 5 tap uiNoSuchView.OkBtn\n"
        "at 6 show uiNoSuchView\n"
        "at 7 tap Main/AnyPath\n");
    ASSERT_TRUE(script.errors.empty());
    const std::vector<app::ScriptError> errors = app::CheckScriptNames(script.events);
    std::vector<std::string> texts;
    for (const app::ScriptError& error : errors) {
        texts.push_back(error.Text());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "line 4: uiLoadViewBind has no field StartButton",
                         "line 5: the game has no view class uiNoSuchView",
                         "line 6: the game has no view class uiNoSuchView to show",
                     }));
}

TEST_F(ScriptRunnerTest, AKeyIsHeldForOneFrame) {
    EXPECT_EQ(Play("at 3 key 1\n", 5), "");
    // The key of frame 3 is entry 2; the false entries on both sides show that it is neither early
    // nor left held.
    EXPECT_EQ(keyHeld, (std::vector<bool>{false, false, true, false, false}));
}

TEST_F(ScriptRunnerTest, SceneDumpShowsNodesComponentsAndTexts) {
    Node* label = Node::Create("Label", &ok->GetNode());
    label->AddComponent<RectTransform>();
    label->AddComponent<Text>()->SetText("开始");
    // Switched off after the label is added, so the dump must still list an inactive node and its
    // child; the label stays [on] because the dump prints a node's own flag.
    ok->GetNode().SetActive(false);
    std::ostringstream out;
    app::DumpScene(Scene::Current(), out);
    const std::string dump = out.str();
    EXPECT_NE(dump.find("Main [on] ("), std::string::npos) << dump;
    // The newlines at both ends pin the whole line: an indent of two spaces per level, the world
    // position, then the components in the order they were added.
    EXPECT_NE(dump.find("\n  uiDemoView [on] (360, 640, 0) RectTransform uiDemoViewBind\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\n    OkBtn [off] (360, 340, 0) RectTransform"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("      Label [on] "), std::string::npos) << dump;
    EXPECT_NE(dump.find("text=\"开始\""), std::string::npos) << dump;
}

}  // namespace
