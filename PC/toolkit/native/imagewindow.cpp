#include "PC/toolkit/native/imagewindow.h"

#include <algorithm>
#include <cstring>

#include "PC/toolkit/native/corewait.h"
#include "PC/toolkit/native/keytranslate.h"
#include "PC/toolkit/native/nativedraw.h"
#include "System/debug.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/surface.h"

namespace ui = platform::ui;

namespace {

constexpr char kPostFailed[] = "PostMessage failed\n";

NativeHandle ScreenHandle() {
    ScreenWindow* s = ScreenWindowObject();
    return s != nullptr ? s->Handle() : 0;
}

}  // namespace

PrinterSettingsBlock ToSettingsBlock(const ui::PrinterSettings& s) {
    PrinterSettingsBlock b;
    std::strncpy(b.name, s.name.c_str(), sizeof b.name - 1);
    b.orientation = static_cast<std::int16_t>(s.orientation);
    b.scale = static_cast<std::int16_t>(s.scale);
    b.copies = static_cast<std::int16_t>(s.copies);
    b.colour = static_cast<std::int16_t>(s.colour);
    return b;
}

ui::PrinterSettings FromSettingsBlock(const PrinterSettingsBlock& b) {
    ui::PrinterSettings s;
    s.name.assign(b.name, strnlen(b.name, sizeof b.name));
    s.orientation = b.orientation;
    s.scale = b.scale;
    s.copies = b.copies;
    s.colour = b.colour;
    return s;
}

ImageWindow::ImageWindow() {
    width_ = kWidth;
    height_ = kHeight;
    std::memset(bitmapInfo_.colours, 0, sizeof bitmapInfo_.colours);
}

ImageWindow::~ImageWindow() = default;

int ImageWindow::Create(RequestRecord* record) {
    auto* r = static_cast<ImageCreateRecord*>(record);
    ui::WindowParams p;
    p.title = r->title != nullptr ? r->title : "";
    p.left = r->x;
    p.top = r->y;
    p.clientWidth = kWidth;
    p.clientHeight = kHeight;
    p.minimized = (r->flags & 1) != 0;
    p.sizable = false;
    const NativeHandle h = ui::CreateTopLevelWindow(p);
    if (h == 0) return 0;
    Attach(h);
    // The whole memory, guard rows included, first; then the header of the visible image.
    bitmapInfo_.header.width = kWidth;
    bitmapInfo_.header.height = -kSectionRows;
    bitmapInfo_.header.imageSize = kSectionRows * kWidth;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        bitmapInfo_.colours[i] = ui::BgrxEntry{v, v, v, 0};
    }
    section_.assign(static_cast<std::size_t>(kSectionRows) * kWidth, 0);
    pixels_ = section_.data() + static_cast<std::size_t>(kGuardRows) * kWidth;
    bitmapInfo_.header.height = -kHeight;
    bitmapInfo_.header.imageSize = kHeight * kWidth;
    std::memset(bitmapInfo_.colours, 0, sizeof bitmapInfo_.colours);
    r->window = h;
    r->pixels = pixels_;
    r->colourTable = bitmapInfo_.colours;
    r->mouseRing = &mouseRing_;
    SetImageWindowObject(this);
    return 1;
}

void ImageWindow::ForwardKey(std::uint32_t, std::uintptr_t word, std::intptr_t param) {
    const NativeHandle screen = ScreenHandle();
    if (screen == 0) return;
    const int key = static_cast<int>(word);
    bool posted = true;
    if (key == ui::vk::pause) {
        posted = ui::PostMessage(screen, ui::msgKeyDown, word, param);
    } else if (key == ui::vk::left || key == ui::vk::right || key == ui::vk::up ||
               key == ui::vk::down) {
        posted = ui::PostMessage(screen, ui::msgCommand, KEY_FORWARDED, key);
    }
    if (!posted) Debug("%s", kPostFailed);
}

std::intptr_t ImageWindow::OnMessage(NativeHandle window, std::uint32_t message,
                                     std::uintptr_t word, std::intptr_t param) {
    switch (message) {
    case ui::msgMove: {
        ui::GetWindowRect(hwnd_, windowRect_);
        if (windowRect_.left % 4 != 0) {
            ui::SendMessage(hwnd_, ui::msgCommand, kSnapLeftEdge, 0);
        } else if (companion_ != 0 && ui::IsWindow(companion_)) {
            ui::SendMessage(companion_, ui::msgCommand, kImageMoved, 0);
        }
        NativeWindow::OnMessage(window, message, word, param);
        return 0;
    }
    case ui::msgSize:
    case ui::msgChar:
    case ui::msgDeadChar: return 0;
    case ui::msgPaint: {
        const auto* req = reinterpret_cast<const ui::PaintRequest*>(param);
        if (req != nullptr) Paint(*req);
        return 0;
    }
    case ui::msgClose:
        if (const NativeHandle screen = ScreenHandle(); screen != 0)
            ui::PostMessage(screen, ui::msgClose, word, param);
        return 0;
    case ui::msgGetMinMaxInfo: {
        auto* mm = reinterpret_cast<ui::MinMaxInfo*>(param);
        mm->minTrackWidth = mm->maxTrackWidth = kWidth + frameWidth_;
        mm->minTrackHeight = mm->maxTrackHeight = kHeight + frameHeight_;
        return 0;
    }
    case ui::msgSysKeyDown:
        if (!hasFocus_) return ui::DefaultMessage(window, message, word, param);
        [[fallthrough]];
    case ui::msgKeyDown: ForwardKey(message, word, param); return 0;
    case ui::msgSysKeyUp:
        if (!hasFocus_) return ui::DefaultMessage(window, message, word, param);
        [[fallthrough]];
    case ui::msgKeyUp:
        if (static_cast<int>(word) == ui::vk::snapshot) PrintThroughDialog(false);
        altAlone_ = false;
        return 0;
    case ui::msgSysChar:
    case ui::msgSysDeadChar:
        if (!hasFocus_) return ui::DefaultMessage(window, message, word, param);
        return 0;
    case ui::msgCommand:
        switch (static_cast<std::uint32_t>(word)) {
        case kSetCompanion: companion_ = static_cast<NativeHandle>(param); return 0;
        case kSetPrintTarget: printTarget_ = static_cast<NativeHandle>(param); return 0;
        case kSnapLeftEdge: {
            ui::Rect outer;
            if (ui::GetWindowRect(hwnd_, outer))
                ui::MoveWindow(hwnd_, SnappedLeft(outer.left), outer.top);
            return 0;
        }
        case kCommandE109:
        case kCommandAutoProgram:
            if (const NativeHandle screen = ScreenHandle(); screen != 0)
                ui::SendMessage(screen, ui::msgCommand, word, param);
            return 0;
        default: return ui::DefaultMessage(window, message, word, param);
        }
    case GM_PRINTDIALOG: PrintThroughDialog(true); return 0;
    case GM_PRINTWITH: PrintWithSettings(); return 0;
    default: return NativeWindow::OnMessage(window, message, word, param);
    }
}

void ImageWindow::Paint(const ui::PaintRequest& request) {
    lastPaint_ = request.rect;
    if (pixels_ == nullptr) return;
    ui::PaintIndexed8(request, pixels_, kWidth, kHeight, kWidth, bitmapInfo_.colours);
}

int ImageWindow::DrawIntoImage(RequestRecord* record) {
    const auto* r = static_cast<ImageTextRecord*>(record);
    if (r->text == nullptr || section_.empty()) return 0;
    // y counts upwards from the bottom visible row; the origin is in the whole memory.
    const ui::Transform t = RotationTransform(r->angle, r->x, kHeight - r->y + kGuardRows);
    ui::DrawTextIndexed8(
        section_.data(), kWidth, kSectionRows, kWidth, r->font, r->text,
        static_cast<int>(std::strlen(r->text)), t, static_cast<std::uint8_t>(r->textIndex & 0xFF),
        static_cast<std::uint8_t>(r->backIndex & 0xFF), r->opaque != 0, r->xorMode != 0);
    return 0;
}

void ImageWindow::InvertOverlayColours() {
    for (int i = 240; i < 256; ++i) {
        ui::BgrxEntry& e = bitmapInfo_.colours[i];
        e.red = static_cast<std::uint8_t>(~e.red);
        e.green = static_cast<std::uint8_t>(~e.green);
        e.blue = static_cast<std::uint8_t>(~e.blue);
    }
}

ui::Rect ImageWindow::PrintedArea(int pageWidth, int pageHeight) {
    const double fx = static_cast<double>(pageWidth) / kWidth;
    const double fy = static_cast<double>(pageHeight) / kHeight;
    if (fx > fy) return ui::Rect{0, 0, static_cast<int>(fy * kWidth), pageHeight};
    return ui::Rect{0, 0, pageWidth, static_cast<int>(fx * kHeight)};
}

void ImageWindow::PrintImage(ui::PrintDevice& device) {
    if (!device.CanTransferBitmaps()) return;
    if (!device.StartDocument(kDocumentName)) return;
    // From here on a failure cancels the job, so that no half-made job stays in the spooler.
    if (!device.StartPage()) {
        device.AbortDocument();
        return;
    }
    const ui::Rect area = PrintedArea(device.PageWidth(), device.PageHeight());
    InvertOverlayColours();
    const bool drawn =
        device.DrawIndexed8(pixels_, kWidth, kHeight, kWidth, bitmapInfo_.colours, area);
    InvertOverlayColours();
    if (!drawn || !device.EndPage()) {
        device.AbortDocument();
        return;
    }
    if (!device.EndDocument()) device.AbortDocument();
}

void ImageWindow::PrintThroughDialog(bool autoProgram) {
    ui::PrintBackend& printing = ui::Printing();
    const std::string name = printing.DefaultPrinterName();
    if (name.empty()) {
        ui::MessageBoxOk(hwnd_, "Default Printer Not Found!", "Printer Error");
        Debug("\nPrinter Error: Default Printer Not Found!");
        return;
    }
    ui::PrinterSettings settings;
    if (!printing.PrinterDefaults(name.substr(0, name.find(',')), settings)) return;
    settings.orientation = 2;
    settings.colour = 2;

    ui::PrintDialogRequest request;
    request.owner = hwnd_;
    request.centreOn = ScreenHandle();
    request.autoProgramButton = autoProgram;
    request.settings = settings;
    request.onStart = [this] { printState_.store(2); };
    request.onAutoProgram = [this] {
        if (const NativeHandle screen = ScreenHandle(); screen != 0)
            ui::SendMessage(screen, ui::msgCommand, kCommandAutoProgram, 0);
        printState_.store(1);
    };
    std::unique_ptr<ui::PrintDevice> device;
    const ui::PrintDialogEnd end = printing.RunPrintDialog(request, device);
    printerSettings_ = ToSettingsBlock(request.settings);

    if (end == ui::PrintDialogEnd::print && printState_.load() != 1) {
        if (printTarget_ != 0 && ui::IsWindowVisible(printTarget_)) {
            printOrder_ = printerSettings_;
            ui::PostMessage(printTarget_, ui::msgCommand, kPrintOrderCommand,
                            reinterpret_cast<std::intptr_t>(&printOrder_));
        } else if (device) {
            PrintImage(*device);
        }
    }
    device.reset();
    // The settings are written before the state clears (the core reads them after).
    printState_.store(0, std::memory_order_release);
}

void ImageWindow::PrintWithSettings() {
    ui::PrintBackend& printing = ui::Printing();
    ui::PrinterSettings settings = FromSettingsBlock(printBlock_.settings);
    ui::PrinterSettings defaults;
    if (!printing.PrinterDefaults(settings.name, defaults)) return;
    std::unique_ptr<ui::PrintDevice> device = printing.OpenPrinter(settings);
    if (device) PrintImage(*device);
    device.reset();
    if (const NativeHandle screen = ScreenHandle(); screen != 0)
        ui::SendMessage(screen, ui::msgCommand, kCommandAutoProgram, 1);
}

int ImageWindow::PrintSettings(RequestRecord* record) {
    auto* r = static_cast<PrintSettingsRecord*>(record);
    WaitWhileBusy([this] { return printState_.load(std::memory_order_acquire) != 0; }, 50);
    r->settings = printerSettings_;
    return 1;
}
