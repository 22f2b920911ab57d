#include "platform/ui/printing.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform::ui;

namespace {

std::string TempPath(const char* name) {
    return std::string(::testing::TempDir()) + name + std::to_string(::getpid()) + ".pdf";
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(PrintingTest, PdfDeviceHasThePageSizeAndWritesTheDocument) {
    const std::string path = TempPath("page");
    auto device = MakePdfPrintDevice(path, 2400, 3300, 300);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->PageWidth(), 2400);
    EXPECT_EQ(device->PageHeight(), 3300);
    std::vector<std::uint8_t> pixels(16 * 8, 3);
    std::vector<BgrxEntry> table(256, BgrxEntry{0, 0, 0, 0});
    table[3] = BgrxEntry{255, 0, 0, 0};
    ASSERT_TRUE(device->StartDocument("Corvane Image"));
    ASSERT_TRUE(device->StartPage());
    EXPECT_TRUE(
        device->DrawIndexed8(pixels.data(), 16, 8, 16, table.data(), Rect{0, 0, 2400, 1200}));
    EXPECT_TRUE(device->EndPage());
    EXPECT_TRUE(device->EndDocument());
    device.reset();
    const std::string pdf = ReadAll(path);
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    std::remove(path.c_str());
}

TEST(PrintingTest, AbortedDocumentLeavesNoFinishedJob) {
    const std::string path = TempPath("abort");
    auto device = MakePdfPrintDevice(path, 800, 600, 100);
    ASSERT_TRUE(device->StartDocument("Corvane Image"));
    device->AbortDocument();
    EXPECT_FALSE(device->EndDocument());
    device.reset();
    std::remove(path.c_str());
}

TEST(PrintingTest, BackendCanBeReplaced) {
    struct Fake : PrintBackend {
        std::string DefaultPrinterName() override { return "fake"; }
        bool PrinterDefaults(const std::string&, PrinterSettings&) override { return false; }
        std::unique_ptr<PrintDevice> OpenPrinter(const PrinterSettings&) override {
            return nullptr;
        }
        PrintDialogEnd RunPrintDialog(PrintDialogRequest&, std::unique_ptr<PrintDevice>&) override {
            return PrintDialogEnd::cancel;
        }
    } fake;
    SetPrintBackend(&fake);
    EXPECT_EQ(Printing().DefaultPrinterName(), "fake");
    SetPrintBackend(nullptr);
    EXPECT_NE(&Printing(), &fake);
}

TEST(PrintingTest, SystemDialogHasTheAutoProgramButton) {
    std::atomic<bool> clicked{false};
    // Presses the extra button once the dialog is up; gives up after a while.
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr) {
            for (QPushButton* b : modal->findChildren<QPushButton*>()) {
                if (b->text() == QStringLiteral("Auto Program")) {
                    clicked = true;
                    b->click();
                    return;
                }
            }
            if (++tries > 50) static_cast<QDialog*>(modal)->reject();
        }
    });
    poll.start(20);
    PrintDialogRequest request;
    request.autoProgramButton = true;
    int started = 0, autoProgram = 0;
    request.onStart = [&] { ++started; };
    request.onAutoProgram = [&] { ++autoProgram; };
    std::unique_ptr<PrintDevice> device;
    const PrintDialogEnd end = Printing().RunPrintDialog(request, device);
    poll.stop();
    EXPECT_TRUE(clicked.load());
    EXPECT_EQ(started, 1);
    EXPECT_EQ(autoProgram, 1);
    EXPECT_EQ(end, PrintDialogEnd::print);  // the dialog ends as with Print
}
