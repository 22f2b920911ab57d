// The image window: a fixed 1024 x 768 window that shows an 8-bit image memory with a 256-entry
// colour table, both written directly by the graphics subsystem's drawing device, and prints it.
// Keys and closing are forwarded to the screen window.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "PC/toolkit/native/nativewindow.h"
#include "platform/ui/printing.h"

#pragma pack(push, 1)
// The description of the image as shown and printed (40 bytes, then the colour table).
struct ImageBitmapHeader {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: top row first
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 8;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::int32_t xPelsPerMeter = 2048;
    std::int32_t yPelsPerMeter = 2048;
    std::uint32_t coloursUsed = 0;
    std::uint32_t coloursImportant = 0;
};
struct ImageBitmapInfo {
    ImageBitmapHeader header;
    platform::ui::BgrxEntry colours[256];
};
#pragma pack(pop)
static_assert(sizeof(ImageBitmapHeader) == 40);
static_assert(sizeof(ImageBitmapInfo) == 1064);

// Window commands of the image window (identifier in the message word).
enum ImageWindowCommand : std::uint32_t {
    kImageMoved = 256,      // sent to the companion after a move to a left edge on 4 pixels
    kSetCompanion = 257,    // param: a window
    kSetPrintTarget = 258,  // param: a window
    kSnapLeftEdge = 1033,
    kPrintOrderCommand = 3001,  // sent to the print target with the address of the print order
};

class ImageWindow : public NativeWindow {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;
    static constexpr int kGuardRows = 32;
    static constexpr int kSectionRows = kHeight + 2 * kGuardRows;
    static constexpr char kDocumentName[] = "Corvane Image";

    ImageWindow();
    ~ImageWindow() override;

    std::intptr_t OnMessage(NativeHandle window, std::uint32_t message, std::uintptr_t word,
                            std::intptr_t param) override;
    int Create(RequestRecord* record) override;
    int DrawIntoImage(RequestRecord* record) override;

    // GUI thread.
    void Paint(const platform::ui::PaintRequest& request);
    void PrintThroughDialog(bool autoProgram);
    void PrintWithSettings();
    // Prints the image on the job; a failure after the document started cancels it.
    void PrintImage(platform::ui::PrintDevice& device);
    void InvertOverlayColours();
    // Core thread (DR_PRINT_SETTINGS): waits, without stopping the core, while a print dialog is
    // open or an Auto Program choice is pending, then hands out the chosen printer.
    int PrintSettings(RequestRecord* record);

    // The left edge a move is snapped to.
    static int SnappedLeft(int left) { return left / 4 * 4 + 4; }
    // The printed size of the image on a page of W x H device pixels (top left, aspect kept).
    static platform::ui::Rect PrintedArea(int pageWidth, int pageHeight);

    std::uint8_t* Pixels() { return pixels_; }
    platform::ui::BgrxEntry* ColourTable() { return bitmapInfo_.colours; }
    const ImageBitmapInfo& BitmapInfo() const { return bitmapInfo_; }
    int PrintState() const { return printState_.load(); }
    NativeHandle Companion() const { return companion_; }
    NativeHandle PrintTarget() const { return printTarget_; }
    const PrinterSettingsBlock& PrinterSettings() const { return printerSettings_; }
    const PrinterSettingsBlock& PrintOrder() const { return printOrder_; }
    const platform::ui::Rect& LastPaint() const { return lastPaint_; }

private:
    void ForwardKey(std::uint32_t message, std::uintptr_t word, std::intptr_t param);

    std::uint8_t* pixels_ = nullptr;
    ImageBitmapInfo bitmapInfo_;
    std::vector<std::uint8_t> section_;
    NativeHandle companion_ = 0;
    NativeHandle printTarget_ = 0;
    platform::ui::Rect windowRect_;
    std::atomic<int> printState_{0};
    PrinterSettingsBlock printerSettings_;
    PrinterSettingsBlock printOrder_;
    platform::ui::Rect lastPaint_;
};

// Printer settings between the block form and the platform's form.
PrinterSettingsBlock ToSettingsBlock(const platform::ui::PrinterSettings& settings);
platform::ui::PrinterSettings FromSettingsBlock(const PrinterSettingsBlock& block);
