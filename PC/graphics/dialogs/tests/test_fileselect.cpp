// The file selection dialog over a scratch instrument root: the dialog is run modally from a
// fiber, the operator's typing is put into the name field and OK pressed, and the message boxes
// are answered by a script. A table of flags and typed texts gives the outcome of each OK.
#include "PC/graphics/dialogs/fileselect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "PC/datafiles/filelists.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/tests/toolkittestkit.h"

namespace {

namespace fs = std::filesystem;

// The boxes asked, as "title|text"; the yes/no answers come from the queue (No when empty).
class Script {
public:
    Script() {
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            asked.push_back(r.title + "|" + r.text);
            if (answers.empty()) return false;
            const bool a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~Script() { SetMessageBoxAnswerHook({}); }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    std::deque<bool> answers;
    std::vector<std::string> asked;
};

class FileSelectTest : public tkt::DialogTest {
protected:
    void SetUp() override {
        root_ = fs::path(::testing::TempDir()) / ("fileselect-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "data" / "sub");
        fs::create_directories(root_ / "capture");
        fs::create_directories(root_ / "images" / "2026" / "march" / "week2" / "tipa");
        for (const char* name :
             {"data/scan.ins", "data/probe.old", "data/notes.txt", "data/sub/inner.ins"})
            std::ofstream(root_ / name) << "x";
        oldRoot_ = InstrumentRoot();
        ResetDriveTableForTest();
        SetInstrumentRoot(root_.string());
        SetDriveRoot('q', "");
        SetCaptureDir(DirName("c:\\capture"));
        ASSERT_TRUE(ChangeDir("c:\\data"));
    }
    void TearDown() override {
        SetInstrumentRoot(oldRoot_);
        ResetDriveTableForTest();
        fs::remove_all(root_);
    }

    // Runs FileSelectInto in a fiber over the path; the body drives the dialog.
    void WithDialog(const char* path, const char* type, FPBFlags flags,
                    const std::function<void(FileSelectDialog*)>& body) {
        Run([&] {
            BecomeGuiFiber();
            finished = false;
            chosen = FileName(path);
            tkt::Task task{[&] {
                result = FileSelectInto("Select File", chosen, FileBase(type), flags);
                finished = true;
            }};
            task.Start();
            ASSERT_TRUE(PumpUntil([&] { return Front<FileSelectDialog>() != nullptr; }));
            FileSelectDialog* d = Front<FileSelectDialog>();
            body(d);
            if (!finished) {
                guiObject->TakeDownLater(d);
                PumpUntil([&] { return finished; });
            }
            EXPECT_TRUE(finished);
        });
    }

    // Types the text and presses OK; answers whether the dialog was accepted.
    bool TypeAndOk(FileSelectDialog* d, const char* text) {
        d->SetNameText(text);
        d->OnOk(1);
        return d->ResultCode() != 0;
    }

    static PushButton* ButtonNamed(UI_WINDOW* window, const char* text) {
        for (UI_OBJECT* o = window->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
            if (auto* b = dynamic_cast<PushButton*>(o);
                b && b->Text() && std::strcmp(b->Text(), text) == 0)
                return b;
        return nullptr;
    }
    static UI_OBJECT* Entry(UI_WINDOW* list, const char* text) {
        for (UI_OBJECT* o = list->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
            const auto* shown = static_cast<const char*>(o->Information(I_GET_TEXT, nullptr, 0));
            if (shown && std::strcmp(shown, text) == 0) return o;
        }
        ADD_FAILURE() << "no entry " << text;
        return list;
    }

    fs::path root_;
    std::string oldRoot_;
    bool finished = false;
    bool result = false;
    FileName chosen;
};

// ---- OK over flags and typed texts ----------------------------------------------------------------

TEST_F(FileSelectTest, OkOverFlagsAndTypedTexts) {
    struct Case {
        FPBFlags flags;
        const char* typed;
        const char* chosen;     // accepted: the path handed back; null: refused or navigated
        const char* box;        // the box asked ("" none)
        const char* dirAfter;   // the directory list afterwards (null: unchanged)
        const char* nameAfter;  // the name text afterwards (null: not checked)
    };
    const Case cases[] = {
        {fpbForceExt, "*.dat", nullptr, "Error|Extension cannot be changed", nullptr, "*.dat"},
        {fpbForceExt, "probe", "c:\\data\\probe.ins", "", nullptr, nullptr},
        {fpbForceExt, "probe.old", "c:\\data\\probe.ins", "", nullptr, nullptr},
        {fpbSuggestExt, "probe", "c:\\data\\probe.ins", "", nullptr, nullptr},
        {fpbSuggestExt, "probe.old", "c:\\data\\probe.old", "", nullptr, nullptr},
        {fpbNone, "probe", "c:\\data\\probe", "", nullptr, nullptr},
        {fpbNone, "!:\\run.ins", nullptr, "Error|Capture drive is not allowed", nullptr, "*.ins"},
        {fpbCaptureDrive, "!:\\run.ins", "!:\\run.ins", "", nullptr, nullptr},
        {fpbNone, "q:\\run.ins", nullptr, "Error|Drive 'q' does not exist", nullptr, nullptr},
        {fpbNone, "c:\\nowhere\\run.ins", nullptr, "Error|Directory c:\\nowhere does not exist",
         nullptr, nullptr},
        {fpbMustExist, "gone.ins", nullptr, "Error|File c:\\data\\gone.ins does not exist", nullptr,
         nullptr},
        {fpbMustNotExist, "scan.ins", nullptr, "Error|File c:\\data\\scan.ins already exists",
         nullptr, nullptr},
        {fpbOverwriteWarn, "scan.ins", nullptr,
         "Overwrite Confirm|File c:\\data\\scan.ins already exists.  Do you want to overwrite it?",
         nullptr, nullptr},
        {fpbNone, "scan.ins", "c:\\data\\scan.ins", "", nullptr, nullptr},
        {fpbNone, "sub", nullptr, "", "c:\\data\\sub", "*.ins"},
        {fpbNone, "*.txt", nullptr, "", "c:\\data", "*.txt"},
        {fpbNone, "a|b.ins", nullptr, "Error|Invalid file specification", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " flags " + std::to_string(c.flags));
        Script script;
        WithDialog("c:\\data\\", "*.ins", c.flags, [&](FileSelectDialog* d) {
            const bool accepted = TypeAndOk(d, c.typed);
            EXPECT_EQ(accepted, c.chosen != nullptr);
            if (c.chosen) {
                EXPECT_STREQ(d->Path().FullPath(), c.chosen);
            }
            if (c.dirAfter) {
                EXPECT_STREQ(d->DirList()->Directory().Str(), c.dirAfter);
            }
            if (c.nameAfter) {
                EXPECT_STREQ(d->NameText(), c.nameAfter);
            }
            EXPECT_EQ(script.asked,
                      c.box[0] ? std::vector<std::string>{c.box} : std::vector<std::string>{});
            if (accepted) {
                EXPECT_TRUE(PumpUntil([&] { return finished; }));
            }
        });
        EXPECT_EQ(result, c.chosen != nullptr);
        if (c.chosen) {
            EXPECT_STREQ(chosen.FullPath(), c.chosen);
        }
    }
}

TEST_F(FileSelectTest, YesToTheOverwriteQuestionAccepts) {
    Script script;
    script.answers = {true};
    WithDialog("c:\\data\\", "*.ins", fpbOverwriteWarn, [&](FileSelectDialog* d) {
        EXPECT_TRUE(TypeAndOk(d, "scan.ins"));
        PumpUntil([&] { return finished; });
    });
    EXPECT_TRUE(result);
    EXPECT_STREQ(chosen.FullPath(), "c:\\data\\scan.ins");
}

TEST_F(FileSelectTest, TypedNamesStayInsideTheMappedDrives) {
    // ".." stops at the drive's root; host paths and refused characters give no name.
    for (const char* typed : {"..\\..\\..\\..\\etc\\passwd", "/etc/passwd", "c:\\..\\..\\x.ins",
                              "~/x.ins", "\\\\host\\share\\x.ins", "x\x01.ins"}) {
        SCOPED_TRACE(typed);
        Script script;
        WithDialog("c:\\data\\", "*.ins", fpbNone, [&](FileSelectDialog* d) {
            if (TypeAndOk(d, typed)) {
                const std::string host = d->Path().HostPath();
                EXPECT_EQ(host.rfind(root_.string(), 0), 0u) << host;
                PumpUntil([&] { return finished; });
            }
        });
        if (result) {
            EXPECT_EQ(chosen.HostPath().rfind(root_.string(), 0), 0u);
        }
    }
}

// ---- Opening, Cancel and the lists ---------------------------------------------------------------

TEST_F(FileSelectTest, CancelKeepsTheCallersPath) {
    WithDialog("c:\\data\\probe.old", "*.ins", fpbNone, [&](FileSelectDialog* d) {
        EXPECT_STREQ(d->NameText(), "probe.old");
        d->SetNameText("other.ins");
        Click(ButtonNamed(d, "&Cancel"));
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
    });
    EXPECT_FALSE(result);
    EXPECT_STREQ(chosen.FullPath(), "c:\\data\\probe.old");
}

TEST_F(FileSelectTest, ThePickedEntryFillsTheNameAndADoubleClickAccepts) {
    WithDialog("c:\\data\\", "", fpbNoExtensions, [&](FileSelectDialog* d) {
        EXPECT_EQ(d->FileList()->Entries(),
                  (std::vector<std::string>{"notes.txt", "probe.old", "scan.ins"}));
        Click(Entry(d->FileList(), "probe"));
        EXPECT_TRUE(PumpUntil([&] { return std::strcmp(d->NameText(), "probe") == 0; }))
            << d->NameText();
        d->FileList()->Event(UI_EVENT(L_DOUBLE_CLICK, 0));
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
    });
    EXPECT_TRUE(result);
    EXPECT_STREQ(chosen.FullPath(), "c:\\data\\probe");
}

TEST_F(FileSelectTest, OkButtonAcceptsTheTypedName) {
    WithDialog("c:\\data\\", "*.ins", fpbSuggestExt, [&](FileSelectDialog* d) {
        EXPECT_EQ(ButtonNamed(d, "&Ok")->userData, 1);
        EXPECT_EQ(ButtonNamed(d, "Create &Dir"), nullptr);
        d->SetNameText("new");
        Click(ButtonNamed(d, "&Ok"));
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
    });
    EXPECT_TRUE(result);
    EXPECT_STREQ(chosen.FullPath(), "c:\\data\\new.ins");
}

TEST_F(FileSelectTest, OpensWithTheListsOfThePathsDirectory) {
    WithDialog("c:\\data\\", "*.ins", fpbNone, [&](FileSelectDialog* d) {
        EXPECT_EQ(d->FileList()->Entries(), std::vector<std::string>{"scan.ins"});
        EXPECT_EQ(d->DirList()->Entries(), (std::vector<std::string>{"..", "sub"}));
        EXPECT_STREQ(d->FileTypeLabelText(), "File Type: *.ins");
        EXPECT_STREQ(d->DirectoryLabelText(), "c:\\data");
        EXPECT_STREQ(d->NameText(), "*.ins");
    });
    // A directory that does not exist opens in the current directory; the capture drive
    // without its flag in the current directory of drive c.
    WithDialog("c:\\nowhere\\x.ins", "*.ins", fpbNone, [&](FileSelectDialog* d) {
        EXPECT_STREQ(d->DirList()->Directory().Str(), "c:\\data");
    });
    ASSERT_TRUE(ChangeDir("c:\\images"));
    ASSERT_TRUE(ChangeDir("c:\\data"));
    WithDialog("!:\\x.ins", "*.ins", fpbNone,
               [&](FileSelectDialog* d) { EXPECT_EQ(d->DirList()->Directory().Drive(), 'c'); });
}

TEST_F(FileSelectTest, ATypedPatternChangesTheFilterAndKeepsTheDialogOpen) {
    Script script;
    WithDialog("c:\\data\\", "*.ins", fpbNone, [&](FileSelectDialog* d) {
        EXPECT_FALSE(TypeAndOk(d, "*.txt"));
        EXPECT_STREQ(d->FileTypeLabelText(), "File Type: *.txt");
        EXPECT_EQ(d->FileList()->Entries(), std::vector<std::string>{"notes.txt"});
        // A path with a pattern goes there with the new filter.
        EXPECT_FALSE(TypeAndOk(d, "sub\\*.ins"));
        EXPECT_STREQ(d->DirList()->Directory().Str(), "c:\\data\\sub");
        EXPECT_EQ(d->FileList()->Entries(), std::vector<std::string>{"inner.ins"});
        EXPECT_STREQ(d->NameText(), "*.ins");
    });
    EXPECT_TRUE(script.asked.empty());
}

TEST_F(FileSelectTest, WithoutEntryFieldTheListsCurrentFileIsTheChoice) {
    WithDialog("c:\\data\\", "*.ins", fpbNoEntryField, [&](FileSelectDialog* d) {
        EXPECT_EQ(ButtonNamed(d, "&Ok") != nullptr, true);
        EXPECT_STREQ(d->NameText(), "scan.ins");
        FileName current;
        d->Result(current);
        EXPECT_STREQ(current.FullPath(), "c:\\data\\scan.ins");
        d->SetPath(FileName(DirName("c:\\data\\sub")), true);
        EXPECT_STREQ(d->DirList()->Directory().Str(), "c:\\data\\sub");
        EXPECT_STREQ(d->NameText(), "inner.ins");
        d->OnOk(1);
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
    });
    EXPECT_TRUE(result);
    EXPECT_STREQ(chosen.FullPath(), "c:\\data\\sub\\inner.ins");
}

TEST_F(FileSelectTest, DeepDirectoriesShowShortened) {
    WithDialog("c:\\images\\2026\\march\\week2\\tipa\\", "*.ins", fpbNone,
               [&](FileSelectDialog* d) {
                   EXPECT_STREQ(d->DirectoryLabelText(), "c:\\images\\...\\tipa");
               });
    struct Case {
        std::string dir;
        std::string shown;
    };
    const Case cases[] = {
        {"c:\\data\\2004\\june\\run1", "c:\\data\\...\\run1"},
        {"c:\\data\\2004\\may\\run1", "c:\\data\\2004\\may\\run1"},
        {"c:\\data\\run1", "c:\\data\\run1"},
        {"c:\\a\\b\\" + std::string(60, 'x') + "\\" + std::string(60, 'y'),
         "c:\\a\\...\\" + std::string(60, 'y')},
        // Two levels of 124 characters: the label keeps the drive and the end, within its buffer.
        {"c:\\" + std::string(60, 'x') + "\\" + std::string(60, 'y'),
         "c:\\..." + std::string(16, 'x') + "\\" + std::string(60, 'y')},
    };
    for (const Case& c : cases) {
        const std::string shown = ShortDirectoryText(c.dir.c_str());
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), static_cast<std::size_t>(kDirectoryLabelMax));
    }
}

}  // namespace

namespace {

// ---- The directory dialog ------------------------------------------------------------------------

class DirSelectTest : public FileSelectTest {
protected:
    void WithDirDialog(const char* dir, FPBFlags flags,
                       const std::function<void(DirSelectDialog*)>& body) {
        Run([&] {
            BecomeGuiFiber();
            finished = false;
            chosenDir = DirName(dir);
            tkt::Task task{[&] {
                result = DirSelect("Directory", chosenDir, flags);
                finished = true;
            }};
            task.Start();
            ASSERT_TRUE(PumpUntil([&] { return Front<DirSelectDialog>() != nullptr; }));
            body(Front<DirSelectDialog>());
            EXPECT_TRUE(PumpUntil([&] { return finished; }));
        });
    }
    DirName chosenDir;
};

TEST_F(DirSelectTest, OkTakesTheListsDirectoryAndADriveGoesToItsRoot) {
    WithDirDialog("c:\\data", fpbNone, [&](DirSelectDialog* d) {
        EXPECT_EQ(d->DirList()->Entries(), (std::vector<std::string>{"..", "sub"}));
        // A double click on a listed directory enters it.
        Click(Entry(d->DirList(), "sub"));
        Pump();
        EXPECT_STREQ(d->DirList()->Directory().Str(), "c:\\data");
        d->DirList()->Event(UI_EVENT(L_DOUBLE_CLICK, 0));
        EXPECT_TRUE(PumpUntil(
            [&] { return std::strcmp(d->DirList()->Directory().Str(), "c:\\data\\sub") == 0; }));
        EXPECT_STREQ(d->DirectoryLabelText(), "c:\\data\\sub");
        Click(ButtonNamed(d, "&Ok"));
    });
    EXPECT_TRUE(result);
    EXPECT_STREQ(chosenDir.Str(), "c:\\data\\sub");

    WithDirDialog("c:\\data", fpbNone, [&](DirSelectDialog* d) {
        d->ChangeDrive('d');
        EXPECT_STREQ(d->DirList()->Directory().Str(), "d:\\");
        d->OnOk(1);
    });
    EXPECT_TRUE(result);
    EXPECT_STREQ(chosenDir.Str(), "d:\\");
}

TEST_F(DirSelectTest, CancelKeepsTheCallersDirectory) {
    WithDirDialog("c:\\data", fpbNone, [&](DirSelectDialog* d) {
        d->DirList()->GoTo(DirName("c:\\data\\sub"));
        Click(ButtonNamed(d, "&Cancel"));
    });
    EXPECT_FALSE(result);
    EXPECT_STREQ(chosenDir.Str(), "c:\\data");
}

}  // namespace
