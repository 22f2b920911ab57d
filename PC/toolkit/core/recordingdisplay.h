// A display for headless tests: fixed metrics (cells 8 x 16, 8 pixels per character, text
// height 16, pre- and post-space 2, mini-cells 1/10) and a record of every call made to it. It
// keeps the screen-ownership list and the caret like the real display does, and notes for each
// drawing call the parts of the screen the real display would draw into.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PC/toolkit/core/uidisplay.h"

struct DisplayCall {
    std::string op;  // the operation's name, e.g. "Rectangle"
    int screenID = 0;
    std::vector<int> args;  // the numeric arguments in order (no screen, palette or clip)
    std::string text;       // DrawText, TextWidth, TextHeight: the prepared text
    bool hasPalette = false;
    UI_PALETTE palette{};  // a copy of the palette given
    bool hasClip = false;
    Region clip{};
    std::vector<Region> parts;        // drawing calls: where the real display would draw
    std::vector<std::uint8_t> image;  // PutImage: the packed 4-bit image

    // One line: "op s=<screen> <args> [\"text\"] [pal=<pattern>/<fg>/<bg>] [clip=(l,t,r,b)]".
    std::string Text() const;
};

class RecordingDisplay : public UI_DISPLAY, public UI_REGION_LIST {
public:
    static constexpr int kCharWidth = 8;
    static constexpr int kTextHeight = 16;

    // An installed display of the size, owned wholly by the background screen.
    explicit RecordingDisplay(int width = 640, int height = 480);
    ~RecordingDisplay() override;

    using UI_DISPLAY::LockRegion;
    using UI_DISPLAY::Rectangle;

    // Like the real display, queues S_REDISPLAY_REGION for the whole screen at the end of the
    // event manager's queue when there is one.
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
    void DrawText(int screenID, int x, int y, const char* text, const UI_PALETTE* palette,
                  int length, bool opaque, bool xorDraw, const Region* clip, int font) override;
    int TextHeight(const char* text, int screenID, int font) override;
    int TextWidth(const char* text, int screenID, int font) override;
    int LockRegion(int screenID, int left, int top, int right, int bottom) override;
    int ReleaseRegion(int screenID) override;
    int PositionCaret(int state, int x, int y) override;
    int SetCaret(int state, int x, int y, int width, int height, int spare = 0) override;
    RegionElement* FirstRegion() override { return UI_REGION_LIST::First(); }

    // ---- The record ----
    const std::vector<DisplayCall>& Calls() const { return calls_; }
    std::vector<DisplayCall> Calls(const std::string& op) const;
    int CountOf(const std::string& op) const;
    void Clear() { calls_.clear(); }
    // The calls as lines joined by '\n'; without measures, TextWidth, TextHeight, MapColor,
    // LockRegion and ReleaseRegion are left out.
    std::string Log(bool withMeasures = false) const;

    // A new screen size (the ownership list goes back to the background screen).
    void Resize(int newWidth, int newHeight);

    // ---- State kept like the real display ----
    const std::uint8_t* Palette() const { return palette_; }
    std::uint32_t Colour(int index) const { return colours_[index & 15]; }
    bool caretShown = false;
    int caretX = 0;
    int caretY = 0;
    std::int32_t caretWidth = 2;
    std::int32_t caretHeight = 10;
    int lockDepth = 0;

private:
    DisplayCall& Record(const char* op, int screenID, std::vector<int> args,
                        const UI_PALETTE* palette, const Region* clip);
    void NoteParts(DisplayCall& call, const Region& area);
    // Measures taken inside another call belong to that call and are not recorded.
    struct Quiet {
        explicit Quiet(RecordingDisplay& d) : display(d), was(d.quiet_) { d.quiet_ = true; }
        ~Quiet() { display.quiet_ = was; }
        RecordingDisplay& display;
        bool was;
    };
    bool quiet_ = false;
    DisplayCall scratch_;

    std::vector<DisplayCall> calls_;
    std::uint8_t palette_[48] = {};
    std::uint32_t colours_[16] = {};
};
