// The simplified operator screen on a gui: the panel's real buttons and their enabling, the exit
// lock, and offscreen pictures of the panel and of a wizard page (golden/kidstep_panel.png,
// golden/kidstep_wizard_page.png; regenerate with QUILL_UPDATE_GOLDEN=1).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <string>
#include <vector>

#include "PC/graphics/kidstep/kidstep.h"
#include "PC/graphics/kidstep/tests/kidstepfake.h"
#include "PC/graphics/kidstep/tipwizard.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"

namespace {

using kidsteptest::FakeInstrument;
using Lines = std::vector<std::string>;

int exitRequests = 0;
void CountExitRequest() { ++exitRequests; }

class KidstepScreenTest : public tkt::DialogTest {
protected:
    void TearDown() override { SetKidstepServices(DefaultKidstepServices()); }

    // The panel's buttons as "text+" (enabled) or "text-".
    static Lines Buttons(Dialog* panel) {
        Lines out;
        for (PushButton* b : Children<PushButton>(panel))
            out.push_back(std::string(b->Text() ? b->Text() : "") + (b->IsEnabled() ? "+" : "-"));
        return out;
    }

    FakeInstrument fake;
};

TEST_F(KidstepScreenTest, ThePanelShowsItsButtonsAndRefreshEnablesThem) {
    fake.mainPath = "q:\\nowhere";
    SetKidstepServices(fake.Services());
    Run([&] {
        BecomeGuiFiber();
        KidstepScreen screen;
        screen.Show();
        Pump();
        Dialog* panel = screen.Panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_STREQ(panel->GetTitle(), "Ve Zorod OZE");
        EXPECT_TRUE(gui->IsShown(panel));
        EXPECT_TRUE(screen.Shown());
        EXPECT_NE(screen.Screens().MenuBar(), nullptr);
        screen.Refresh();
        EXPECT_EQ(Buttons(panel), (Lines{"Load Wafer+", "Navigate-", "Collect Data-",
                                         "Analyze Data+", "Replace Tip+"}));
        screen.LoadUnload();
        screen.Navigate();
        fake.withdrawn = false;
        fake.engaged = true;
        screen.Refresh();
        EXPECT_EQ(Buttons(panel), (Lines{"Unload Wafer-", "Navigate-", "Abort Data Collection+",
                                         "Analyze Data+", "Replace Tip+"}));
        screen.Analyse();
        Pump();
        EXPECT_FALSE(gui->IsShown(panel));
        EXPECT_EQ(fake.log.back(), "offline");
    });
}

TEST_F(KidstepScreenTest, OnceShownTheExitKeyOnlyBeeps) {
    fake.mainPath = "q:\\nowhere";
    SetKidstepServices(fake.Services());
    Run([&] {
        GuiServiceHooks hooks;
        hooks.requestExit = &CountExitRequest;
        SetGuiServiceHooks(hooks);
        BecomeGuiFiber();
        tkt::BeepCounter beeps;
        exitRequests = 0;
        Post(tkt::Key(0xE103));
        Pump();
        EXPECT_EQ(exitRequests, 1);
        EXPECT_EQ(gui->ExitLockCount(), 0);

        KidstepScreen screen;
        screen.Show();
        screen.Show();
        Pump();
        EXPECT_EQ(gui->ExitLockCount(), 1);
        const int before = beeps.Count();
        Post(tkt::Key(0xE103));
        Pump();
        EXPECT_EQ(exitRequests, 1);
        EXPECT_EQ(beeps.Count(), before + 1);
        SetGuiServiceHooks(GuiServiceHooks{});
    });
}

// ---- Pictures ------------------------------------------------------------------------------------

TEST(KidstepScreenshot, ThePanelMatchesTheGolden) {
    FakeInstrument fake;
    fake.mainPath = "q:\\nowhere";
    fake.wafer = true;
    SetKidstepServices(fake.Services());
    QImage render;
    {
        tkt::ScreenToolkit kit(640, 480);
        ASSERT_TRUE(kit.Ready());
        {
            KidstepScreen screen;
            screen.Show();
            kit.Redisplay();
            render = kit.Image();
            kit.gui->TakeDown(screen.Panel());
        }
    }
    SetKidstepServices(DefaultKidstepServices());
    ASSERT_EQ(render.size(), QSize(640, 480));
    EXPECT_TRUE(
        tkt::MatchesScreenGolden(render, KIDSTEP_GOLDEN_DIR, KIDSTEP_OUTPUT_DIR, "kidstep_panel"));
}

TEST(KidstepScreenshot, AWizardPageMatchesTheGolden) {
    QImage render;
    {
        tkt::ScreenToolkit kit(640, 480);
        ASSERT_TRUE(kit.Ready());
        auto* page = new (ToolkitHeap())
            WizardPage("Replace Tip",
                       "Position the laser in the center of the photodetector.\n"
                       "Use the knobs located on the left side of the AFM head.\n",
                       nullptr, kWizardFinish);
        kit.gui->PutUp(page);
        kit.Redisplay();
        render = kit.Image();
        EXPECT_STREQ(page->NextButton()->Text(), "&Finish");
        EXPECT_TRUE(page->BackButton()->IsEnabled());
        kit.gui->TakeDown(page);
        delete page;
        auto* first = new (ToolkitHeap()) WizardPage(
            "Replace Tip", "Put a new cantilever in the holder.", nullptr, kWizardNoBack);
        EXPECT_FALSE(first->BackButton()->IsEnabled());
        EXPECT_STREQ(first->NextButton()->Text(), "&Next >");
        delete first;
    }
    ASSERT_EQ(render.size(), QSize(640, 480));
    EXPECT_TRUE(tkt::MatchesScreenGolden(render, KIDSTEP_GOLDEN_DIR, KIDSTEP_OUTPUT_DIR,
                                         "kidstep_wizard_page"));
}

}  // namespace
