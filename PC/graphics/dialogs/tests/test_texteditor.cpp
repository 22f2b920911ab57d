// The text-file editor over files of a private instrument directory: the bounded reader, tab
// expansion, saving through the safe replacement, refused files, the close question and Goto
// Line, with the question boxes answered by a script.
#include "PC/graphics/dialogs/texteditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PC/graphics/dialogs/fileselect.h"
#include "PC/offline/textprint.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/tests/toolkittestkit.h"
#include "PC/toolkit/text/textwindow.h"
#include "System/tests/instrumentroot.h"
#include "platform/ui/printing.h"

namespace fs = std::filesystem;

namespace {

std::string ReadHost(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteHost(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Answers the boxes in order and records every box shown.
class Boxes {
public:
    Boxes() {
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            shown.push_back(r.title + "|" + r.text);
            if (r.kind == MessageBoxKind::Say) return true;
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected question: " << r.title;
                return false;
            }
            const std::string a = answers.front();
            answers.pop_front();
            if (r.button) {
                for (int i = 0; i < 4; ++i)
                    if (r.labels[i] && a == r.labels[i]) *r.button = i;
            }
            if (r.entry) *r.entry = a;
            return a != "cancel";
        });
    }
    ~Boxes() { SetMessageBoxAnswerHook({}); }
    std::deque<std::string> answers;
    std::vector<std::string> shown;
};

class TextEditorTest : public tkt::DialogTest {
protected:
    void SetUp() override { root_.emplace("editor_test"); }
    void TearDown() override { root_.reset(); }
    fs::path Host(const char* name) { return root_->Path() / name; }
    // Runs the body with an editor on the stored name.
    void WithEditor(const char* stored, const std::function<void(TextFileEditor&)>& body) {
        Run([&] {
            auto* editor = new (ToolkitHeap()) TextFileEditor(FileName(stored), 0, 0);
            body(*editor);
            delete editor;
        });
    }
    std::optional<ScopedInstrumentRoot> root_;
};

}  // namespace

TEST(TextEditorText, TabsBecomeBlanksToColumnsOfFour) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"ab\tc", "ab  c"},
        {"a\tb", "a   b"},
        {"abcd\tx", "abcd    x"},
        {"\t", "    "},
        {"x\r\n\ty", "x\r\n    y"},
        {"a\n\tb\tc", "a\n    b   c"},
        {"no tabs\r\n", "no tabs\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandTabs(c.in), c.out) << c.in;
}

TEST(TextEditorText, TheReaderCutsAtCtrlZAndRefusesMoreThan100000Bytes) {
    struct Case {
        const char* what;
        std::size_t size;
        std::size_t ctrlZ;  // npos: none
        EditLoad status;
        std::size_t loaded;
    };
    constexpr std::size_t none = std::string::npos;
    const Case cases[] = {
        {"exactly the limit", 100000, none, EditLoad::loaded, 100000},
        {"one byte over", 100001, none, EditLoad::tooBig, 0},
        {"120,000 with Ctrl-Z at 99,000", 120000, 99000, EditLoad::loaded, 99000},
        {"120,000 without Ctrl-Z", 120000, none, EditLoad::tooBig, 0},
        {"150,000 with Ctrl-Z at 90,000", 150000, 90000, EditLoad::loaded, 90000},
        {"Ctrl-Z first", 10, 0, EditLoad::loaded, 0},
        {"empty", 0, none, EditLoad::loaded, 0},
    };
    ScopedInstrumentRoot root("editor_reader");
    for (const Case& c : cases) {
        std::string bytes(c.size, 'x');
        if (c.ctrlZ != none) bytes[c.ctrlZ] = '\x1a';
        WriteHost(root / "file.txt", bytes);
        const EditFileText read = ReadEditFile((root / "file.txt").string());
        EXPECT_EQ(read.status, c.status) << c.what;
        EXPECT_EQ(read.text.size(), c.loaded) << c.what;
        const EditFileText cut = CutEditText(bytes);
        EXPECT_EQ(cut.status, c.status) << c.what;
    }
    EXPECT_EQ(ReadEditFile((root / "none.txt").string()).status, EditLoad::missing);
    EXPECT_EQ(ReadEditFile(root.String()).status, EditLoad::unreadable);  // a directory
}

TEST_F(TextEditorTest, LoadsTheFileWithItsTabsExpandedAndItsNameAsTitle) {
    WriteHost(Host("prog.txt"), "ab\tc\r\nline 2\r\n\x1atrailer");
    WithEditor("c:\\prog.txt", [&](TextFileEditor& e) {
        EXPECT_EQ(e.LoadStatus(), EditLoad::loaded);
        EXPECT_EQ(e.Text(), "ab  c\r\nline 2\r\n");
        EXPECT_STREQ(e.GetTitle(), "prog.txt");
        EXPECT_FALSE(e.IsModified());
        EXPECT_GE(e.Edit()->MaxLength(), static_cast<int>(e.Text().size()) + kEditRoom);
        EXPECT_EQ(e.Edit()->WidthCode(), 80);
        EXPECT_EQ(e.Edit()->HeightCode(), 25);
        ASSERT_NE(e.Layout(), nullptr);
        EXPECT_EQ(e.Layout()->MarginLeft(), 0);
    });
}

TEST_F(TextEditorTest, SaveWritesExactlyTheTextAndOnlyWhenModified) {
    WriteHost(Host("prog.txt"), "ab\tc");
    WithEditor("c:\\prog.txt", [&](TextFileEditor& e) {
        Boxes boxes;
        EXPECT_TRUE(e.Save());
        EXPECT_EQ(ReadHost(Host("prog.txt")), "ab\tc");  // not modified: not written
        e.SetModified(true);
        EXPECT_TRUE(e.Save());
        EXPECT_EQ(ReadHost(Host("prog.txt")), "ab  c");  // the blanks, not the tab
        EXPECT_FALSE(e.IsModified());
        EXPECT_TRUE(boxes.shown.empty());
    });
}

TEST_F(TextEditorTest, AMissingFileOpensEmptyAndSavingCreatesIt) {
    WithEditor("c:\\new.txt", [&](TextFileEditor& e) {
        EXPECT_EQ(e.LoadStatus(), EditLoad::missing);
        EXPECT_TRUE(e.Loaded());
        EXPECT_EQ(e.Text(), "");
        EXPECT_STREQ(e.GetTitle(), "new.txt");
        e.Edit()->SetText("fresh", 5 + kEditRoom);
        e.SetModified(true);
        EXPECT_TRUE(e.Save());
    });
    EXPECT_EQ(ReadHost(Host("new.txt")), "fresh");
}

TEST_F(TextEditorTest, AFailedSaveKeepsTheOldFileTheTextAndTheModifiedFlag) {
    WriteHost(Host("prog.txt"), std::string(500, 'o'));
    WithEditor("c:\\prog.txt", [&](TextFileEditor& e) {
        Boxes boxes;
        const std::string text(5000, 'n');
        e.Edit()->SetText(text.c_str(), 5000 + kEditRoom);
        e.SetModified(true);
        // A disk that fills up in the middle of the write: files may grow to 1,000 bytes only.
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &small);
        const bool saved_ok = e.Save();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousSignal);
        EXPECT_FALSE(saved_ok);
        EXPECT_EQ(boxes.shown, (std::vector<std::string>{"Error|Write error"}));
        EXPECT_EQ(ReadHost(Host("prog.txt")), std::string(500, 'o'));
        EXPECT_TRUE(e.IsModified());
        EXPECT_EQ(e.Text(), text);
        // Room again: the retry writes it.
        EXPECT_TRUE(e.Save());
    });
    EXPECT_EQ(ReadHost(Host("prog.txt")), std::string(5000, 'n'));
}

TEST_F(TextEditorTest, AFileThatCannotBeReadOrIsTooBigIsRefusedAndNeverOverwritten) {
    struct Case {
        const char* stored;
        EditLoad status;
        const char* message;
    };
    fs::create_directories(Host("adir"));
    WriteHost(Host("big.txt"), std::string(100001, 'b'));
    const Case cases[] = {
        {"c:\\adir", EditLoad::unreadable, "Error|File c:\\adir cannot be read"},
        {"c:\\big.txt", EditLoad::tooBig, "Error|File is too big to edit"},
    };
    for (const Case& c : cases) {
        Boxes boxes;
        WithEditor(c.stored, [&](TextFileEditor& e) {
            EXPECT_EQ(e.LoadStatus(), c.status) << c.stored;
            EXPECT_FALSE(e.Loaded());
            EXPECT_EQ(e.Text(), "");
            EXPECT_STREQ(e.GetTitle(), "");
            EXPECT_TRUE(e.Edit()->ViewOnly());
            e.SetModified(true);
            EXPECT_FALSE(e.Save());
        });
        EXPECT_EQ(boxes.shown, (std::vector<std::string>{c.message, c.message})) << c.stored;
    }
    EXPECT_EQ(ReadHost(Host("big.txt")), std::string(100001, 'b'));
}

TEST_F(TextEditorTest, TheCloseQuestion) {
    struct Case {
        const char* what;
        bool modified;
        const char* answer;  // null: no question
        int canClose;
        const char* file;  // the file afterwards
    };
    const Case cases[] = {
        {"not modified", false, nullptr, 1, "old"},
        {"cancel", true, "&Cancel", 0, "old"},
        {"discard", true, "&Discard", 1, "old"},
        {"save", true, "&Save", 1, "new text"},
    };
    for (const Case& c : cases) {
        WriteHost(Host("prog.txt"), "old");
        WithEditor("c:\\prog.txt", [&](TextFileEditor& e) {
            Boxes boxes;
            if (c.answer) boxes.answers.push_back(c.answer);
            e.Edit()->SetText("new text", 8 + kEditRoom);
            e.SetModified(c.modified);
            e.SetStatusFlags(DF_OVER_MODAL, 0);
            EXPECT_EQ(e.CanClose(), c.canClose) << c.what;
            EXPECT_EQ(boxes.shown.size(), c.answer ? 1u : 0u) << c.what;
            if (c.answer) {
                EXPECT_EQ(boxes.shown[0], "File Modified|Do you wish to save your changes?");
            }
            EXPECT_EQ(e.Text(), "new text");
            EXPECT_NE(e.DialogFlags() & DF_OVER_MODAL, 0u) << c.what;  // the flag comes back
        });
        EXPECT_EQ(ReadHost(Host("prog.txt")), c.file) << c.what;
    }
}

TEST_F(TextEditorTest, SaveAsCancelledChangesNothingAndAChosenNameIsSavedWithItsFullPathAsTitle) {
    WriteHost(Host("prog.txt"), "old");
    WithEditor("c:\\prog.txt", [&](TextFileEditor& e) {
        e.SetModified(true);
        SetSaveAsChooser([](const char*, FileName& path, std::uint32_t) {
            path.Set("c:\\elsewhere.txt");  // what the dialog showed; cancelled
            return false;
        });
        EXPECT_FALSE(e.SaveAs());
        EXPECT_STREQ(e.GetTitle(), "prog.txt");
        EXPECT_STREQ(e.Path().FullPath(), "c:\\prog.txt");
        SetSaveAsChooser([](const char* title, FileName& path, std::uint32_t flags) {
            EXPECT_STREQ(title, "Save As");
            EXPECT_EQ(flags, kSaveAsOverwriteWarn);
            path.Set("c:\\copy.txt");
            return true;
        });
        EXPECT_TRUE(e.SaveAs());
        SetSaveAsChooser(nullptr);
        EXPECT_STREQ(e.GetTitle(), "c:\\copy.txt");
    });
    EXPECT_EQ(ReadHost(Host("copy.txt")), "old");
    EXPECT_EQ(ReadHost(Host("prog.txt")), "old");
}

TEST_F(TextEditorTest, SaveAsOverAnExistingFileAsksOverwriteConfirmFirst) {
    WriteHost(Host("prog.txt"), "program");
    WriteHost(Host("other.txt"), "other");
    for (const bool overwrite : {false, true}) {
        Run([&] {
            BecomeGuiFiber();
            auto* e = new (ToolkitHeap()) TextFileEditor(FileName("c:\\prog.txt"), 0, 0);
            Boxes boxes;
            boxes.answers.push_back(overwrite ? "&Yes" : "cancel");
            bool finished = false, saved = false;
            tkt::Task task{[&] {
                saved = e->SaveAs();
                finished = true;
            }};
            task.Start();
            ASSERT_TRUE(PumpUntil([&] { return Front<FileSelectDialog>() != nullptr; }));
            FileSelectDialog* d = Front<FileSelectDialog>();
            EXPECT_STREQ(d->GetTitle(), "Save As");
            d->SetNameText("c:\\other.txt");
            d->OnOk(1);
            if (!overwrite) guiObject->TakeDownLater(d);  // the operator cancels the dialog
            EXPECT_TRUE(PumpUntil([&] { return finished; }));
            EXPECT_EQ(
                boxes.shown,
                (std::vector<std::string>{
                    "Overwrite Confirm|File c:\\other.txt already exists.  Do you want to overwrite it?"}));
            EXPECT_EQ(saved, overwrite);
            EXPECT_STREQ(e->GetTitle(), overwrite ? "c:\\other.txt" : "prog.txt");
            delete e;
        });
        EXPECT_EQ(ReadHost(Host("other.txt")), overwrite ? "program" : "other");
    }
    EXPECT_EQ(ReadHost(Host("prog.txt")), "program");
}

TEST_F(TextEditorTest, GotoLineMovesOnlyForANonzeroNumber) {
    WriteHost(Host("prog.txt"), "one\r\ntwo\r\nthree\r\n");
    WithEditor("c:\\prog.txt", [&](TextFileEditor& e) {
        struct Case {
            const char* answer;
            int cursor;
        };
        const Case cases[] = {{"abc", 0}, {"0", 0}, {"cancel", 0}, {"3", 10}, {"2x", 5}};
        for (const Case& c : cases) {
            Boxes boxes;
            boxes.answers.push_back(c.answer);
            e.Edit()->inner->cursor = 0;
            e.GotoLine();
            EXPECT_EQ(boxes.shown, (std::vector<std::string>{"Goto Line|Line:"})) << c.answer;
            EXPECT_EQ(e.Edit()->Cursor(), c.cursor) << c.answer;
        }
    });
}

TEST_F(TextEditorTest, PrintHandsTheTextToThePrintingService) {
    // A printer that records the lines it is asked to print.
    struct Device : platform::ui::PrintDevice {
        std::vector<std::string>* lines;
        bool StartDocument(const char*) override { return true; }
        bool StartPage() override { return true; }
        int PageWidth() const override { return 850; }
        int PageHeight() const override { return 1100; }
        bool DrawIndexed8(const std::uint8_t*, int, int, int, const platform::ui::BgrxEntry*,
                          const platform::ui::Rect&) override {
            return false;
        }
        bool DrawTextLine(const char* text, int length, int, int, int) override {
            lines->emplace_back(text, static_cast<std::size_t>(length));
            return true;
        }
        bool EndPage() override { return true; }
        bool EndDocument() override { return true; }
        void AbortDocument() override {}
    };
    struct Backend : platform::ui::PrintBackend {
        std::vector<std::string> lines;
        std::string DefaultPrinterName() override { return "lines"; }
        bool PrinterDefaults(const std::string&, platform::ui::PrinterSettings&) override {
            return true;
        }
        std::unique_ptr<platform::ui::PrintDevice> OpenPrinter(
            const platform::ui::PrinterSettings&) override {
            auto d = std::make_unique<Device>();
            d->lines = &lines;
            return d;
        }
        platform::ui::PrintDialogEnd RunPrintDialog(
            platform::ui::PrintDialogRequest&,
            std::unique_ptr<platform::ui::PrintDevice>&) override {
            return platform::ui::PrintDialogEnd::cancel;
        }
    } backend;
    platform::ui::SetPrintBackend(&backend);
    WriteHost(Host("prog.txt"), "Program = scan\r\n\tLines = 512\r\n");
    WithEditor("c:\\prog.txt", [&](TextFileEditor& e) {
        e.Print();
        EXPECT_TRUE(PrintTextWait());
    });
    platform::ui::SetPrintBackend(nullptr);
    EXPECT_EQ(backend.lines, (std::vector<std::string>{"Program = scan", "    Lines = 512"}));
}

TEST_F(TextEditorTest, TheTextViewShowsItsTextViewOnly) {
    Run([&] {
        auto* view =
            new (ToolkitHeap()) TextViewDialog("Heaps", "main 12 blocks\r\ncon 3 blocks", 0, 0);
        EXPECT_STREQ(view->GetTitle(), "Heaps");
        EXPECT_STREQ(view->Edit()->Text(), "main 12 blocks\r\ncon 3 blocks");
        EXPECT_TRUE(view->Edit()->ViewOnly());
        EXPECT_EQ(view->Edit()->WidthCode(), -28);
        EXPECT_EQ(view->Edit()->HeightCode(), -15);
        EXPECT_NE(view->DialogFlags() & DF_SIZEABLE, 0u);
        delete view;
    });
}
