// The text printing service: lines laid out, pages printed on a thread of their own through the
// platform's printing (here a backend that prints to PDF and records what it is asked to draw).
#include "PC/offline/textprint.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PC/toolkit/messages.h"
#include "platform/ui/printing.h"

namespace ui = platform::ui;

namespace {

struct Journal {
    std::mutex mutex;
    std::vector<std::string> lines;
    int pages = 0;
    std::thread::id drawer;
};

// A PDF job that notes every line and page it prints.
class RecordingDevice : public ui::PrintDevice {
public:
    RecordingDevice(Journal& journal, std::unique_ptr<ui::PrintDevice> pdf)
        : journal_(journal), pdf_(std::move(pdf)) {}
    bool StartDocument(const char* name) override { return pdf_->StartDocument(name); }
    bool StartPage() override {
        std::lock_guard<std::mutex> lock(journal_.mutex);
        ++journal_.pages;
        return pdf_->StartPage();
    }
    int PageWidth() const override { return pdf_->PageWidth(); }
    int PageHeight() const override { return pdf_->PageHeight(); }
    bool DrawIndexed8(const std::uint8_t* p, int w, int h, int s, const ui::BgrxEntry* t,
                      const ui::Rect& r) override {
        return pdf_->DrawIndexed8(p, w, h, s, t, r);
    }
    bool DrawTextLine(const char* text, int length, int x, int y, int height) override {
        {
            std::lock_guard<std::mutex> lock(journal_.mutex);
            journal_.lines.emplace_back(text, static_cast<std::size_t>(length));
            journal_.drawer = std::this_thread::get_id();
        }
        return pdf_->DrawTextLine(text, length, x, y, height);
    }
    bool EndPage() override { return pdf_->EndPage(); }
    bool EndDocument() override { return pdf_->EndDocument(); }
    void AbortDocument() override { pdf_->AbortDocument(); }

private:
    Journal& journal_;
    std::unique_ptr<ui::PrintDevice> pdf_;
};

class PdfBackend : public ui::PrintBackend {
public:
    explicit PdfBackend(std::string path, bool hasPrinter = true)
        : path_(std::move(path)), hasPrinter_(hasPrinter) {}
    std::string DefaultPrinterName() override { return hasPrinter_ ? "pdf" : ""; }
    bool PrinterDefaults(const std::string& name, ui::PrinterSettings& s) override {
        s.name = name;
        return true;
    }
    std::unique_ptr<ui::PrintDevice> OpenPrinter(const ui::PrinterSettings&) override {
        return std::make_unique<RecordingDevice>(journal,
                                                 ui::MakePdfPrintDevice(path_, 850, 1100, 100));
    }
    ui::PrintDialogEnd RunPrintDialog(ui::PrintDialogRequest&,
                                      std::unique_ptr<ui::PrintDevice>&) override {
        return ui::PrintDialogEnd::cancel;
    }
    Journal journal;

private:
    std::string path_;
    bool hasPrinter_;
};

std::string TempPdf() {
    return std::string(::testing::TempDir()) + "textprint" + std::to_string(::getpid()) + ".pdf";
}

}  // namespace

TEST(TextPrint, LinesSplitAtLineEndsWithTabsExpandedAndLongLinesWrapped) {
    struct Case {
        const char* text;
        int columns;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"one\r\ntwo\nthree", 80, {"one", "two", "three"}},
        {"a\tb\r\n\r\n", 80, {"a   b", ""}},
        {"abcdefgh", 3, {"abc", "def", "gh"}},
        {"", 80, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(PrintedLines(c.text, c.columns), c.lines) << c.text;
}

TEST(TextPrint, PrintsEveryLineOnAThreadOfItsOwn) {
    const std::string path = TempPdf();
    PdfBackend backend(path);
    ui::SetPrintBackend(&backend);
    std::string text;
    for (int i = 1; i <= 70; ++i) text += "Line " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(PrintTextStart(text.data(), text.size()));
    EXPECT_TRUE(PrintTextWait());
    ui::SetPrintBackend(nullptr);
    EXPECT_EQ(backend.journal.lines.size(), 70u);
    EXPECT_EQ(backend.journal.lines.front(), "Line 1");
    EXPECT_EQ(backend.journal.lines.back(), "Line 70");
    EXPECT_EQ(backend.journal.pages, 2);
    EXPECT_NE(backend.journal.drawer, std::this_thread::get_id());
    std::ifstream in(path, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdf.find("DejaVuSansMono"), std::string::npos);  // the text was set in the fixed face
    std::remove(path.c_str());
}

TEST(TextPrint, WithoutAPrinterNothingStartsAndTheOperatorIsTold) {
    PdfBackend backend(TempPdf(), false);
    ui::SetPrintBackend(&backend);
    std::vector<std::string> said;
    SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
        said.push_back(r.text);
        return true;
    });
    EXPECT_FALSE(PrintTextStart("text", 4));
    EXPECT_FALSE(PrintTextWait());
    SetMessageBoxAnswerHook({});
    ui::SetPrintBackend(nullptr);
    EXPECT_EQ(said, (std::vector<std::string>{"No printer is available to print the text"}));
    PrintTextStop();  // nothing running: nothing happens
}
