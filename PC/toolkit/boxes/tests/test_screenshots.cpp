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
#include "PC/toolkit/tests/screentestkit.h"

using namespace tkt;

namespace {

bool UpdateGolden() {
    const char* v = std::getenv("QUILL_UPDATE_GOLDEN");
    return v && std::string(v) == "1";
}

QString GoldenPath(const std::string& name) {
    return QDir(QString::fromUtf8(BOXES_GOLDEN_DIR)).filePath(QString::fromStdString(name + ".png"));
}

QString OutputPath(const std::string& name) {
    QDir dir(QString::fromUtf8(BOXES_OUTPUT_DIR));
    dir.mkpath(QStringLiteral("screenshots"));
    return dir.filePath(QStringLiteral("screenshots/") + QString::fromStdString(name));
}

// Red where the two differ, the render darkened elsewhere.
QImage DiffMap(const QImage& render, const QImage& golden) {
    QImage map = render.convertToFormat(QImage::Format_RGB32);
    const QImage g = golden.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < map.height(); ++y) {
        auto* p = reinterpret_cast<std::uint32_t*>(map.scanLine(y));
        const auto* q = reinterpret_cast<const std::uint32_t*>(g.constScanLine(y));
        for (int x = 0; x < map.width(); ++x)
            p[x] = ((p[x] ^ q[x]) & 0xFFFFFF) ? 0xFFFF0000u : 0xFF000000u | ((p[x] >> 2) & 0x3F3F3F);
    }
    return map;
}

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

    if (UpdateGolden()) {
        ASSERT_TRUE(render.save(GoldenPath(name), "PNG")) << GoldenPath(name).toStdString();
        std::printf("golden written: %s\n", GoldenPath(name).toStdString().c_str());
        return;
    }
    const QImage golden(GoldenPath(name));
    ASSERT_FALSE(golden.isNull()) << "no golden image at " << GoldenPath(name).toStdString()
                                  << " (run with QUILL_UPDATE_GOLDEN=1 to make it)";
    const ImageDiff diff = Compare(render, golden);
    const QString actual = OutputPath(name + ".actual.png");
    QFile::remove(actual);
    QFile::remove(OutputPath(name + ".diff.png"));
    if (diff.pixels != 0) render.save(actual, "PNG");
    ASSERT_EQ(golden.size(), render.size()) << "the render is in " << actual.toStdString();
    if (diff.pixels != 0) {
        DiffMap(render, golden).save(OutputPath(name + ".diff.png"), "PNG");
        FAIL() << diff.pixels << " pixels differ from the golden, within (" << diff.left << ", " << diff.top << ")-("
               << diff.right << ", " << diff.bottom << "); the render is in " << actual.toStdString();
    }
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
        auto* box = new QuestionBox("Save", "Save the changes to scan.001?", 0, "&Yes", "&No", "&Cancel", nullptr);
        box->FocusFirst();
        return box;
    });
}

TEST(BoxesScreenshot, ScrollingQuestionBox) {
    ExpectMatchesGolden("scrolling_question_box", 800, 760, [] {
        std::string text = "Site 1: 12.5 ~m step, R^ 0.998";
        for (int i = 2; i <= 34; ++i) text += "\nSite " + std::to_string(i) + ": 12.5 ~m step, R^ 0.998";
        auto* box = new QuestionBox("Results", text.c_str(), 0, "&Ok", nullptr, nullptr, nullptr);
        box->FocusFirst();
        return box;
    });
}

TEST(BoxesScreenshot, TwoMessageBox) {
    ExpectMatchesGolden("two_message_box", 640, 480, [] {
        auto* box = new TwoMessageBox("Recipe", "Wafer 3 failed registration.", "Site 4\nSite 7", 1, "&Retry",
                                      "&Skip", "&Abort", nullptr);
        box->FocusFirst();
        return box;
    });
}

TEST(BoxesScreenshot, StringBox) {
    static char buffer[32] = "scan.001";
    ExpectMatchesGolden("string_box", 640, 480, [] {
        auto* box = new StringBox("Capture", "File name:", 30, buffer, 31, 0, "&Ok", "&Cancel", nullptr, nullptr);
        box->FocusFirst();
        return box;
    });
}

TEST(BoxesScreenshot, PasswordBox) {
    static char typed[11] = "secret";
    ExpectMatchesGolden("password_box", 640, 480, [] {
        auto* box = new StringBox("Service", "Password:", 10, typed, 10, 0, "&Ok", "&Cancel", nullptr, nullptr);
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
