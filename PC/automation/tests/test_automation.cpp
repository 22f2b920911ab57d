#include <gtest/gtest.h>

#include <string>

#include "PC/automation/automation.h"

namespace {

TEST(AutomationServices, ShellHooksDecideTheFrontEndAndTheCloseRequest) {
    EXPECT_FALSE(CGuiManager::GetGuiEnabled());
    int shown = 0;
    CGuiManager::SetFrontEnd({[&] { ++shown; }, {}, {}});
    EXPECT_TRUE(CGuiManager::GetGuiEnabled());
    CGuiManager::ShowWindow();
    CGuiManager::MinimizeWindow();  // no operation installed: nothing happens
    EXPECT_EQ(shown, 1);
    CGuiManager::ClearFrontEnd();
    EXPECT_FALSE(CGuiManager::GetGuiEnabled());

    int code = -1;
    NotifyMFCToStartShutdown(3);  // no handler: only logged
    SetShutdownRequestHandler([&](int c) { code = c; });
    NotifyMFCToStartShutdown(0);
    EXPECT_EQ(code, 0);
    SetShutdownRequestHandler({});
    EXPECT_FALSE(RunScript("script.dll"));
    EXPECT_FALSE(IsRealTime());
}

// The current view takes 0 to 9; anything else is traced and changes nothing.
TEST(AutomationServices, SetViewKeepsOnlyViewsZeroToNine) {
    struct Case {
        int view;
        int current;
        bool traced;
    };
    const Case cases[] = {{2, 2, false}, {0, 0, false}, {9, 9, false},
                          {10, 9, true}, {-1, 9, true}, {1, 1, false}};
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        CGuiManager::SetView(c.view);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(CGuiManager::CurrentView(), c.current) << c.view;
        const std::string trace =
            "ERROR in CGuiManager::SetView() invalid _view: " + std::to_string(c.view) + "\n";
        EXPECT_EQ(err, c.traced ? trace : "") << c.view;
    }
}

}  // namespace
