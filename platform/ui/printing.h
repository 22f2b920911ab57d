// Printers, the print dialog and print jobs. The default backend is the system's printing
// (Qt print support); tests put in a backend of their own, for instance one that prints to PDF.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/uitypes.h"

namespace platform::ui {

// Printer settings as the program keeps them: the printer's name and the usual device-mode
// fields (orientation 1 portrait, 2 landscape; scale in percent; copies; colour 1 mono, 2 colour).
struct PrinterSettings {
    std::string name;
    int orientation = 1;
    int scale = 100;
    int copies = 1;
    int colour = 1;
};

// A print job on one printer: a document of pages.
class PrintDevice {
public:
    virtual ~PrintDevice();
    virtual bool CanTransferBitmaps() const { return true; }
    virtual bool StartDocument(const char* documentName) = 0;
    virtual bool StartPage() = 0;
    // The printable page in device pixels.
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    // Draws an 8-bit image stretched to the target rectangle (plain copy, no smoothing).
    virtual bool DrawIndexed8(const std::uint8_t* pixels, int width, int height, int stride,
                              const BgrxEntry* table, const Rect& target) = 0;
    // Draws one line of cp1252 text in the fixed-pitch face, its characters `pixelHeight` high,
    // the top of the line at (x, y). False when the job cannot draw text.
    virtual bool DrawTextLine(const char* /*text*/, int /*length*/, int /*x*/, int /*y*/,
                              int /*pixelHeight*/) {
        return false;
    }
    virtual bool EndPage() = 0;
    virtual bool EndDocument() = 0;
    // Cancels the document after a failure; nothing is printed.
    virtual void AbortDocument() = 0;
};

enum class PrintDialogEnd { print, cancel };

struct PrintDialogRequest {
    WindowHandle owner = 0;
    WindowHandle centreOn = 0;       // the dialog is centred on this window's outer rectangle
    bool autoProgramButton = false;  // one more button, "Auto Program"
    PrinterSettings settings;        // in: the printer and its settings; out: the chosen ones
    // Called when the dialog is up, and when "Auto Program" is pressed (the dialog then ends as
    // if Print had been pressed).
    std::function<void()> onStart;
    std::function<void()> onAutoProgram;
};

class PrintBackend {
public:
    virtual ~PrintBackend();
    // The default printer's name; empty when there is none.
    virtual std::string DefaultPrinterName() = 0;
    // The printer's default settings; false when the printer cannot be opened.
    virtual bool PrinterDefaults(const std::string& name, PrinterSettings& settings) = 0;
    // A job on the printer with the settings; null when it cannot be made.
    virtual std::unique_ptr<PrintDevice> OpenPrinter(const PrinterSettings& settings) = 0;
    // The modal dialog on the GUI thread; with Print, `device` is a job on the chosen printer.
    virtual PrintDialogEnd RunPrintDialog(PrintDialogRequest& request,
                                          std::unique_ptr<PrintDevice>& device) = 0;
};

// The backend in use: the system's unless one was set.
PrintBackend& Printing();
// Sets the backend (tests); null restores the system's. The caller keeps ownership.
void SetPrintBackend(PrintBackend* backend);

// A job that writes a PDF file with a page of the given size in device pixels at `dpi` (tests).
std::unique_ptr<PrintDevice> MakePdfPrintDevice(const std::string& path, int pageWidthPx,
                                                int pageHeightPx, int dpi);

}  // namespace platform::ui
