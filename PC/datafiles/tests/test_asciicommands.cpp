// The ASCII export command through its dialog: the command waits in "Ascii Export" while the
// test picks the choices and presses "&Ok", then writes the file so chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "PC/datafiles/exportdialogs.h"
#include "PC/datafiles/filecommands.h"
#include "PC/datafiles/filehand.h"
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

}  // namespace
