#include "platform/ui/printing.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <atomic>

#include "platform/ui/font.h"
#include "platform/ui/qtsupport.h"
#include "platform/ui/window.h"

namespace platform::ui {

PrintDevice::~PrintDevice() = default;
PrintBackend::~PrintBackend() = default;

namespace {

QString NameOf(const std::string& s) { return QString::fromLatin1(s.c_str()); }

// A job on a QPrinter; the first page starts with the document.
class QtPrintDevice final : public PrintDevice {
public:
    QtPrintDevice(std::unique_ptr<QPrinter> printer, int scale)
        : printer_(std::move(printer)), scale_(scale > 0 ? scale : 100) {}
    ~QtPrintDevice() override {
        if (painter_.isActive()) painter_.end();
    }

    bool StartDocument(const char* documentName) override {
        printer_->setDocName(QString::fromLatin1(documentName ? documentName : ""));
        if (!painter_.begin(printer_.get())) return false;
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        // The scale of the settings: the page holds more (or less) at the same device size.
        if (scale_ != 100) painter_.scale(scale_ / 100.0, scale_ / 100.0);
        pages_ = 0;
        return true;
    }
    bool StartPage() override {
        if (!painter_.isActive()) return false;
        if (pages_++ == 0) return true;
        return printer_->newPage();
    }
    int PageWidth() const override { return printer_->width() * 100 / scale_; }
    int PageHeight() const override { return printer_->height() * 100 / scale_; }
    bool DrawIndexed8(const std::uint8_t* pixels, int width, int height, int stride,
                      const BgrxEntry* table, const Rect& target) override {
        if (!painter_.isActive() || pixels == nullptr || table == nullptr) return false;
        QImage image(pixels, width, height, stride, QImage::Format_Indexed8);
        QList<QRgb> colours(256);
        for (int i = 0; i < 256; ++i)
            colours[i] = qRgb(table[i].red, table[i].green, table[i].blue);
        image.setColorTable(colours);
        painter_.drawImage(QRect(target.left, target.top, target.Width(), target.Height()), image);
        return true;
    }
    bool DrawTextLine(const char* text, int length, int x, int y, int pixelHeight) override {
        if (!painter_.isActive() || text == nullptr || length < 0 || pixelHeight <= 0) return false;
        // The shipped fixed face, whatever fonts the machine has.
        const FontHandle handle = CreateFontByHeight(pixelHeight, true);
        if (handle == 0) return false;
        const QFont font = QFontOf(handle);
        DeleteFont(handle);
        painter_.setFont(font);
        painter_.setPen(Qt::black);
        const QFontMetrics metrics(font, printer_.get());
        painter_.drawText(QPoint(x, y + metrics.ascent()), FromCp1252(text, length));
        return true;
    }
    bool EndPage() override {
        return painter_.isActive() && printer_->printerState() != QPrinter::Error;
    }
    bool EndDocument() override {
        if (!painter_.isActive()) return false;
        return painter_.end() && printer_->printerState() != QPrinter::Error;
    }
    void AbortDocument() override {
        printer_->abort();
        if (painter_.isActive()) painter_.end();
    }

private:
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    int scale_;
    int pages_ = 0;
};

void Apply(QPrinter& printer, const PrinterSettings& s) {
    printer.setPageOrientation(s.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setColorMode(s.colour == 2 ? QPrinter::Color : QPrinter::GrayScale);
    printer.setCopyCount(s.copies > 0 ? s.copies : 1);
}

void ReadBack(const QPrinter& printer, PrinterSettings& s) {
    s.name = printer.printerName().toLatin1().toStdString();
    s.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    s.colour = printer.colorMode() == QPrinter::Color ? 2 : 1;
    s.copies = printer.copyCount();
}

class QtPrintBackend final : public PrintBackend {
public:
    std::string DefaultPrinterName() override {
        return QPrinterInfo::defaultPrinterName().toLatin1().toStdString();
    }

    bool PrinterDefaults(const std::string& name, PrinterSettings& settings) override {
        const QPrinterInfo info = QPrinterInfo::printerInfo(NameOf(name));
        if (info.isNull()) return false;
        settings = PrinterSettings{};
        settings.name = name;
        settings.colour = info.defaultColorMode() == QPrinter::Color ? 2 : 1;
        return true;
    }

    std::unique_ptr<PrintDevice> OpenPrinter(const PrinterSettings& settings) override {
        const QPrinterInfo info = QPrinterInfo::printerInfo(NameOf(settings.name));
        if (info.isNull()) return nullptr;
        auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        Apply(*printer, settings);
        return std::make_unique<QtPrintDevice>(std::move(printer), settings.scale);
    }

    PrintDialogEnd RunPrintDialog(PrintDialogRequest& request,
                                  std::unique_ptr<PrintDevice>& device) override {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
            return PrintDialogEnd::cancel;
        const QPrinterInfo info = QPrinterInfo::printerInfo(NameOf(request.settings.name));
        auto printer = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                     : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        Apply(*printer, request.settings);
        printer->setFromTo(1, 1);
        QPrintDialog dialog(printer.get());
        dialog.setWindowTitle(QStringLiteral("Print"));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dialog.setMinMax(1, 1);
        if (request.autoProgramButton) {
            if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
                QPushButton* button =
                    box->addButton(QStringLiteral("Auto Program"), QDialogButtonBox::ActionRole);
                QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &request] {
                    if (request.onAutoProgram) request.onAutoProgram();
                    dialog.accept();
                });
            }
        }
        Rect outer;
        if (request.centreOn != 0 && GetWindowRect(request.centreOn, outer)) {
            dialog.adjustSize();
            const QSize size = dialog.size();
            dialog.move((outer.left + outer.right) / 2 - size.width() / 2,
                        (outer.top + outer.bottom) / 2 - size.height() / 2);
        }
        if (request.onStart) request.onStart();
        const bool print = dialog.exec() == QDialog::Accepted;
        ReadBack(*printer, request.settings);
        if (!print) return PrintDialogEnd::cancel;
        device = std::make_unique<QtPrintDevice>(std::move(printer), request.settings.scale);
        return PrintDialogEnd::print;
    }
};

std::atomic<PrintBackend*> backend{nullptr};

}  // namespace

PrintBackend& Printing() {
    static QtPrintBackend system;
    PrintBackend* b = backend.load();
    return b != nullptr ? *b : system;
}

void SetPrintBackend(PrintBackend* b) { backend.store(b); }

std::unique_ptr<PrintDevice> MakePdfPrintDevice(const std::string& path, int pageWidthPx,
                                                int pageHeightPx, int dpi) {
    if (dpi <= 0 || pageWidthPx <= 0 || pageHeightPx <= 0) return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromLocal8Bit(path.c_str()));
    printer->setResolution(dpi);
    printer->setFullPage(true);
    printer->setPageSize(QPageSize(
        QSizeF(static_cast<double>(pageWidthPx) / dpi, static_cast<double>(pageHeightPx) / dpi),
        QPageSize::Inch));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    return std::make_unique<QtPrintDevice>(std::move(printer), 100);
}

}  // namespace platform::ui
