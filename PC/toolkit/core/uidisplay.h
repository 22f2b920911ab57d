// The abstract display every window object draws through: screen metrics for layout and the
// drawing and measuring operations, plus the display data and the logic that needs no native
// window (text preparation, 4-bit image packing, colours, patterns, fonts, cell conversion).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PC/toolkit/core/uimap.h"
#include "PC/toolkit/core/uiregion.h"

// Screen identifiers: 0 not shown, 1 the background screen, 0xFFFF the whole display.
constexpr int kNoScreen = 0;
constexpr int kBackgroundScreen = 1;
constexpr int kWholeScreen = 0xFFFF;

// Font words: the font number in the low 12 bits (outside 0..9: font 2); 0x1000 draws an '&'
// literally instead of marking the hot key.
constexpr int kFontLiteral = 0x1000;
constexpr int kFontCount = 10;
int FontNumber(int fontWord);

class UI_DISPLAY {
public:
    UI_DISPLAY(int isText, const char* osName, const char* windowingName);
    virtual ~UI_DISPLAY();
    UI_DISPLAY(const UI_DISPLAY&) = delete;
    UI_DISPLAY& operator=(const UI_DISPLAY&) = delete;

    // ---- Virtual operations (the base draws nothing) ----
    virtual int Ready() { return 1; }
    // 16 triplets of 6-bit red, green, blue.
    virtual void SetPalette(const std::uint8_t* rgb48);
    // pixels: one colour number per byte (low 4 bits), -1 for the palette's background.
    virtual void PutImage(int screenID, int left, int top, int width, int height,
                          const std::int8_t* pixels, const UI_PALETTE* palette, const Region* clip,
                          void** colourHandle, void** monoHandle);
    virtual void MakeImageHandles(int screenID, int width, int height, const std::int8_t* pixels,
                                  const UI_PALETTE* palette, void** colourHandle,
                                  void** monoHandle);
    virtual void ReadImageHandles(int screenID, void* colourHandle, void* monoHandle, int* width,
                                  int* height, std::int8_t** pixels);
    // Angles in degrees, counter-clockwise.
    virtual void Ellipse(int screenID, int x, int y, int startAngle, int endAngle, int xRadius,
                         int yRadius, const UI_PALETTE* palette, bool fill, bool xorDraw,
                         const Region* clip);
    virtual void MakeIconHandle(int screenID, int width, int height, const std::int8_t* pixels,
                                const UI_PALETTE* palette, void** iconHandle);
    virtual void ReadIconHandles(int screenID, void* iconHandle, void* iconHandle2, int* width,
                                 int* height, std::int8_t** pixels);
    virtual void Line(int screenID, int x1, int y1, int x2, int y2, const UI_PALETTE* palette,
                      int width, bool xorDraw, const Region* clip);
    virtual int MapColor(const UI_PALETTE* palette, bool foreground);
    // points: count pairs of x, y.
    virtual void Polygon(int screenID, int count, const int* points, const UI_PALETTE* palette,
                         bool fill, bool xorDraw, const Region* clip);
    virtual void Rectangle(int screenID, int left, int top, int right, int bottom,
                           const UI_PALETTE* palette, int frameWidth, bool fill, bool xorDraw,
                           const Region* clip);
    virtual void MoveXorRectangle(const Region& oldRegion, const Region& newRegion, int spare = 0);
    virtual void DefineRegion(int screenID, int left, int top, int right, int bottom);
    virtual void MoveArea(const Region& region, int newLeft, int newTop, int spare1 = 0,
                          int spare2 = 0);
    // length: -1 for the whole text.
    virtual void DrawText(int screenID, int x, int y, const char* text, const UI_PALETTE* palette,
                          int length, bool opaque, bool xorDraw, const Region* clip, int font);
    virtual int TextHeight(const char* text, int screenID, int font);
    virtual int TextWidth(const char* text, int screenID, int font);
    virtual int LockRegion(int screenID, int left, int top, int right, int bottom);
    virtual int ReleaseRegion(int screenID);
    // state 1 moves the caret; it shows only while (x, y) lies on the screen.
    virtual int PositionCaret(int state, int x, int y);
    virtual int SetCaret(int state, int x, int y, int width, int height, int spare = 0);
    virtual RegionElement* FirstRegion() { return nullptr; }

    // ---- Forms taking a rectangle record ----
    int LockRegion(int screenID, const Region& r) {
        return LockRegion(screenID, r.left, r.top, r.right, r.bottom);
    }
    void Rectangle(int screenID, const Region& r, const UI_PALETTE* palette, int frameWidth,
                   bool fill, bool xorDraw, const Region* clip) {
        Rectangle(screenID, r.left, r.top, r.right, r.bottom, palette, frameWidth, fill, xorDraw,
                  clip);
    }

    // The rectangle limited to the screen and then to the clip; true when something is left.
    bool ClipToScreen(Region& result, const Region* clip, int left, int top, int right,
                      int bottom) const;
    // The clipped area each drawing operation can touch; false when there is nothing to draw.
    bool EllipseArea(Region& result, int x, int y, int xRadius, int yRadius,
                     const Region* clip) const;
    bool LineArea(Region& result, int x1, int y1, int x2, int y2, int width,
                  const Region* clip) const;
    bool PolygonArea(Region& result, int count, const int* points, const Region* clip) const;
    bool TextArea(Region& result, int x, int y, const char* text, int screenID, int font,
                  const Region* clip);

    // Cell coordinates of a window object to pixels: plain cells, or mini-cells (fractions of a
    // cell); without noSpacing a plain-cell region loses the pre- and post-space at top and
    // bottom; negative coordinates count from the right or bottom edge.
    void CellsToPixels(Region& r, bool miniCells, bool noSpacing) const;
    // A region converted before: a negative right left of left (or bottom above top) counts from
    // the edge; a one-line region gets one cell height less spacing (a button grows upward).
    void AdjustConverted(Region& r, bool isButton) const;
    // The reverse of CellsToPixels, for a display reset.
    void PixelsToCells(Region& r, bool miniCells) const;

    std::int32_t installed = 0;
    std::int32_t isText = 0;
    std::int32_t reserved = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t cellWidth = 1;
    std::int32_t cellHeight = 1;
    std::int32_t preSpace = 2;
    std::int32_t postSpace = 2;
    std::int32_t miniNumX = 1;
    std::int32_t miniDenX = 10;
    std::int32_t miniNumY = 1;
    std::int32_t miniDenY = 10;
    std::string osName;
    std::string windowingName;
    struct SaveSlot {
        Region region{-1, -1, -1, -1};
        std::int32_t count = 0;
        std::unique_ptr<std::uint8_t[]> buffer1;
        std::unique_ptr<std::uint8_t[]> buffer2;
    };
    SaveSlot saveSlots[2];
};

// ---- Display data and portable helpers ----

// Copies at most 255 characters into buffer (256 bytes) and ends them; "~" becomes 181 (micro
// sign), "^" 178 (superscript two), "`" 179 (superscript three). Returns buffer.
char* PrepareDisplayText(char* buffer, const char* text);
std::string PrepareDisplayText(const char* text);

// 4-bit packing: two pixels per byte, the first in the high half; each row takes
// ((width + 1) / 2 rounded up to a multiple of 4) bytes; -1 takes the background colour.
int PackedImageStride(int width);
std::vector<std::uint8_t> PackImage4(int width, int height, const std::int8_t* pixels,
                                     int backgroundColour);

// The palette at program start: 16 triplets of 6-bit red, green, blue.
extern const std::uint8_t startPalette[48];
// Each component times 4 (at most 255); colour = red + green * 256 + blue * 65536.
void BuildColourTable(const std::uint8_t* rgb48, std::uint32_t* colours16);

// 15 fill patterns of 10 bytes: a head (1, 8) and 8 rows, most significant bit leftmost.
// Pattern 0 clear, 9 the checkerboard AA/55, the others all set.
constexpr int kPatternCount = 15;
extern const std::uint8_t patternTable[kPatternCount][10];
// The pattern of a palette's fill number (outside 0..14, or no palette: pattern 1).
const std::uint8_t* PatternOf(const UI_PALETTE* palette);

// The display fonts by the "Font Size" choice (0 Standard, 1 Medium, 2 Large).
struct UI_FONT_SPEC {
    std::int32_t size;
    std::int32_t height;
    bool fixedPitch;  // the shipped fixed-pitch face (kFixedFontFace), else its proportional one
    std::int32_t askHeight;  // the character height asked of the font system
};
UI_FONT_SPEC FontSpec(int font, int sizeChoice);
// Cell width and height by the "Font Size" choice: 7x23, 9x27, 10x30.
void CellSize(int sizeChoice, std::int32_t* cellWidth, std::int32_t* cellHeight);
constexpr const char* kFixedFontFace = "DejaVu Sans Mono";

// Pixel width of each character 0..255 in fonts 0..4, font-major; filled by the display.
extern std::uint8_t charWidthTable[1280];

// Visits the parts of area that screenID owns in the ownership list (the whole area once for
// the whole-screen identifier), each as the clip of one drawing request.
template <class Visit>
void ForEachVisiblePart(const UI_REGION_LIST& owners, int screenID, const Region& area,
                        Visit visit) {
    if (screenID == kWholeScreen) {
        visit(area);
        return;
    }
    for (RegionElement* e = owners.First(); e; e = e->Next()) {
        Region part;
        if (e->screenID == screenID && e->region.Intersect(area, part)) visit(part);
    }
}
