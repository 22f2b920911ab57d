#include "PC/offline/imagecontext.h"

#include <algorithm>
#include <cstdio>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grpointer.h"
#include "PC/graphics/device/surfaceview.h"
#include "PC/offline/offlinedisplay.h"
#include "PC/offline/offlinerender.h"
#include "System/servicetrace.h"

namespace {

using Labels = OfflineDisplaySettings::PlotLabels;
using PlotType = OfflineDisplaySettings::PlotType;

// The drawing objects the screens share for the whole run: the screen port, the listing port
// with its writer and the colour-bar port with its pen and writer.
struct ScreenObjects {
    GrPort screenPort{0, 0};
    GrPen screenPen{screenPort, 255};
    GrPort listingPort{100, 200};
    GrText listingText{listingPort, 3, 255, 10, 10, 0, 0, 240};
    GrPort barPort{700, 200};
    GrPen barPen{barPort, 243};
    GrText barText{barPort, 3, 243, 10, 10, 0, 0, 240};
};

ScreenObjects& Screen() {
    static ScreenObjects objects;
    return objects;
}

// The legend area: every row from 32 up to the image's top edge and 16 rows above it.
constexpr std::int16_t kLegendBottom = 32;
constexpr std::int16_t kLegendTop = OfflineImageContext::kImageY + 527;
constexpr std::int16_t kScreenRight = 1023;
// The strips of the note and of the file name, and the listing's place in its port.
constexpr std::int16_t kNoteY = 60;
constexpr std::int16_t kFileNameY = 40;
constexpr std::int32_t kFileNameWidth = 480;
constexpr std::int16_t kListingX = 550;
constexpr std::int16_t kListingY = 100;
constexpr std::int16_t kListingStep = 20;
// The screen's background (as the offline screen is cleared).
constexpr std::int16_t kBackground = 254;

// The bar's highest row in colour-bar port coordinates, level with the image's second row from
// the top; the bar has 240 rows, the lowest table colour in its lowest row.
std::int16_t BarHigh() {
    return static_cast<std::int16_t>(OfflineImageContext::kImageY + 510 -
                                     Screen().barPort.YOrigin());
}

}  // namespace

void DrawClippedText(GrText& writer, std::int16_t x, std::int16_t y, const std::string& text,
                     std::int32_t maxWidth) {
    std::string shown = text;
    std::int32_t width = 0, height = 0;
    writer.Measure(shown.c_str(), width, height);
    while (!shown.empty() && width > maxWidth) {
        shown.pop_back();
        writer.Measure(shown.c_str(), width, height);
    }
    if (!shown.empty()) writer.Draw(x, y, 0, shown.c_str());
}

// ---- OfflineImageContext ----------------------------------------------------------------------

OfflineImageContext::OfflineImageContext() : OfflineImageContext(OL) {}

OfflineImageContext::OfflineImageContext(std::int32_t id)
    : OfflineContext(id),
      smallText_(Screen().screenPort, 3, 243, 10, 10, 0, 0, 240),
      largeText_(Screen().screenPort, 0, 243, 20, 20, 0) {}

OfflineImageContext::~OfflineImageContext() = default;

void OfflineImageContext::StartScreen(int menuTables) {
    OfflineContext::Start();
    ServiceNoteOnce("OfflineImageContext menus",
                    "OfflineImageContext: the %d graphic menu tables of the screen are not "
                    "prepared yet\n",
                    menuTables);
}

void OfflineImageContext::Start() {
    TraceServiceCall("OfflineImageContext::Start");
    StartScreen(18);
    Show(false, nullptr);
}

void OfflineImageContext::OpenCurrentFile(int) { Show(false, nullptr); }

void OfflineImageContext::Show(bool rotate, const OfflineImage* image) {
    ApplyOfflineColors();
    DrawImage(true, rotate, image);
    setCurrentCommand(kTopViewCommand);
}

void OfflineImageContext::DrawImage(bool labels, bool rotate, const OfflineImage* given) {
    OfflineImage current;
    if (given == nullptr && !CurrentOfflineImage(current)) {
        ServiceNoteOnce("OfflineImageContext no image",
                        "OfflineImageContext: no off-line image is current; nothing is drawn\n");
        ClearLegend();
        return;
    }
    const OfflineImage& image = given != nullptr ? *given : current;
    const OfflineDisplaySettings s = OfflineDisplay();
    const std::int32_t magnification = ImageMagnification(image);
    const float range = ImageHeightRange(image).value;
    const std::int32_t rotation = rotate ? s.rotation : 0;
    if (s.plotLabels == Labels::kNone) {
        ClearLegend();
    } else {
        if (labels) {
            ClearLegend();
            const FrameCorners frame = PlotValues(image.data, image.columns, kImageSize, rotation,
                                                  magnification, 0, imagePort_);
            // The top view's frame labels its two edges with the scan size.
            const ImageSpan span = ImageScanSpan(image);
            DrawPlotFrame(frame, 0, span.value, range, "", span.units.c_str());
        } else if (s.tvPlotType == PlotType::kIlluminate) {
            DrawColorBar(0, &image);
        }
        if (s.tvPlotType == PlotType::kHeight)
            DrawColorBar(range, &image);
        else if (s.tvPlotType == PlotType::kEqualArea)
            DrawColorBar(-1, &image);
        DrawLabels(image);
    }
    DrawImageData(image, rotation, magnification, s.illumination, s.tvPlotType - 1);
}

void OfflineImageContext::Redraw(const OfflineImage& image) {
    const OfflineDisplaySettings s = OfflineDisplay();
    const float range = ImageHeightRange(image).value;
    if (s.plotLabels != Labels::kNone) {
        DrawColorBar(s.tvPlotType == PlotType::kHeight      ? range
                     : s.tvPlotType == PlotType::kEqualArea ? -1.0f
                                                            : 0.0f,
                     &image);
        DrawLabels(image);
    } else {
        ClearLegend();
    }
    RedrawOfflineImage(imagePort_, {image.data, image.columns, image.rows}, kImageSize, kImageSize,
                       0, ImageMagnification(image), s.illumination, s.tvPlotType - 1);
}

void OfflineImageContext::DrawLabels(const OfflineImage& image) {
    const std::int32_t labels = OfflineDisplay().plotLabels;
    const std::int16_t x0 = imagePort_.XOrigin();
    const std::string note = ImageNote(image);
    if (labels == Labels::kBigNote) {
        if (!note.empty()) DrawClippedText(largeText_, x0, kNoteY, note, kScreenRight - x0);
        return;
    }
    if (labels != Labels::kAll) return;
    DrawListing(image);
    if (!note.empty()) DrawClippedText(smallText_, x0, kNoteY, note, kScreenRight - x0);
    if (!image.fileName.empty())
        DrawClippedText(smallText_, x0, kFileNameY, image.fileName, kFileNameWidth);
}

void OfflineImageContext::DrawListing(const OfflineImage& image) {
    const std::string listing = ImageListing(image, kListingEntries);
    GrText& writer = Screen().listingText;
    writer.SetColors(243, 240);
    std::int16_t y = kListingY;
    for (std::size_t start = 0; start < listing.size(); y -= kListingStep) {
        std::size_t end = listing.find('\n', start);
        if (end == std::string::npos) end = listing.size();
        const std::string line = listing.substr(start, end - start);
        if (!line.empty()) writer.Draw(kListingX, y, 0, line.c_str());
        start = end + 1;
    }
}

void OfflineImageContext::DrawImageData(const OfflineImage& image, std::int32_t rotation,
                                        std::int32_t magnification, std::int32_t illumination,
                                        std::int32_t plotType) {
    DrawOfflineImage(imagePort_, {image.data, image.columns, image.rows}, kImageSize, kImageSize,
                     rotation, magnification, illumination, plotType);
}

void OfflineImageContext::DrawColorBar(float range, const OfflineImage* image) {
    ScreenObjects& screen = Screen();
    const std::int16_t high = BarHigh();
    const std::int16_t low = static_cast<std::int16_t>(high - 239);
    if (range == 0) return;
    const GrPointerAside aside;
    GrPen& pen = screen.barPen;
    pen.SetOperation(0);
    pen.SetModeValue(0);
    pen.SetColor(243);
    pen.Rectangle(32, static_cast<std::int16_t>(low - 1), 64, static_cast<std::int16_t>(high + 1));
    pen.SetModeValue(1);
    for (std::int16_t y = low; y <= high; ++y) {
        pen.SetColor(static_cast<std::int16_t>(y - low));
        pen.Line(33, y, 64, y);
    }
    pen.SetModeValue(0);
    pen.SetColor(243);
    GrText& writer = screen.barText;
    if (range < 0) {
        writer.Draw(70, static_cast<std::int16_t>(low - 8), 0, "MIN");
        writer.Draw(70, static_cast<std::int16_t>(high - 8), 0, "MAX");
        return;
    }
    // Labels at the lowest row, the middle and just above the highest, each centred on its row.
    const ImageRange units = image != nullptr ? ImageHeightRange(*image) : ImageRange{};
    for (int i = 0; i <= 10; i += 5) {
        float value = static_cast<float>(i) * range / 10;
        const char* rescaled = RescaleCurrentUnits(units.zScaleUnits, value);
        char text[64];
        std::snprintf(text, sizeof text, "%.1f %s", static_cast<double>(value),
                      rescaled != nullptr ? rescaled : units.units.c_str());
        writer.Draw(70, static_cast<std::int16_t>(low + 24 * i - 8), 0, text);
    }
}

void OfflineImageContext::SetColorBarOrigin(std::int16_t x, std::int16_t y) {
    Screen().barPort.Set(x, y);
}

void OfflineImageContext::ClearLegend() {
    const GrPointerAside aside;
    // A plain copy of the background, so that the overlay colours of old labels go too.
    GrPen& pen = Screen().screenPen;
    pen.SetOperation(0);
    pen.SetModeValue(2);
    pen.SetColor(kBackground);
    pen.FillRect(0, kLegendBottom, kScreenRight, kLegendTop);
}

void OfflineImageContext::ClipToImage() {
    const GrPointerAside aside;
    imagePen_.SetModeValue(0);
}

void OfflineImageContext::DrawRotatedText(std::int16_t x, std::int16_t y, std::int16_t align,
                                          const char* text, std::int16_t colour,
                                          std::int16_t angle) {
    smallText_.SetColors(colour, 240);
    smallText_.SetAngle(angle);
    smallText_.Draw(x, y, align, text);
    smallText_.SetAngle(0);
}

void OfflineImageContext::DrawLargeText(std::int16_t x, std::int16_t y, std::int16_t align,
                                        const char* text) {
    largeText_.Draw(x, y, align, text);
}

// ---- OfflineBigImageContext -------------------------------------------------------------------

OfflineBigImageContext::OfflineBigImageContext() : OfflineImageContext(OL1BIG) {}

OfflineBigImageContext::~OfflineBigImageContext() = default;

void OfflineBigImageContext::Start() {
    TraceServiceCall("OfflineBigImageContext::Start");
    StartScreen(1);
    Show(false, nullptr);
}

void OfflineBigImageContext::DrawImageData(const OfflineImage& image, std::int32_t rotation,
                                           std::int32_t magnification, std::int32_t illumination,
                                           std::int32_t plotType) {
    std::int32_t width = 0, height = 0;
    ImageValidWindow(image, width, height);
    DrawOfflineImage(ImagePort(), {image.data, image.columns, image.rows},
                     std::min(width, kImageSize), std::min(height, kImageSize), rotation,
                     magnification, illumination, plotType);
}

// ---- the context switch ------------------------------------------------------------------------

DataContext* MakeOfflineImageContext(std::int32_t id) {
    if (id == DataContext::OL) return new OfflineImageContext();
    if (id == DataContext::OL1BIG) return new OfflineBigImageContext();
    return nullptr;
}

void RegisterOfflineImageContexts(void (*setMaker)(std::int32_t id, ContextMakerFn make)) {
    if (setMaker == nullptr) return;
    setMaker(DataContext::OL, &MakeOfflineImageContext);
    setMaker(DataContext::OL1BIG, &MakeOfflineImageContext);
}
