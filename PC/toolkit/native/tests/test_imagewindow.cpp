// The image window: its memory and colour table, painting, text into the image, moving, keys,
// and the print paths.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

#include "PC/toolkit/native/imagewindow.h"
#include "PC/toolkit/native/instancelink.h"
#include "PC/toolkit/native/keytranslate.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "platform/ui/font.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/printing.h"
#include "platform/ui/window.h"

namespace pui = platform::ui;
using namespace tkt;

namespace {

// What the print jobs did.
struct Journal {
    std::vector<std::string> calls;
    std::string document;
    pui::Rect target;
    pui::BgrxEntry overlayWhileDrawing{};
    pui::PrinterSettings opened;
};

class FakeDevice : public pui::PrintDevice {
public:
    FakeDevice(Journal& j, int w, int h, bool failStartPage, bool failEndPage,
               std::unique_ptr<pui::PrintDevice> real)
        : j_(j),
          w_(w),
          h_(h),
          failStartPage_(failStartPage),
          failEndPage_(failEndPage),
          real_(std::move(real)) {}
    bool StartDocument(const char* name) override {
        j_.calls.push_back("StartDocument");
        j_.document = name;
        return !real_ || real_->StartDocument(name);
    }
    bool StartPage() override {
        j_.calls.push_back("StartPage");
        if (failStartPage_) return false;
        return !real_ || real_->StartPage();
    }
    int PageWidth() const override { return w_; }
    int PageHeight() const override { return h_; }
    bool DrawIndexed8(const std::uint8_t* p, int w, int h, int s, const pui::BgrxEntry* t,
                      const pui::Rect& r) override {
        j_.calls.push_back("Draw");
        j_.target = r;
        j_.overlayWhileDrawing = t[250];
        return !real_ || real_->DrawIndexed8(p, w, h, s, t, r);
    }
    bool EndPage() override {
        j_.calls.push_back("EndPage");
        if (failEndPage_) return false;
        return !real_ || real_->EndPage();
    }
    bool EndDocument() override {
        j_.calls.push_back("EndDocument");
        return !real_ || real_->EndDocument();
    }
    void AbortDocument() override {
        j_.calls.push_back("AbortDocument");
        if (real_) real_->AbortDocument();
    }

private:
    Journal& j_;
    int w_, h_;
    bool failStartPage_, failEndPage_;
    std::unique_ptr<pui::PrintDevice> real_;
};

class FakeBackend : public pui::PrintBackend {
public:
    std::string DefaultPrinterName() override { return defaultName; }
    bool PrinterDefaults(const std::string& name, pui::PrinterSettings& s) override {
        if (name != "Lab Printer") return false;
        s = pui::PrinterSettings{};
        s.name = name;
        return true;
    }
    std::unique_ptr<pui::PrintDevice> OpenPrinter(const pui::PrinterSettings& s) override {
        journal.opened = s;
        return MakeDevice();
    }
    pui::PrintDialogEnd RunPrintDialog(pui::PrintDialogRequest& request,
                                       std::unique_ptr<pui::PrintDevice>& device) override {
        lastRequest = request;
        if (request.onStart) request.onStart();
        stateWhileOpen = image ? image->PrintState() : -1;
        if (whileOpen) whileOpen();
        if (pressAutoProgram) {
            request.onAutoProgram();
            stateAfterAutoProgram = image ? image->PrintState() : -1;
        }
        request.settings.copies = 3;
        if (!print) return pui::PrintDialogEnd::cancel;
        device = MakeDevice();
        return pui::PrintDialogEnd::print;
    }
    std::unique_ptr<pui::PrintDevice> MakeDevice() {
        std::unique_ptr<pui::PrintDevice> real;
        if (!pdfPath.empty()) real = pui::MakePdfPrintDevice(pdfPath, pageW, pageH, 300);
        return std::make_unique<FakeDevice>(journal, pageW, pageH, failStartPage, failEndPage,
                                            std::move(real));
    }

    std::string defaultName = "Lab Printer";
    bool print = true;
    bool pressAutoProgram = false;
    bool failStartPage = false;
    bool failEndPage = false;
    int pageW = 2400, pageH = 3300;
    std::string pdfPath;
    ImageWindow* image = nullptr;
    std::function<void()> whileOpen;
    int stateWhileOpen = -1;
    int stateAfterAutoProgram = -1;
    pui::PrintDialogRequest lastRequest;
    Journal journal;
};

class ImageWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen = MakeScreen();
        ASSERT_NE(screen, nullptr);
        image = MakeImage();
        ASSERT_NE(image, nullptr);
        backend.image = image;
        pui::SetPrintBackend(&backend);
        Spin(20);
        DrainKeys(screen->Keys());
    }
    void TearDown() override {
        pui::SetPrintBackend(nullptr);
        Destroy(image);
        Destroy(screen);
        pui::ClearKeyState();
    }
    ScreenWindow* screen = nullptr;
    ImageWindow* image = nullptr;
    FakeBackend backend;
};

}  // namespace

TEST_F(ImageWindowTest, CreateHandsOutTheMemoryAndTheColourTable) {
    Destroy(image);
    EXPECT_EQ(ImageWindowObject(), nullptr);
    ImageCreateRecord r;
    r.code = DR_IMAGE_CREATE;
    r.title = "Image";
    r.width = 5;  // not used
    ASSERT_EQ(DisplayRequest(&r), 1);
    image = static_cast<ImageWindow*>(WindowObjectOf(r.window));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ImageWindowObject(), image);
    EXPECT_EQ(r.pixels, image->Pixels());
    EXPECT_EQ(r.colourTable, image->ColourTable());
    EXPECT_EQ(r.mouseRing, &image->Mouse());
    const ImageBitmapHeader& h = image->BitmapInfo().header;
    EXPECT_EQ(h.size, 40u);
    EXPECT_EQ(h.width, 1024);
    EXPECT_EQ(h.height, -768);
    EXPECT_EQ(h.planes, 1);
    EXPECT_EQ(h.bitCount, 8);
    EXPECT_EQ(h.imageSize, 1024u * 768u);
    EXPECT_EQ(h.xPelsPerMeter, 2048);
    EXPECT_EQ(h.yPelsPerMeter, 2048);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(r.colourTable[i].red | r.colourTable[i].green | r.colourTable[i].blue, 0);
    // 32 guard rows on both sides of the visible rows.
    r.pixels[767 * 1024 + 1023] = 9;
    r.pixels[-32 * 1024] = 1;
    r.pixels[799 * 1024 + 1023] = 1;
    int w = 0, hh = 0;
    pui::GetClientSize(r.window, w, hh);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(hh, 768);
    backend.image = image;
}

TEST_F(ImageWindowTest, InvalidateCountsRowsFromTheBottom) {
    Spin(30);
    InvalidateRecord r;
    r.code = DR_INVALIDATE;
    r.window = image->Handle();
    r.left = 10;
    r.right = 20;
    r.lowY = 0;
    r.highY = 0;
    DisplayRequest(&r);
    EXPECT_TRUE(SpinUntil([&] { return image->LastPaint() == (pui::Rect{10, 767, 21, 768}); }));
    r.lowY = 100;
    r.highY = 199;
    DisplayRequest(&r);
    EXPECT_TRUE(SpinUntil([&] { return image->LastPaint() == (pui::Rect{10, 568, 21, 668}); }));
}

TEST_F(ImageWindowTest, TextAtYZeroSitsOnTheBottomRow) {
    const pui::FontHandle f = pui::CreateFontByHeight(14, false);
    ImageTextRecord t;
    t.code = DR_IMAGE_TEXT;
    t.window = image->Handle();
    t.text = "Hg";
    t.font = f;
    t.x = 100;
    t.y = 0;
    t.textIndex = 250;
    t.backIndex = 3;
    t.opaque = 1;
    DisplayRequest(&t);
    const pui::TextSize size = pui::MeasureText(f, "Hg", 2);
    std::uint8_t* px = image->Pixels();
    EXPECT_EQ(px[767 * 1024 + 100] == 250 || px[767 * 1024 + 100] == 3, true);
    EXPECT_EQ(px[(767 - size.height) * 1024 + 100], 0);  // just above the box
    EXPECT_EQ(
        px[(768 - size.height) * 1024 + 100] == 250 || px[(768 - size.height) * 1024 + 100] == 3,
        true);
    EXPECT_EQ(px[767 * 1024 + 99], 0);
    int text = 0;
    for (int y = 768 - size.height; y < 768; ++y) {
        for (int x = 100; x < 100 + size.width; ++x) text += px[y * 1024 + x] == 250;
    }
    EXPECT_GT(text, 10);
    // Nothing below the visible image.
    for (int x = 100; x < 100 + size.width; ++x) EXPECT_EQ(px[768 * 1024 + x], 0);
    // On the screen window the request does nothing.
    t.window = screen->Handle();
    EXPECT_EQ(DisplayRequest(&t), 0);
    pui::DeleteFont(f);
}

TEST_F(ImageWindowTest, MoveSnapsTheLeftEdgeThenTellsTheCompanion) {
    EXPECT_EQ(ImageWindow::SnappedLeft(101), 104);
    EXPECT_EQ(ImageWindow::SnappedLeft(104), 108);
    struct Companion : pui::MessageHandler {
        std::intptr_t OnMessage(pui::WindowHandle, std::uint32_t m, std::uintptr_t w,
                                std::intptr_t) override {
            if (m == pui::msgCommand && w == kImageMoved) ++moved;
            return 0;
        }
        int moved = 0;
    } companion;
    const pui::WindowHandle c = pui::CreateTopLevelWindow(pui::WindowParams{});
    pui::SetHandler(c, &companion);
    pui::SendMessage(image->Handle(), pui::msgCommand, kSetCompanion,
                     static_cast<std::intptr_t>(c));
    EXPECT_EQ(image->Companion(), c);
    pui::MoveWindow(image->Handle(), 101, 50);
    pui::Rect outer;
    EXPECT_TRUE(
        SpinUntil([&] { return pui::GetWindowRect(image->Handle(), outer) && outer.left == 104; }));
    EXPECT_EQ(outer.top, 50);
    EXPECT_TRUE(SpinUntil([&] { return companion.moved > 0; }));
    pui::SetHandler(c, nullptr);
    pui::DestroyWindow(c);
}

TEST_F(ImageWindowTest, KeysAndClosingGoToTheScreenWindow) {
    pui::SendMessage(image->Handle(), pui::msgKeyDown, pui::vk::left, 0);
    pui::SendMessage(image->Handle(), pui::msgKeyDown, 'A', 0);  // ignored
    pui::SendMessage(image->Handle(), pui::msgClose, 0, 0);
    EXPECT_TRUE(pui::IsWindow(image->Handle()));
    std::vector<KeyEntry> keys;
    SpinUntil([&] {
        for (const KeyEntry& k : DrainKeys(screen->Keys())) keys.push_back(k);
        return keys.size() >= 2;
    });
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].keyCode, KEY_FORWARDED);
    EXPECT_EQ(keys[0].character, 0x4BE0);
    EXPECT_EQ(keys[1].keyCode, KEY_CLOSE);
}

TEST(PrintScalingTest, ImageKeepsItsAspectAtTheTopLeft) {
    EXPECT_EQ(ImageWindow::PrintedArea(2400, 3300), (pui::Rect{0, 0, 2400, 1800}));
    EXPECT_EQ(ImageWindow::PrintedArea(3300, 2400), (pui::Rect{0, 0, 3200, 2400}));
    EXPECT_EQ(ImageWindow::PrintedArea(1024, 768), (pui::Rect{0, 0, 1024, 768}));
}

TEST_F(ImageWindowTest, PrintScreenPrintsThroughThePlainDialogToPdf) {
    backend.pdfPath =
        std::string(::testing::TempDir()) + "image" + std::to_string(::getpid()) + ".pdf";
    image->ColourTable()[250] = pui::BgrxEntry{0x10, 0x20, 0x30, 0};
    pui::SendMessage(image->Handle(), pui::msgKeyUp, pui::vk::snapshot, 0);
    EXPECT_FALSE(backend.lastRequest.autoProgramButton);
    EXPECT_EQ(backend.lastRequest.owner, image->Handle());
    EXPECT_EQ(backend.lastRequest.centreOn, screen->Handle());
    EXPECT_EQ(backend.lastRequest.settings.orientation, 2);  // landscape
    EXPECT_EQ(backend.lastRequest.settings.colour, 2);
    EXPECT_EQ(backend.journal.calls, (std::vector<std::string>{"StartDocument", "StartPage", "Draw",
                                                               "EndPage", "EndDocument"}));
    EXPECT_EQ(backend.journal.document, "Corvane Image");
    EXPECT_EQ(backend.journal.target, (pui::Rect{0, 0, 2400, 1800}));
    // Overlay colours inverted while printing, restored after.
    EXPECT_EQ(backend.journal.overlayWhileDrawing.blue, 0xEF);
    EXPECT_EQ(backend.journal.overlayWhileDrawing.red, 0xCF);
    EXPECT_EQ(image->ColourTable()[250].blue, 0x10);
    EXPECT_EQ(image->PrintState(), 0);
    EXPECT_EQ(image->PrinterSettings().copies, 3);
    EXPECT_STREQ(image->PrinterSettings().name, "Lab Printer");
    std::ifstream pdf(backend.pdfPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(pdf)),
                            std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    std::remove(backend.pdfPath.c_str());
}

TEST_F(ImageWindowTest, AFailedPageCancelsTheJob) {
    backend.failStartPage = true;
    pui::SendMessage(image->Handle(), GM_PRINTDIALOG, 0, 0);
    EXPECT_EQ(backend.journal.calls,
              (std::vector<std::string>{"StartDocument", "StartPage", "AbortDocument"}));
    backend.journal.calls.clear();
    backend.failStartPage = false;
    backend.failEndPage = true;
    pui::SendMessage(image->Handle(), GM_PRINTDIALOG, 0, 0);
    EXPECT_EQ(backend.journal.calls, (std::vector<std::string>{"StartDocument", "StartPage", "Draw",
                                                               "EndPage", "AbortDocument"}));
    EXPECT_EQ(image->ColourTable()[250].blue, 0);  // restored after the failure too
}

TEST_F(ImageWindowTest, NoDefaultPrinterShowsTheBoxAndTheDebugLine) {
    static std::string box;
    box.clear();
    pui::SetMessageBoxHook([](pui::WindowHandle, const char* text, const char* caption) {
        box = std::string(caption) + "|" + text;
    });
    backend.defaultName.clear();
    DebugCapture log;
    pui::SendMessage(image->Handle(), pui::msgKeyUp, pui::vk::snapshot, 0);
    pui::SetMessageBoxHook(nullptr);
    EXPECT_EQ(box, "Printer Error|Default Printer Not Found!");
    EXPECT_EQ(log.Count("\nPrinter Error: Default Printer Not Found!"), 1);
    EXPECT_TRUE(backend.journal.calls.empty());
}

TEST_F(ImageWindowTest, AutoProgramLendsThePrinterToTheCore) {
    backend.pressAutoProgram = true;
    std::atomic<bool> settingsDone{false};
    PrintSettingsRecord settings;
    std::thread core;
    // While the dialog is open a core-side caller asks for the settings and has to wait.
    backend.whileOpen = [&] {
        core = std::thread([&] {
            settings.code = DR_PRINT_SETTINGS;
            settings.window = screen->Handle();
            DisplayRequest(&settings);
            settingsDone = true;
        });
        Spin(120);
        EXPECT_FALSE(settingsDone.load());
    };
    RequestRecord r;
    r.code = DR_PRINT_DIALOG;
    r.window = image->Handle();
    DisplayRequest(&r);
    EXPECT_EQ(image->PrintState(), 0);
    ASSERT_TRUE(SpinUntil([&] { return backend.stateAfterAutoProgram != -1; }));
    EXPECT_TRUE(backend.lastRequest.autoProgramButton);
    EXPECT_EQ(backend.stateWhileOpen, 2);
    EXPECT_EQ(backend.stateAfterAutoProgram, 1);
    EXPECT_EQ(image->PrintState(), 0);
    EXPECT_TRUE(backend.journal.calls.empty());  // nothing printed
    EXPECT_TRUE(SpinUntil([&] { return settingsDone.load(); }));
    core.join();
    EXPECT_STREQ(settings.settings.name, "Lab Printer");
    EXPECT_EQ(settings.settings.orientation, 2);
    EXPECT_EQ(settings.settings.copies, 3);
    const auto keys = DrainKeys(screen->Keys());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].keyCode, KEY_COMMAND);
    EXPECT_EQ(keys[0].shift, kCommandAutoProgram);
    EXPECT_EQ(keys[0].character, 0);
}

TEST_F(ImageWindowTest, PrintWithGivenSettingsThenReportsDone) {
    PrintWithRecord r;
    r.code = DR_PRINT_WITH;
    r.window = image->Handle();
    std::strcpy(r.settings.name, "Lab Printer");
    r.settings.orientation = 1;
    r.settings.scale = 50;
    r.settings.copies = 2;
    r.settings.colour = 1;
    DisplayRequest(&r);
    std::vector<KeyEntry> keys;
    ASSERT_TRUE(SpinUntil([&] {
        for (const KeyEntry& k : DrainKeys(screen->Keys())) keys.push_back(k);
        return !keys.empty();
    }));
    EXPECT_EQ(backend.journal.opened.scale, 50);
    EXPECT_EQ(backend.journal.opened.copies, 2);
    EXPECT_EQ(backend.journal.calls.size(), 5u);
    EXPECT_EQ(keys[0].keyCode, KEY_COMMAND);
    EXPECT_EQ(keys[0].shift, kCommandAutoProgram);
    EXPECT_EQ(keys[0].character, 1);
}

TEST_F(ImageWindowTest, PrintOrderGoesToAVisiblePrintTarget) {
    struct Target : pui::MessageHandler {
        std::intptr_t OnMessage(pui::WindowHandle, std::uint32_t m, std::uintptr_t w,
                                std::intptr_t p) override {
            if (m == pui::msgCommand && w == kPrintOrderCommand)
                order = *reinterpret_cast<const PrinterSettingsBlock*>(p);
            return 0;
        }
        PrinterSettingsBlock order;
    } target;
    const pui::WindowHandle t = pui::CreateTopLevelWindow(pui::WindowParams{});
    pui::SetHandler(t, &target);
    pui::SendMessage(image->Handle(), pui::msgCommand, kSetPrintTarget,
                     static_cast<std::intptr_t>(t));
    pui::SendMessage(image->Handle(), pui::msgKeyUp, pui::vk::snapshot, 0);
    EXPECT_TRUE(SpinUntil([&] { return target.order.copies == 3; }));
    EXPECT_STREQ(target.order.name, "Lab Printer");
    EXPECT_TRUE(backend.journal.calls.empty());
    // A hidden target: the image window prints itself.
    pui::ShowWindow(t, pui::ShowCommand::hide);
    pui::SendMessage(image->Handle(), pui::msgKeyUp, pui::vk::snapshot, 0);
    EXPECT_EQ(backend.journal.calls.size(), 5u);
    pui::SetHandler(t, nullptr);
    pui::DestroyWindow(t);
}
