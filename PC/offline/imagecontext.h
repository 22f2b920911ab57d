// The offline image screens: the ordinary offline screen (context OL) and the one-big-image
// screen (OL1BIG). Each shows the current offline image at 512 x 512 (the big screen at its
// valid-data size, at most 512 each way) with the colour bar beside it, the file name and note
// below it and the listing of header entries to its right, as the offline list's display
// entries ask. Leaving the context (deleting it) saves offline.par, as every offline context
// does.
//
// Screen layout (device pixels, y upward): the image port's origin is (48, 176); the colour-bar
// port's (700, 200), its bar 240 rows high with its top row level with the image's second row
// from the top; the listing port's (100, 200). The colour bar, the text drawing and the clip to
// the image are also drawn by other offline views, so they are reachable without a context.
#pragma once
#include <cstdint>
#include <string>

#include "PC/graphics/device/grpen.h"
#include "PC/graphics/device/grtext.h"
#include "PC/offline/offline.h"
#include "PC/offline/offlineimage.h"

class data_plist;

class OfflineImageContext : public OfflineContext {
public:
    static constexpr std::int16_t kImageX = 48;
    static constexpr std::int16_t kImageY = 176;
    static constexpr std::int32_t kImageSize = 512;
    static constexpr std::int32_t kListingEntries = 8;
    // The offline command this screen records as current: "Top View".
    static constexpr int kTopViewCommand = 2;

    OfflineImageContext();
    ~OfflineImageContext() override;

    // The offline context's start (the offline screen), then the image shown.
    void Start() override;
    // The current file changed: it is shown.
    void OpenCurrentFile(int how) override;

    // Applies the offline colours and draws the image (the current one when null) with its
    // labels; the current offline command becomes "Top View".
    virtual void Show(bool rotate, const OfflineImage* image);
    // Draws legend and image again after a display setting changed.
    virtual void Redraw(const OfflineImage& image);
    // The legend by "Plot labels" and "TV Plot Type", then the image data. With the labels flag
    // the legend is cleared and the plot frame drawn first. Rotated by "Rotation" when asked.
    virtual void DrawImage(bool labels, bool rotate, const OfflineImage* image);
    // Note, file name and listing as "Plot labels" asks ("All", "Big Note").
    virtual void DrawLabels(const OfflineImage& image);
    // The listing of the image's header entries, right of the image.
    virtual void DrawListing(const OfflineImage& image);
    // The image through the renderer at 512 x 512.
    virtual void DrawImageData(const OfflineImage& image, std::int32_t rotation,
                               std::int32_t magnification, std::int32_t illumination,
                               std::int32_t plotType);

    // The colour bar of a height range in the units of the list's "Z magnify image": range 0
    // draws no bar, a negative range the equal-area bar ("MIN" and "MAX").
    static void DrawColorBar(float range, const OfflineImage* image);
    // Moves the colour-bar port (the Top View and the parameter listing move it aside).
    static void SetColorBarOrigin(std::int16_t x, std::int16_t y);
    // Erases the legend area round the image (the image too: it is drawn again after).
    static void ClearLegend();
    // The image pen, ready to draw inside the image (mode 0, colour 0); a pen has no clip of its
    // own, so callers keep inside (0, 0)-(511, 511) of the image port.
    void ClipToImage();
    // Text in the small writer in the colour at an angle (the angle is reset afterwards).
    void DrawRotatedText(std::int16_t x, std::int16_t y, std::int16_t align, const char* text,
                         std::int16_t colour, std::int16_t angle);
    // Text in the large writer.
    void DrawLargeText(std::int16_t x, std::int16_t y, std::int16_t align, const char* text);

    GrPort& ImagePort() { return imagePort_; }
    GrPen& ImagePen() { return imagePen_; }

protected:
    explicit OfflineImageContext(std::int32_t id);

    // The offline screen's start step and the menu preparation of this screen.
    void StartScreen(int menuTables);

private:
    GrPort imagePort_{kImageX, kImageY};
    GrPen imagePen_{imagePort_, 255};
    GrText smallText_;
    GrText largeText_;
};

class OfflineBigImageContext : public OfflineImageContext {
public:
    OfflineBigImageContext();
    ~OfflineBigImageContext() override;

    void Start() override;
    // The image at its "Valid data len X" x "Valid data len Y", each at most 512.
    void DrawImageData(const OfflineImage& image, std::int32_t rotation, std::int32_t magnification,
                       std::int32_t illumination, std::int32_t plotType) override;
};

// Draws the text left-aligned at (x, y) with as many of its characters as fit in maxWidth
// pixels; the texts that the screen clips to a strip go through it.
void DrawClippedText(GrText& writer, std::int16_t x, std::int16_t y, const std::string& text,
                     std::int32_t maxWidth);

// The makers of the two contexts for the context switch (null for other ids), and their
// registration with it.
DataContext* MakeOfflineImageContext(std::int32_t id);
void RegisterOfflineImageContexts(void (*setMaker)(std::int32_t id, ContextMakerFn make));
