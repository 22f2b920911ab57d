// The main screen on an offscreen gui, as the program shows it after start-up: the screen window
// with the main menu bar over the tool bar and the image window's frame buffer with the title
// screen; the main pull-down open; the About box. Goldens in golden/ (main_screen.png,
// main_pulldown.png, about_box.png; the frame buffer is title_plain.png); regenerate with
// QUILL_UPDATE_GOLDEN=1 and look at them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "PC/automation/automation.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/tests/goldenpicture.h"
#include "PC/graphics/help/helpsystem.h"
#include "PC/graphics/menus/mainmenu.h"
#include "PC/graphics/menus/topcontext.h"
#include "PC/params/equipplist.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/menus/menubar.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "System/panelstate.h"
#include "System/sysutil.h"
#include "System/tests/instrumentroot.h"

namespace {

// The top level entered once on a 640 x 480 screen, with the default system and equipment lists,
// help available and the title screen drawn into a frame buffer in memory.
class MainScreenShot : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "mainscreen.pan");
        std::filesystem::create_directories(root / "help");
        system.InitParms();
        Psystem = &system;
        equip.InitParms();
        Pequip = &equip;
        ASSERT_TRUE(helpSystem.Enable(DirName("c:\\help"), DirName("c:\\help")));
        device.Open();
        grDevice = &device;
        SetVersionText("1.0");
        ResetTopContextForTest();
        ASSERT_TRUE(kit.Ready());
        top = std::make_unique<TopContext>();
        top->Start();
        kit.Redisplay();
    }
    void TearDown() override {
        kit.gui->TakeDownScreen();
        GetScreenSet(kMainScreenSet).DeleteWindows();
        top.reset();
        SetDataContext(nullptr);
        delete gem;
        gem = nullptr;
        ResetTopContextForTest();
        helpSystem.Disable();
        grDevice = nullptr;
        Pequip = nullptr;
        Psystem = nullptr;
    }

    PullDownItem* MainPullDownOfTheBar() const {
        UI_WINDOW* bar = GetScreenSet(kMainScreenSet).MenuBar();
        for (UI_OBJECT* o = bar ? bar->First() : nullptr; o; o = static_cast<UI_OBJECT*>(o->Next()))
            if (auto* pullDown = dynamic_cast<MainPullDown*>(o)) return pullDown;
        return nullptr;
    }

    ScopedInstrumentRoot root{"mainscreen"};
    system_plist system;
    equip_plist equip;
    MemoryDisplay display;
    GrScreenDevice device{display};
    tkt::ScreenToolkit kit{640, 480};
    std::unique_ptr<TopContext> top;
};

TEST_F(MainScreenShot, TheMenuBarOverTheToolBarAndTheTitleScreenInTheImageWindow) {
    EXPECT_EQ(kit.gui->Current().menuBar, GetScreenSet(kMainScreenSet).MenuBar());
    EXPECT_EQ(kit.gui->Current().mainWindow, GetScreenSet(kMainScreenSet).Window());
    EXPECT_EQ(kit.gui->ImageWindowMode(), 1);
    EXPECT_TRUE(
        tkt::MatchesScreenGolden(kit.Image(), MENUS_GOLDEN_DIR, MENUS_OUTPUT_DIR, "main_screen"));
    EXPECT_TRUE(MatchesGolden(display, MENUS_GOLDEN_DIR, "title_plain"));
}

TEST_F(MainScreenShot, TheMainPullDownOpen) {
    PullDownItem* pullDown = MainPullDownOfTheBar();
    ASSERT_NE(pullDown, nullptr);
    pullDown->OpenMenu();
    kit.Redisplay();
    const QImage render = kit.Image();
    EXPECT_TRUE(
        tkt::MatchesScreenGolden(render, MENUS_GOLDEN_DIR, MENUS_OUTPUT_DIR, "main_pulldown"));
}

TEST_F(MainScreenShot, TheAboutBox) {
    Dialog* box = PutUpAboutBox("3/5/2026 9:07:03");
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->GetTitle(), "About Corvane");
    kit.Redisplay();
    const QImage render = kit.Image();
    kit.gui->TakeDown(box);
    EXPECT_TRUE(tkt::MatchesScreenGolden(render, MENUS_GOLDEN_DIR, MENUS_OUTPUT_DIR, "about_box"));
}

}  // namespace
