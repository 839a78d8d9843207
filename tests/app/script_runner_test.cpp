// Scripted input reaching a running UI the way a finger does, and the scene dump of what is on
// screen.
#include <gtest/gtest.h>

#include <sstream>

#include "app/scene_dump.h"
#include "app/script_runner.h"
#include "engine/component_registry.h"
#include "engine/ui_test_support.h"

namespace {

using namespace engine;

// A view's bind component as templates declare them: references to its controls.
class uiDemoViewBind final : public Cloneable<uiDemoViewBind> {
public:
    std::string TypeName() const override { return "uiDemoViewBind"; }
    Ref<Button> OkBtn;
    Ref<Node> Panel;
};

class ScriptRunnerTest : public uitest::UiTest {
public:
    ScriptRunnerTest() {
        ComponentRegistry::Global()
            .Add<uiDemoViewBind>("uiDemoViewBind")
            .Member("OkBtn", &uiDemoViewBind::OkBtn)
            .Member("Panel", &uiDemoViewBind::Panel);
        canvas = MakeCanvas("Main");
        view = MakeRect("uiDemoView", canvas->GetNode(), {0, 0}, {720, 1280});
        ok = MakeButton("OkBtn", view->GetNode(), {0, -300}, {200, 100}, &clicks);
        auto* bind = view->GetNode().AddComponent<uiDemoViewBind>();
        bind->OkBtn = ok;
        bind->Panel = &view->GetNode();
    }

    app::ScriptHooks Hooks() {
        app::ScriptHooks hooks;
        hooks.viewNode = [this](const std::string& name) -> Node* {
            return name == "uiDemoView" ? &view->GetNode() : nullptr;
        };
        hooks.layerRoots = [this] { return std::vector<Node*>{&canvas->GetNode()}; };
        hooks.quit = [this] { quit = true; };
        hooks.showView = [this](const std::string& name) {
            if (name != "uiDemoView") {
                return false;
            }
            shown.push_back(name);
            return true;
        };
        return hooks;
    }

    void Play(const std::string& text, int frames) {
        auto script = app::ParseInputScript(text);
        ASSERT_TRUE(script.errors.empty());
        app::ScriptRunner runner(std::move(script.events), Hooks());
        for (int frame = 1; frame <= frames; ++frame) {
            runner.BeforeFrame(frame, input.GetInput());
            engine.RunFrame(uitest::kDt);
            keyHeld.push_back(input.GetInput().KeyHeld(Key::Num1));
        }
    }

    Canvas* canvas = nullptr;
    RectTransform* view = nullptr;
    Button* ok = nullptr;
    int clicks = 0;
    bool quit = false;
    std::vector<std::string> shown;
    std::vector<bool> keyHeld;
};

TEST_F(ScriptRunnerTest, TapsByBindFieldByPathAndByPoint) {
    Play("at 2 tap uiDemoView.OkBtn\nat 5 tap Main/uiDemoView/OkBtn\nat 8 tapxy 360 340\n", 12);
    EXPECT_EQ(clicks, 3);
}

TEST_F(ScriptRunnerTest, AHiddenControlIsNotTapped) {
    ok->GetNode().SetActive(false);
    Play("at 2 tap uiDemoView.OkBtn\n", 5);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScriptRunnerTest, BadTargetsAreLoggedAndTheRunGoesOn) {
    LogCapture log;
    Play(
        "at 2 tap uiOtherView.OkBtn\nat 3 tap uiDemoView.Missing\nat 4 tap Main/Nowhere\n"
        "at 5 tap uiDemoView.OkBtn\nat 9 quit\n",
        10);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(quit);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "input script line 1: view uiOtherView is not loaded"));
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "input script line 2: uiDemoViewBind has no field Missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "input script line 3: no node at Main/Nowhere"));
}

TEST_F(ScriptRunnerTest, ShowAsksTheGameForTheViewAndAnUnknownClassIsLogged) {
    LogCapture log;
    Play("at 2 show uiDemoView\nat 3 show uiNoSuchView\nat 4 tap uiDemoView.OkBtn\n", 6);
    EXPECT_EQ(shown, std::vector<std::string>{"uiDemoView"});
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "input script line 2: no view class uiNoSuchView to show"));
    EXPECT_EQ(clicks, 1) << "the run goes on";
}

TEST_F(ScriptRunnerTest, AKeyIsHeldForOneFrame) {
    Play("at 3 key 1\n", 5);
    EXPECT_EQ(keyHeld, (std::vector<bool>{false, false, true, false, false}));
}

TEST_F(ScriptRunnerTest, SceneDumpShowsNodesComponentsAndTexts) {
    Node* label = Node::Create("Label", &ok->GetNode());
    label->AddComponent<RectTransform>();
    label->AddComponent<Text>()->SetText("开始");
    ok->GetNode().SetActive(false);
    std::ostringstream out;
    app::DumpScene(Scene::Current(), out);
    const std::string dump = out.str();
    EXPECT_NE(dump.find("Main [on] ("), std::string::npos) << dump;
    EXPECT_NE(dump.find("\n  uiDemoView [on] (360, 640, 0) RectTransform uiDemoViewBind\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\n    OkBtn [off] (360, 340, 0) RectTransform"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("      Label [on] "), std::string::npos) << dump;
    EXPECT_NE(dump.find("text=\"开始\""), std::string::npos) << dump;
}

}  // namespace
