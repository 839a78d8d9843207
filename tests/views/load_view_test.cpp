// The start screen: it is up once start-up has settled, and its button opens the main menu.
#include <gtest/gtest.h>

#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "views_fixture.h"

namespace {

// Follows one press of the start button from settled start-up to the main menu, keeping what must
// hold right after the tap apart from what holds only frames later.
class LoadViewTest : public views_testing::ViewsFixture {};

TEST_F(LoadViewTest, StartHidesTheStartScreenAtOnceAndTheMenuComesWhenLoaded) {
    engine::LogCapture log;
    ASSERT_NE(Boot(), nullptr);
    uiLoadView* load = WaitForView<uiLoadView>();
    ASSERT_NE(load, nullptr);
    ASSERT_TRUE(load->IsActive());
    ASSERT_NE(load->Bind(), nullptr);

    Tap(load->Bind()->StartBtn);
    EXPECT_FALSE(load->IsActive()) << "the start screen hides with the press";
    EXPECT_TRUE(load->GetNode().ActiveSelf()) << "hidden through its group, not deactivated";
    EXPECT_EQ(UIMgr::TryGetInstance<uiMainView>(), nullptr) << "the menu arrives frames later";

    uiMainView* menu = WaitForView<uiMainView>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsActive());
    EXPECT_FALSE(load->IsActive());
    // The log capture was opened before Boot, so start-up errors count too. The message is built
    // only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(ViewErrors(log).empty()) << ViewErrors(log).front();
}

}  // namespace
