#include <gtest/gtest.h>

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

}  // namespace
