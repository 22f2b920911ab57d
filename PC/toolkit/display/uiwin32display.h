// The program's real display: the screen window opened through the GUI thread, the ownership
// list of screen regions, the ten display fonts, the 16-colour palette and the caret size. Every
// drawing call becomes one display request per visible region of the window that draws.
#pragma once
#include <cstdint>

#include "PC/toolkit/core/uidisplay.h"
#include "PC/toolkit/core/uiregion.h"
#include "PC/toolkit/native/displayrequest.h"

// One entry of the display's font table.
struct UI_DISPLAY_FONT {
    NativeHandle handle = 0;  // 0: no font (the window's default font is used)
    std::int32_t size = 0;    // passed along in the font request only
    std::int32_t height = 0;  // the text height of an empty text
};

class UI_WIN32_DISPLAY : public UI_DISPLAY, public UI_REGION_LIST {
public:
    // Opens the screen window at the placement stored in the panel state under the title (640 by
    // 480 at 0, 0 without one) and builds fonts and colours; the size of the fonts and of the
    // character cell follows the "Font Size" choice of the system parameters (Standard when there
    // is no system list). `installed` stays 0 when the window could not be made.
    explicit UI_WIN32_DISPLAY(const char* title);
    // The same with the "Font Size" choice given (0 Standard, 1 Medium, 2 Large).
    UI_WIN32_DISPLAY(const char* title, int fontSizeChoice);
    // Stores the window's placement in the panel state, destroys the window and its fonts.
    ~UI_WIN32_DISPLAY() override;

    using UI_DISPLAY::LockRegion;
    using UI_DISPLAY::Rectangle;

    void SetPalette(const std::uint8_t* rgb48) override;
    void PutImage(int screenID, int left, int top, int width, int height, const std::int8_t* pixels,
                  const UI_PALETTE* palette, const Region* clip, void** colourHandle,
                  void** monoHandle) override;
    void MakeImageHandles(int screenID, int width, int height, const std::int8_t* pixels,
                          const UI_PALETTE* palette, void** colourHandle,
                          void** monoHandle) override;
    void ReadImageHandles(int screenID, void* colourHandle, void* monoHandle, int* width,
                          int* height, std::int8_t** pixels) override;
    void Ellipse(int screenID, int x, int y, int startAngle, int endAngle, int xRadius, int yRadius,
                 const UI_PALETTE* palette, bool fill, bool xorDraw, const Region* clip) override;
    void MakeIconHandle(int screenID, int width, int height, const std::int8_t* pixels,
                        const UI_PALETTE* palette, void** iconHandle) override;
    void ReadIconHandles(int screenID, void* iconHandle, void* iconHandle2, int* width, int* height,
                         std::int8_t** pixels) override;
    void Line(int screenID, int x1, int y1, int x2, int y2, const UI_PALETTE* palette, int width,
              bool xorDraw, const Region* clip) override;
    int MapColor(const UI_PALETTE* palette, bool foreground) override;
    void Polygon(int screenID, int count, const int* points, const UI_PALETTE* palette, bool fill,
                 bool xorDraw, const Region* clip) override;
    void Rectangle(int screenID, int left, int top, int right, int bottom,
                   const UI_PALETTE* palette, int frameWidth, bool fill, bool xorDraw,
                   const Region* clip) override;
    void MoveXorRectangle(const Region& oldRegion, const Region& newRegion, int spare = 0) override;
    void DefineRegion(int screenID, int left, int top, int right, int bottom) override;
    void MoveArea(const Region& region, int newLeft, int newTop, int spare1 = 0,
                  int spare2 = 0) override;
    // A non-negative length draws at most that many characters of the prepared text.
    void DrawText(int screenID, int x, int y, const char* text, const UI_PALETTE* palette,
                  int length, bool opaque, bool xorDraw, const Region* clip, int font) override;
    int TextHeight(const char* text, int screenID, int font) override;
    int TextWidth(const char* text, int screenID, int font) override;
    int LockRegion(int screenID, int left, int top, int right, int bottom) override;
    int ReleaseRegion(int screenID) override;
    int PositionCaret(int state, int x, int y) override;
    int SetCaret(int state, int x, int y, int width, int height, int spare = 0) override;
    RegionElement* FirstRegion() override { return UI_REGION_LIST::First(); }

    // The colour value of a colour number (its low 4 bits) in the current palette.
    std::uint32_t Colour(int colourNumber) const { return colourTable_[colourNumber & 15]; }
    // The current palette: 16 triplets of 6-bit red, green, blue.
    const std::uint8_t* Palette() const { return palette_; }
    int FontSizeChoice() const { return fontSizeChoice_; }
    // The font of a font word (font number outside 0..9: font 2).
    const UI_DISPLAY_FONT& FontOf(int fontWord) const { return fontTable[FontNumber(fontWord)]; }

    // The "Font Size" choice of the system parameters; 0 when there is no system list.
    static int SystemFontSizeChoice();

    UI_DISPLAY_FONT* fontTable;
    const std::uint8_t (*patternTable)[10];
    NativeHandle screenHandle = 0;
    const char* title;
    DamageRecord* damage = nullptr;
    KeyRing* keyRing = nullptr;
    MouseRing* mouseRing = nullptr;
    std::int32_t caretWidth = 2;
    std::int32_t caretHeight = 10;

protected:
    // Hands one request to the native layer (DisplayDriver); tests watch the requests here.
    virtual int Send(RequestRecord* record);

private:
    void Open(int fontSizeChoice);
    void CreateFonts();
    void FillCharWidthTable();
    // Measures prepared text with a text-extent request at angle 0.
    void Measure(const char* prepared, int fontWord, std::int32_t* width, std::int32_t* height);
    // Sends a copy of the drawing request for each visible part of the area, with that part as
    // its clip.
    template <class Record>
    void SendPerPart(int screenID, const Region& area, const Record& request);

    int fontSizeChoice_ = 0;
    UI_DISPLAY_FONT fonts_[kFontCount];
    std::uint8_t palette_[48] = {};
    std::uint32_t colourTable_[16] = {};
};
