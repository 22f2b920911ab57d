// Every kind of box drawn by the whole toolkit on the real display (an offscreen screen window),
// read back from the backing store and compared pixel by pixel with the golden images kept
// beside this test (golden/<name>.png).
//
// Regenerating the goldens: run with QUILL_UPDATE_GOLDEN=1 in the environment, e.g.
//     QUILL_UPDATE_GOLDEN=1 ctest -R BoxesScreenshot
// and look at the new images before they are kept. On a mismatch the render and a map of the
// differing pixels go to screenshots/ beside the test program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "PC/toolkit/boxes/messageboxes.h"
#include "PC/toolkit/boxes/messagetext.h"
#include "PC/toolkit/boxes/waitbox.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"

using namespace tkt;

namespace {

// Puts the window up on a screen of the size, redraws everything and compares with the golden.
void ExpectMatchesGolden(const std::string& name, int width, int height,
                         const std::function<UI_WINDOW*()>& make) {
    ScreenToolkit kit(width, height);
    ASSERT_TRUE(kit.Ready());
    UI_WINDOW* window = make();
    kit.gui->PutUp(window);
    kit.Redisplay();
    const QImage render = kit.Image();
    ASSERT_EQ(render.size(), QSize(width, height));
    // The box lies wholly on the screen.
    const Region& r = window->screenRegion;
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LT(r.right, width);
    EXPECT_LT(r.bottom, height);

    EXPECT_TRUE(MatchesScreenGolden(render, BOXES_GOLDEN_DIR, BOXES_OUTPUT_DIR, name));
}

}  // namespace

TEST(BoxesScreenshot, SayBox) {
    ExpectMatchesGolden("say_box", 640, 480, [] {
        auto* box = new MessageWindow("Error", false, 0);
        box->SetText("Scanner file not found: c:\\scan\\j2.scn");
        return box;
    });
}

TEST(BoxesScreenshot, MessageWindow) {
    ExpectMatchesGolden("message_window", 640, 480, [] {
        auto* window = new MessageWindow("Wafer Loader", true, 0);
        window->SetText("Moving wafer 3 to the prealigner\nPlease wait...");
        return window;
    });
}

TEST(BoxesScreenshot, QuestionBox) {
    ExpectMatchesGolden("question_box", 640, 480, [] {
        auto* box = new QuestionBox("Save", "Save the changes to scan.001?", 0, "&Yes", "&No",
                                    "&Cancel", nullptr);
        box->FocusFirst();
        return box;
    });
}

TEST(BoxesScreenshot, ScrollingQuestionBox) {
    ExpectMatchesGolden("scrolling_question_box", 800, 760, [] {
        std::string text = "Site 1: 12.5 ~m step, R^ 0.998";
        for (int i = 2; i <= 34; ++i)
            text += "\nSite " + std::to_string(i) + ": 12.5 ~m step, R^ 0.998";
        auto* box = new QuestionBox("Results", text.c_str(), 0, "&Ok", nullptr, nullptr, nullptr);
        box->FocusFirst();
        return box;
    });
}

TEST(BoxesScreenshot, TwoMessageBox) {
    ExpectMatchesGolden("two_message_box", 640, 480, [] {
        auto* box = new TwoMessageBox("Recipe", "Wafer 3 failed registration.", "Site 4\nSite 7", 1,
                                      "&Retry", "&Skip", "&Abort", nullptr);
        box->FocusFirst();
        return box;
    });
}

TEST(BoxesScreenshot, StringBox) {
    static char buffer[32] = "scan.001";
    ExpectMatchesGolden("string_box", 640, 480, [] {
        auto* box = new StringBox("Capture", "File name:", 30, buffer, 31, 0, "&Ok", "&Cancel",
                                  nullptr, nullptr);
        box->FocusFirst();
        return box;
    });
}

TEST(BoxesScreenshot, PasswordBox) {
    static char typed[11] = "secret";
    ExpectMatchesGolden("password_box", 640, 480, [] {
        auto* box = new StringBox("Service", "Password:", 10, typed, 10, 0, "&Ok", "&Cancel",
                                  nullptr, nullptr);
        box->SetHidden();
        box->FocusFirst();
        return box;
    });
}

TEST(BoxesScreenshot, WaitBox) {
    ExpectMatchesGolden("wait_box", 640, 480, [] {
        auto* box = new WaitBox("Copy", "Copying files", 30, 3, "&Cancel");
        box->SetField("3 of 12: image.003", 1);
        return box;
    });
}
