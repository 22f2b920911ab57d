// The ASCII export command through its dialog: the command waits in "Ascii Export" while the
// test picks the choices and presses "&Ok", then writes the file so chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>

#include "PC/datafiles/ecforceexport.h"
#include "PC/datafiles/exportdialogs.h"
#include "PC/datafiles/filecommands.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/filespanel.h"
#include "PC/datafiles/tests/asciifixture.h"
#include "PC/offline/fileset.h"
#include "PC/params/parm.h"
#include "PC/plists/offline.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/tests/toolkittestkit.h"

namespace {

using namespace asciitest;

constexpr int kTagAscExport = 0x10d2;  // "Import/Export asc ex dest"

// An open data file as the off-line context's current file.
class OpenFile : public FileContext {
public:
    explicit OpenFile(const char* name) : handle_(std::make_unique<filehand>(FileName(name))) {
        handle_->Open();
        FileSet::SetCurrent(this);
    }
    ~OpenFile() override { FileSet::SetCurrent(nullptr); }
    bool IsOpen() const override { return handle_->GetPlists() != nullptr; }
    filehand* Handle() const override { return handle_.get(); }

private:
    std::unique_ptr<filehand> handle_;
};

class AsciiCommandTest : public tkt::DialogTest {
protected:
    void SetUp() override {
        InstallListKinds();
        offline_.InitParms();
        dynamic_cast<parm_string*>(offline_.search(kTagAscExport, true))->SetText("c:\\out.txt");
        offlineParms = &offline_;
    }
    void TearDown() override { offlineParms = nullptr; }

    // Presses the radio button of that text in the dialog's choice lists.
    void Choose(UI_WINDOW* dialog, const std::string& text) {
        for (RadioGroup* group : Children<RadioGroup>(dialog))
            for (RadioButton* b : Children<RadioButton>(group))
                if (b->Text() && text == b->Text()) return Click(b);
        ADD_FAILURE() << "no choice " << text;
    }

    // The check box of that text in the dialog's group of that title.
    CheckBox* Box(UI_WINDOW* dialog, const std::string& group, const std::string& text) {
        for (GroupBox* g : Children<GroupBox>(dialog))
            if (g->Title() && group == g->Title())
                for (CheckBox* b : Children<CheckBox>(g))
                    if (b->Text() && text == b->Text()) return b;
        ADD_FAILURE() << "no box " << text << " in " << group;
        return nullptr;
    }
    // Each group's title and its boxes' texts ("Format: Header, Time").
    std::vector<std::string> Groups(UI_WINDOW* dialog) {
        std::vector<std::string> out;
        for (GroupBox* g : Children<GroupBox>(dialog)) {
            std::string line = std::string(g->Title() ? g->Title() : "") + ":";
            for (CheckBox* b : Children<CheckBox>(g))
                line += std::string(line.back() == ':' ? " " : ", ") + (b->Text() ? b->Text() : "");
            out.push_back(line);
        }
        return out;
    }
    void PressOk(UI_WINDOW* dialog) {
        for (PushButton* b : Children<PushButton>(dialog))
            if (b->Text() && std::string(b->Text()) == "&Ok") Click(b);
    }
    // Runs the job's Setup in a task of its own; the dialog it shows is handed to `operate`.
    template <class Dialog, class Job>
    void RunSetup(Job& job, const std::function<void(Dialog*)>& operate) {
        bool finished = false;
        tkt::Task task{[&] {
            job.Setup();
            finished = true;
        }};
        task.Start();
        auto* dialog = AwaitFront<Dialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_STREQ(dialog->GetTitle(), "Ascii Export");
        operate(dialog);
        ASSERT_TRUE(PumpUntil([&] { return finished; })) << "the export still waits";
    }

    ScopedInstrumentRoot root{"asciicommands"};
    DebugLines debug;
    Boxes boxes;
    OfflineParms offline_;
};

TEST_F(AsciiCommandTest, TheDialogsChoicesShapeTheWrittenFile) {
    SaveDataFile("c:\\in.001", OneImageLists(16, 4), {128});
    Run([&] {
        BecomeGuiFiber();
        OpenFile file("c:\\in.001");
        ASSERT_TRUE(file.IsOpen()) << DebugLines::Take();
        FileMgr::ShowWindow(FileName("c:\\in.001"));
        ASSERT_NE(FileMgr::Panel(), nullptr);
        bool finished = false;
        tkt::Task task{[&] {
            UserAsciiExport();
            finished = true;
        }};
        task.Start();
        auto* dialog = AwaitFront<AsciiExportDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_STREQ(dialog->GetTitle(), "Ascii Export");
        EXPECT_EQ(dialog->ChoiceCount(), 3);  // format, header, the one image's units
        EXPECT_STREQ(dialog->Field(0), "16");
        EXPECT_STREQ(dialog->Field(1), "c:\\");
        EXPECT_STREQ(dialog->Field(2), "out.txt");
        Choose(dialog, "Spreadsheet");
        Choose(dialog, "No");
        ASSERT_TRUE(PumpUntil([&] { return dialog->Choice(0) == 1 && dialog->Choice(1) == 1; }));
        std::strcpy(dialog->Field(0), "8");
        for (PushButton* b : Children<PushButton>(dialog))
            if (b->Text() && std::string(b->Text()) == "&Ok") Click(b);
        ASSERT_TRUE(PumpUntil([&] { return finished; })) << "the command still waits";
        const std::vector<std::string> listed = FileMgr::Panel()->Names();
        EXPECT_NE(std::find(listed.begin(), listed.end(), "out.txt"), listed.end())
            << "the Files window is told of the new file";
        FileMgr::CloseWindow();
    });
    const std::string written = Read(root / "out.txt");
    ASSERT_FALSE(written.empty()) << boxes.All();
    EXPECT_NE(written[0], '?') << "no header was asked for";
    // Spreadsheet lines of eight values: seven separators each.
    const std::string firstLine = written.substr(0, written.find("\r\n"));
    EXPECT_EQ(std::count(firstLine.begin(), firstLine.end(), ','), 7) << firstLine;
    EXPECT_EQ(dynamic_cast<parm_string*>(offline_.search(kTagAscExport, false))->GetText(),
              std::string("c:\\out.txt"));
}

TEST_F(AsciiCommandTest, TheForceDialogOffersEachCurvesUnitsAndWritesTheCellsChosen) {
    const std::string zScale = "\\@2:Z scale: V [Sens. Zscan] (0.006714 V/LSB) 8 V\r\n";
    const std::string curve =
        "\\Bytes/pixel: 2\r\n\\Samps/line: 4\r\n\\Number of lines: 1\r\n"
        "\\Data length: 8\r\n\\@2:Image data: S [Data type] \"Deflection\"\r\n";
    SaveDataFile("c:\\fc.001",
                 std::string(kFileList) + kScanList + kScannerList +
                     "\\*Dadi force image list\r\n\\Spring constant: 0.5\r\n" + curve + zScale +
                     "\\*Dadi image list\r\n" + curve + "\\@2:Z scale: V 8 V\r\n",
                 {8, 8});
    Run([&] {
        BecomeGuiFiber();
        OpenFile file("c:\\fc.001");
        ASSERT_TRUE(file.IsOpen()) << DebugLines::Take();
        ForceAsciiExport job(*file.Handle(), FileName("c:\\out.txt"));
        RunSetup<SpreadsheetExportDialog>(job, [&](SpreadsheetExportDialog* dialog) {
            EXPECT_EQ(Groups(dialog), (std::vector<std::string>{"Format: Spreadsheet, Header, Time",
                                                                "Deflection units: V, nm, nN",
                                                                "Deflection units:"}));
            EXPECT_STREQ(dialog->Field(0), "c:\\");
            EXPECT_STREQ(dialog->Field(1), "out.txt");
            Click(Box(dialog, "Format", "Time"));
            Click(Children<CheckBox>(Children<GroupBox>(dialog)[1])[1]);  // the curve in nm
            ASSERT_TRUE(PumpUntil([&] { return Box(dialog, "Format", "Time")->IsSelected(); }));
            PressOk(dialog);
        });
    });
    const std::string written = Read(root / "out.txt");
    ASSERT_FALSE(written.empty()) << boxes.All();
    // The headings: time, Z and the first curve in nm; the other curve has no units to give.
    auto cell = [](std::string text) { return text.append(20 - text.size(), ' '); };
    EXPECT_EQ(written.substr(0, written.find("\r\nExtend Data\r\n")),
              cell("Time (S)") + cell("Calculated Z (nm)") + cell("Deflection (nm)"))
        << written;
    EXPECT_STREQ(dynamic_cast<parm_string*>(offline_.search(kTagAscExport, false))->GetText(),
                 "c:\\out.txt");
}

TEST_F(AsciiCommandTest, TheEcDialogAsksColumnsAndChecksTheDestination) {
    SaveDataFile("c:\\ec.001", OneImageLists(4, 2) + ImageList(3, 1, "\\Data length: 6\r\n"),
                 {16, 6});
    Run([&] {
        BecomeGuiFiber();
        OpenFile file("c:\\ec.001");
        ASSERT_TRUE(file.IsOpen()) << DebugLines::Take();
        EcAsciiExport job(*file.Handle(), FileName("c:\\out.txt"));
        RunSetup<EcExportDialog>(job, [&](EcExportDialog* dialog) {
            EXPECT_EQ(Groups(dialog),
                      std::vector<std::string>{"Format: Header, EC Data, Image Data"});
            EXPECT_FALSE(Box(dialog, "Format", "Header")->IsSelected());
            EXPECT_TRUE(Box(dialog, "Format", "EC Data")->IsSelected());
            EXPECT_FALSE(Box(dialog, "Format", "Image Data")->IsSelected());
            EXPECT_STREQ(dialog->Field(0), "4") << "the image's samples per line";
            Click(Box(dialog, "Format", "Image Data"));
            std::strcpy(dialog->Field(0), "0");
            std::strcpy(dialog->Field(2), "");
            PressOk(dialog);
            ASSERT_TRUE(PumpUntil([&] { return !boxes.texts.empty(); }));
            EXPECT_EQ(boxes.All(), "Invalid destination name\n");
            EXPECT_EQ(Front<EcExportDialog>(), dialog) << "the dialog stays for a correction";
            std::strcpy(dialog->Field(2), "out.txt");
            PressOk(dialog);
        });
    });
    // The headings and 3 potential rows; an empty line, "Image Data" and, columns 0 giving one
    // value per line, the 8 image samples.
    const std::string written = Read(root / "out.txt");
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 14) << written;
    EXPECT_EQ(written.substr(0, 2), "X ") << written;
    EXPECT_NE(written.find("\r\n\r\nImage Data          \r\n   -1048, \r\n   -1047, \r\n"),
              std::string::npos)
        << written;
}

}  // namespace
