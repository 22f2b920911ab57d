// Capture file naming over a private capture directory: series numbers, fixed names, the
// date-and-time fallback, "Captured file name", the status texts and the "Capture Filename"
// dialog (with an offscreen screenshot kept as golden/capture_filename.png; regenerate with
// QUILL_UPDATE_GOLDEN=1).
#include "PC/graphics/dialogs/capturename.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PC/graphics/bars/bars.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/datacontext.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "System/tests/instrumentroot.h"

namespace fs = std::filesystem;

namespace {

class RealtimeContext : public DataContext {
public:
    RealtimeContext() : DataContext(RTCON) {}
};

class CaptureNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_.emplace("capture_test");
        fs::create_directories(root_->Path() / "capture");
        SetCaptureDir(DirName("c:\\capture"));
        system_ = std::make_unique<system_plist>();
        system_->InitParms();
        Psystem = system_.get();
        captureName.Clear();
    }
    void TearDown() override {
        Psystem = nullptr;
        system_.reset();
        root_.reset();
        captureName.Clear();
    }
    void Touch(const std::string& name) { std::ofstream(root_->Path() / "capture" / name) << "x"; }
    std::string Next(const char* base) {
        NextCaptureFileName(FileBase(base));
        return Current();
    }
    static std::string Current() {
        return captureName.IsDateTime() ? "<date/time>" : captureName.Name().Name();
    }
    static std::string Stored() { return Psystem->last_captured_file_name()->GetText(); }

    std::optional<ScopedInstrumentRoot> root_;
    std::unique_ptr<system_plist> system_;
};

}  // namespace

TEST_F(CaptureNameTest, NextNamesForSeriesFixedNamesAndEmptyBases) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        const char* base;
        const char* next;
    };
    std::vector<std::string> thirteen;
    for (int i = 0; i <= 12; ++i)
        thirteen.push_back("scan.0" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    const std::vector<Case> cases = {
        {"no extension starts at 000", {}, "image", "image.000"},
        {"series past the highest", thirteen, "scan", "scan.013"},
        {"series from .000", thirteen, "scan.000", "scan.013"},
        {"a higher number stays", thirteen, "scan.500", "scan.500"},
        {"image.005 stays below it", {"image.004"}, "image.005", "image.005"},
        {"other stems do not count", {"scans.200", "other.300"}, "scan", "scan.000"},
        {"fixed name", {}, "scan.abc", "scan.abc"},
        {"fixed name taken", {"scan.abc"}, "scan.abc", "<date/time>"},
        {"no number free", {"scan.999"}, "scan.999", "<date/time>"},
        {"number 1000 is a fixed name", {}, "scan.1000", "scan.1000"},
        {"empty base", {}, "", "<date/time>"},
    };
    for (const Case& c : cases) {
        fs::remove_all(root_->Path() / "capture");
        fs::create_directories(root_->Path() / "capture");
        for (const std::string& f : c.files) Touch(f);
        EXPECT_EQ(Next(c.base), c.next) << c.what;
        EXPECT_EQ(Stored(), std::string(c.next) == "<date/time>" ? "" : c.next) << c.what;
    }
}

TEST_F(CaptureNameTest, AdvanceStepsPastTheFileJustWritten) {
    for (int i = 0; i <= 12; ++i)
        Touch("scan.0" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    EXPECT_EQ(Next("scan"), "scan.013");
    AdvanceCaptureFileName();  // nothing captured yet
    EXPECT_EQ(Current(), "scan.013");
    Touch("scan.013");
    AdvanceCaptureFileName();
    EXPECT_EQ(Current(), "scan.014");
    EXPECT_EQ(Stored(), "scan.014");
    // The next one taken too: date and time.
    Touch("scan.014");
    Touch("scan.015");
    AdvanceCaptureFileName();
    EXPECT_EQ(Current(), "<date/time>");
    EXPECT_EQ(Stored(), "");
    // A fixed name that was written cannot step.
    EXPECT_EQ(Next("run.abc"), "run.abc");
    Touch("run.abc");
    AdvanceCaptureFileName();
    EXPECT_EQ(Current(), "<date/time>");
}

TEST_F(CaptureNameTest, InitTakesTheStoredBaseAndTheDateTimeFallbackNamesFromTheClock) {
    Touch("tip.003");
    Psystem->last_captured_file_name()->SetText("tip.002");
    InitCaptureFileName();
    EXPECT_EQ(Current(), "tip.004");
    EXPECT_STREQ(CaptureFileBase(DosTime()).Name(), "tip.004");
    NextCaptureFileName(FileBase());
    const DosTime at = DosTime::FromFields(2026, 3, 7, 14, 5, 0);
    EXPECT_STREQ(CaptureFileBase(at).Stem(), "03071405");
}

TEST(CaptureStatus, Texts) {
    EXPECT_EQ(CaptureStateText("Done"), "Capture: Done");
    EXPECT_EQ(CaptureFileText(FileBase("scan.013")), "File: scan.013");
    EXPECT_EQ(CaptureFileText(FileBase()), "File: Date/Time");
    EXPECT_EQ(CaptureFileText(FileBase("abcdefghijklmnop.001")),
              "File: abcdefghijklmnop.001");  // 20
    EXPECT_EQ(CaptureFileText(FileBase("abcdefghijklmnopq.001")),
              "File: abcdefgh...mnopq.001");  // 21
}

TEST(CaptureStatus, ShownOnlyInTheRealTimeContext) {
    StatusBar::ShowText(3, nullptr);
    StatusBar::ShowText(4, nullptr);
    ShowCaptureFile(FileBase("scan.001"), "Done");
    EXPECT_EQ(StatusBar::Shown(4), "");
    RealtimeContext realtime;
    DataContext* previous = GetDataContext();
    SetDataContext(&realtime);
    ShowCaptureFile(FileBase("scan.001"), "Plane");
    EXPECT_EQ(StatusBar::Shown(3), "Capture: Plane");
    EXPECT_EQ(StatusBar::Shown(4), "File: scan.001");
    ShowCaptureFile(FileBase(), nullptr);
    EXPECT_EQ(StatusBar::Shown(3), "Capture: Plane");
    EXPECT_EQ(StatusBar::Shown(4), "File: Date/Time");
    SetDataContext(previous);
}

TEST_F(CaptureNameTest, TheDialogButtons) {
    CaptureDialogState& s = CaptureDialog();
    std::vector<std::string> said;
    SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
        said.push_back(r.text);
        return true;
    });
    // Filename: the typed base becomes the series.
    s = CaptureDialogState{};
    std::snprintf(s.nameText, sizeof s.nameText, "wafer");
    std::snprintf(s.note, sizeof s.note, "lot 7");
    EXPECT_TRUE(CaptureDialogOk());
    EXPECT_EQ(Current(), "wafer.000");
    EXPECT_STREQ(CaptureNote(), "lot 7");
    // Date/Time stamp and No Note.
    s.workDateTime = 1;
    s.noNote = 1;
    EXPECT_TRUE(CaptureDialogOk());
    EXPECT_EQ(Current(), "<date/time>");
    EXPECT_EQ(s.dateTime, 1);
    EXPECT_STREQ(CaptureNote(), "");
    EXPECT_STREQ(s.note, "");
    // A name that cannot be one: "FileName not valid" (the dialog comes back).
    s.workDateTime = 0;
    std::snprintf(s.nameText, sizeof s.nameText, "%s", "");
    EXPECT_FALSE(CaptureDialogOk());
    EXPECT_EQ(said, (std::vector<std::string>{"FileName not valid"}));
    // Capture: no real-time screen yet, so no capture starts (the name is still taken).
    s.workDateTime = 0;
    std::snprintf(s.nameText, sizeof s.nameText, "run");
    EXPECT_FALSE(CaptureDialogCapture());
    EXPECT_EQ(Current(), "run.000");
    SetMessageBoxAnswerHook({});
}

TEST_F(CaptureNameTest, DialogScreenshot) {
    const std::string name = "capture_filename";
    CaptureDialog() = CaptureDialogState{};
    NextCaptureFileName(FileBase("scan.013"));
    std::snprintf(CaptureDialog().note, sizeof CaptureDialog().note, "Grating 10 um pitch");
    tkt::ScreenToolkit kit(640, 480);
    ASSERT_TRUE(kit.Ready());
    Dialog* d = CaptureFileNameDialog();
    EXPECT_STREQ(d->GetTitle(), "Capture Filename");
    EXPECT_STREQ(CaptureDialog().nameText, "scan.013");
    kit.Redisplay();
    const QImage render = kit.Image();
    kit.gui->TakeDown(d);
    ASSERT_EQ(render.size(), QSize(640, 480));
    EXPECT_TRUE(tkt::MatchesScreenGolden(render, DIALOGS_GOLDEN_DIR, DIALOGS_OUTPUT_DIR, name));
}
