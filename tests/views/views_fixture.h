// The screen tests: the whole game booted headless from this build's packed content
// (tests/support/game_fixture.h), the controller's first-frame start-up run and every load it
// asked for arrived. Taps go through the real raycast (engine::ui::Tap), as a finger's would.
//
// With `draws` the game runs under the headless driver, so frames are drawn and can be saved
// as screenshots; otherwise it runs with input only, which is quicker.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/ui.h"
#include "support/game_fixture.h"
#include "ui/ui_mgr.h"
#include "ui/ui_view_registry.h"

namespace views_testing {

namespace fs = std::filesystem;

using testing_support::BuildDir;
using testing_support::kFrameTime;

class ViewsFixture : public testing_support::GameFixture {
protected:
    explicit ViewsFixture(bool draws = false) : GameFixture("brickhop-views", draws) {
        engine_.AddSystem(&ui_);
    }
    ~ViewsFixture() override { engine_.RemoveSystem(&ui_); }

    // Loads the main scene as the launcher does (through its bundle) and runs the controller's
    // start-up until every load it asked for has arrived; the start screen is then up.
    GameController* Boot() {
        controller_ = LoadMainScene();
        Frames(1);
        SettleLoads();
        return controller_.Get();
    }

    // The loaded single instance of view T once it is visible (frames until then, at most
    // 300), or null.
    template <class T>
    T* WaitForView() {
        FramesUntil(
            [] {
                T* view = UIMgr::TryGetInstance<T>();
                return view && view->IsActive();
            },
            300);
        return UIMgr::TryGetInstance<T>();
    }

    // A finger's tap on a control, through the raycast; the frame after it has handled it.
    template <class C>
    void Tap(const engine::Ref<C>& control) {
        ASSERT_TRUE(control) << "the control is not set";
        auto* rect = control->GetNode().template GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr);
        ASSERT_TRUE(engine::ui::Tap(*rect));
        Frames(1);
    }

    // Boots, presses start and waits for the main menu (null when it does not come).
    template <class Menu, class Load>
    Menu* BootToMenu() {
        if (!Boot()) {
            return nullptr;
        }
        Load* load = WaitForView<Load>();
        if (!load || !load->Bind()) {
            ADD_FAILURE() << "no start screen";
            return nullptr;
        }
        Tap(load->Bind()->StartBtn);
        return WaitForView<Menu>();
    }

    // The errors the screens themselves logged (naming a view class of the game, a view's
    // template or the UI manager's messages); other modules' missing content is theirs.
    static std::vector<std::string> ViewErrors(const engine::LogCapture& log) {
        std::vector<std::string> words = {"ui/prefabs/", "UI未注册", "单例", "ShowUiView",
                                          "ShowUIView"};
        for (const ViewEntry& entry : UIViewRegistry::Entries()) {
            if (UIViewRegistry::Contains(entry.className)) {
                words.emplace_back(entry.className);
            }
        }
        std::vector<std::string> errors;
        for (const engine::LogEntry& entry : log.Entries()) {
            if (entry.level != engine::LogLevel::Error) {
                continue;
            }
            for (const std::string& word : words) {
                if (entry.message.find(word) != std::string::npos) {
                    errors.push_back(entry.message);
                    break;
                }
            }
        }
        return errors;
    }

    engine::UISystem ui_;
    engine::Ref<GameController> controller_;
};

}  // namespace views_testing
