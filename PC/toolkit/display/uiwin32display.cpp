#include "PC/toolkit/display/uiwin32display.h"

#include <algorithm>
#include <cstring>

#include "PC/params/systemplist.h"
#include "PC/toolkit/core/uievent.h"
#include "System/panelstate.h"

static_assert(sizeof(int) == sizeof(std::int32_t), "polygon points are handed on as 32-bit pairs");

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

RequestClip ClipOf(const Region& part) {
    return RequestClip{1, part.left, part.top, part.right, part.bottom};
}

// The colours of a filled shape's request, and its fill pattern when it is filled.
template <class Record>
void SetPaint(Record& request, UI_WIN32_DISPLAY& display, const UI_PALETTE* palette, bool fill) {
    request.colour = display.Colour(display.MapColor(palette, true));
    request.backColour = display.Colour(display.MapColor(palette, false));
    request.fill = fill ? 1 : 0;
    request.pattern = fill ? PatternOf(palette) : nullptr;
}

}  // namespace

UI_WIN32_DISPLAY::UI_WIN32_DISPLAY(const char* title_)
    : UI_WIN32_DISPLAY(title_, SystemFontSizeChoice()) {}

UI_WIN32_DISPLAY::UI_WIN32_DISPLAY(const char* title_, int fontSizeChoice)
    : UI_DISPLAY(0, "Windows", "Win32"),
      fontTable(fonts_),
      patternTable(::patternTable),
      title(title_ ? title_ : "") {
    std::memcpy(palette_, startPalette, sizeof palette_);
    BuildColourTable(palette_, colourTable_);
    Open(fontSizeChoice);
}

int UI_WIN32_DISPLAY::SystemFontSizeChoice() {
    if (!Psystem) return 0;
    const int choice = Psystem->font_size()->get_value();
    return (choice >= 0 && choice <= 2) ? choice : 0;
}

int UI_WIN32_DISPLAY::Send(RequestRecord* record) { return DisplayDriver(record); }

void UI_WIN32_DISPLAY::Open(int fontSizeChoice) {
    fontSizeChoice_ = (fontSizeChoice >= 0 && fontSizeChoice <= 2) ? fontSizeChoice : 0;

    // Where the window was when the program last ended; a size that cannot be a window (a
    // hand-edited file) counts as no placement.
    Placement placement;
    if (!panelState.ReadNamedPlacement(title, placement) || placement.Xs <= 0 ||
        placement.Ys <= 0) {
        placement.Clear();
        placement.Xs = kDefaultWidth;
        placement.Ys = kDefaultHeight;
    }
    width = placement.Xs;
    height = placement.Ys;

    ScreenCreateRecord create;
    create.code = DR_SCREEN_CREATE;
    create.title = title;
    create.x = placement.X;
    create.y = placement.Y;
    create.width = placement.Xs;
    create.height = placement.Ys;
    create.flags = (placement.State.Test(psfMin) ? 1 : 0) | (placement.State.Test(psfMax) ? 2 : 0);
    if (!DisplayDriver(&create)) return;
    screenHandle = create.window;
    damage = create.damage;
    keyRing = create.keyRing;
    mouseRing = create.mouseRing;

    CreateFonts();
    FillCharWidthTable();
    CellSize(fontSizeChoice_, &cellWidth, &cellHeight);
    caretWidth = 2;
    caretHeight = 10;

    std::uint8_t current[48];
    std::memcpy(current, palette_, sizeof current);
    SetPalette(current);
    DefineRegion(kBackgroundScreen, 0, 0, width - 1, height - 1);
    installed = 1;
}

void UI_WIN32_DISPLAY::CreateFonts() {
    for (int i = 2; i < kFontCount; ++i) fonts_[i].handle = 0;
    for (const int font : {2, 0, 1, 3, 4}) {
        const UI_FONT_SPEC spec = FontSpec(font, fontSizeChoice_);
        FontCreateRecord request;
        request.code = DR_FONT_CREATE;
        request.size = spec.size;
        request.height = spec.askHeight;
        request.fixedPitch = spec.fixedPitch ? 1 : 0;
        DisplayDriver(&request);
        fonts_[font] = UI_DISPLAY_FONT{request.window, spec.size, spec.height};
    }
    for (int i = 2; i < kFontCount; ++i)
        if (!fonts_[i].handle) fonts_[i] = fonts_[2];
}

void UI_WIN32_DISPLAY::FillCharWidthTable() {
    for (int font = 0; font < 5; ++font) {
        for (int c = 0; c < 256; ++c) {
            const char text[2] = {static_cast<char>(c), '\0'};
            const int w = TextWidth(text, kWholeScreen, font);
            charWidthTable[font * 256 + c] = static_cast<std::uint8_t>(std::clamp(w, 0, 255));
        }
    }
}

UI_WIN32_DISPLAY::~UI_WIN32_DISPLAY() {
    if (screenHandle) {
        // Keep where the window stands for the next start; a window that could not report its
        // placement leaves the stored one alone.
        PlacementRecord where;
        where.code = DR_PLACEMENT;
        where.window = screenHandle;
        DisplayDriver(&where);
        if (where.width > 0 && where.height > 0) {
            Placement placement;
            placement.X = where.left;
            placement.Y = where.top;
            placement.Xs = where.width;
            placement.Ys = where.height;
            placement.State.Set(psfMin, where.state == 1);
            placement.State.Set(psfMax, where.state == 2);
            panelState.WriteNamedPlacement(title, placement);
        }
        RequestRecord destroy;
        destroy.code = DR_WINDOW_DESTROY;
        destroy.window = screenHandle;
        DisplayDriver(&destroy);
        screenHandle = 0;
        damage = nullptr;
        keyRing = nullptr;
        mouseRing = nullptr;
    }
    // Entries 5 to 9 (and any that failed) share another entry's font: delete each font once.
    for (int i = 0; i < kFontCount; ++i) {
        const NativeHandle handle = fonts_[i].handle;
        if (!handle) continue;
        bool seen = false;
        for (int j = 0; j < i; ++j) seen = seen || fonts_[j].handle == handle;
        if (seen) continue;
        RequestRecord del;
        del.code = DR_FONT_DELETE;
        del.window = handle;
        DisplayDriver(&del);
    }
    for (auto& font : fonts_) font.handle = 0;
    installed = 0;
    if (displayObject == this) displayObject = nullptr;
}

template <class Record>
void UI_WIN32_DISPLAY::SendPerPart(int screenID, const Region& area, const Record& request) {
    ForEachVisiblePart(*this, screenID, area, [&](const Region& part) {
        Record copy = request;  // a request may change its record (angles are normalised in place)
        copy.clip = ClipOf(part);
        Send(&copy);
    });
}

// ---- Colours and palette ------------------------------------------------------------------

void UI_WIN32_DISPLAY::SetPalette(const std::uint8_t* rgb48) {
    if (!rgb48) return;
    std::memmove(palette_, rgb48, sizeof palette_);
    BuildColourTable(palette_, colourTable_);
    if (installed && eventManager)
        eventManager->Put(UI_EVENT(S_REDISPLAY_REGION, 0, Region{0, 0, width - 1, height - 1}),
                          Q_END);
}

int UI_WIN32_DISPLAY::MapColor(const UI_PALETTE* palette, bool foreground) {
    if (!palette) return foreground ? 0 : 15;
    return foreground ? palette->Foreground() : palette->Background();
}

// ---- Drawing ------------------------------------------------------------------------------

void UI_WIN32_DISPLAY::PutImage(int screenID, int left, int top, int imageWidth, int imageHeight,
                                const std::int8_t* pixels, const UI_PALETTE* palette,
                                const Region* clip, void**, void**) {
    if (!pixels || imageWidth <= 0 || imageHeight <= 0) return;
    Region area;
    if (!ClipToScreen(area, clip, left, top, left + imageWidth - 1, top + imageHeight - 1)) return;
    const std::vector<std::uint8_t> packed =
        PackImage4(imageWidth, imageHeight, pixels, MapColor(palette, false));
    PutImageRecord request;
    request.code = DR_PUT_IMAGE;
    request.window = screenHandle;
    request.x = left;
    request.y = top;
    request.width = imageWidth;
    request.height = imageHeight;
    request.pixels = packed.data();
    request.palette = colourTable_;
    SendPerPart(screenID, area, request);
}

// This display makes no image or icon handles: their owners keep their pixels and draw them
// with PutImage.
void UI_WIN32_DISPLAY::MakeImageHandles(int, int, int, const std::int8_t*, const UI_PALETTE*,
                                        void**, void**) {}
void UI_WIN32_DISPLAY::ReadImageHandles(int, void*, void*, int*, int*, std::int8_t**) {}
void UI_WIN32_DISPLAY::MakeIconHandle(int, int, int, const std::int8_t*, const UI_PALETTE*,
                                      void**) {}
void UI_WIN32_DISPLAY::ReadIconHandles(int, void*, void*, int*, int*, std::int8_t**) {}

void UI_WIN32_DISPLAY::Ellipse(int screenID, int x, int y, int startAngle, int endAngle,
                               int xRadius, int yRadius, const UI_PALETTE* palette, bool fill,
                               bool xorDraw, const Region* clip) {
    Region area;
    if (!EllipseArea(area, x, y, xRadius, yRadius, clip)) return;
    EllipseRecord request;
    request.code = DR_ELLIPSE;
    request.window = screenHandle;
    request.centreX = x;
    request.centreY = y;
    request.startAngle = startAngle;
    request.endAngle = endAngle;
    request.radiusX = xRadius;
    request.radiusY = yRadius;
    SetPaint(request, *this, palette, fill);
    request.xorMode = xorDraw ? 1 : 0;
    SendPerPart(screenID, area, request);
}

void UI_WIN32_DISPLAY::Line(int screenID, int x1, int y1, int x2, int y2, const UI_PALETTE* palette,
                            int lineWidth, bool xorDraw, const Region* clip) {
    Region area;
    if (!LineArea(area, x1, y1, x2, y2, lineWidth, clip)) return;
    LineRecord request;
    request.code = DR_LINE;
    request.window = screenHandle;
    request.x1 = x1;
    request.y1 = y1;
    request.x2 = x2;
    request.y2 = y2;
    request.colour = Colour(MapColor(palette, true));
    request.width = lineWidth;
    request.xorMode = xorDraw ? 1 : 0;
    SendPerPart(screenID, area, request);
}

void UI_WIN32_DISPLAY::Polygon(int screenID, int count, const int* points,
                               const UI_PALETTE* palette, bool fill, bool xorDraw,
                               const Region* clip) {
    Region area;
    if (!PolygonArea(area, count, points, clip)) return;
    PolygonRecord request;
    request.code = DR_POLYGON;
    request.window = screenHandle;
    request.points = points;
    request.count = count;
    SetPaint(request, *this, palette, fill);
    request.xorMode = xorDraw ? 1 : 0;
    SendPerPart(screenID, area, request);
}

void UI_WIN32_DISPLAY::Rectangle(int screenID, int left, int top, int right, int bottom,
                                 const UI_PALETTE* palette, int frameWidth, bool fill, bool xorDraw,
                                 const Region* clip) {
    Region area;
    if (!ClipToScreen(area, clip, left, top, right, bottom)) return;
    RectangleRecord request;
    request.code = DR_RECTANGLE;
    request.window = screenHandle;
    request.left = left;
    request.top = top;
    request.right = right;
    request.bottom = bottom;
    request.frameWidth = frameWidth;
    SetPaint(request, *this, palette, fill);
    // An XOR rectangle draws its frame as the dotted focus frame and inverts its fill; both are
    // removed by a second drawing.
    request.focusStyle = xorDraw ? 1 : 0;
    SendPerPart(screenID, area, request);
}

void UI_WIN32_DISPLAY::MoveXorRectangle(const Region& oldRegion, const Region& newRegion, int) {
    if (oldRegion == newRegion) return;
    Rectangle(kWholeScreen, oldRegion, nullptr, 1, false, true, nullptr);
    Rectangle(kWholeScreen, newRegion, nullptr, 1, false, true, nullptr);
}

void UI_WIN32_DISPLAY::DefineRegion(int screenID, int left, int top, int right, int bottom) {
    DefineOwner(screenID, Region{left, top, right, bottom}, width, height);
}

void UI_WIN32_DISPLAY::MoveArea(const Region& region, int newLeft, int newTop, int, int) {
    CopyAreaRecord request;
    request.code = DR_COPY_AREA;
    request.window = screenHandle;
    request.left = region.left;
    request.top = region.top;
    request.right = region.right;
    request.bottom = region.bottom;
    request.newLeft = newLeft;
    request.newTop = newTop;
    Send(&request);
}

// ---- Text ---------------------------------------------------------------------------------

void UI_WIN32_DISPLAY::Measure(const char* prepared, int fontWord, std::int32_t* textWidth,
                               std::int32_t* textHeight) {
    TextExtentRecord request;
    request.code = DR_TEXT_EXTENT;
    request.window = screenHandle;
    request.font = FontOf(fontWord).handle;
    request.text = prepared;
    request.angle = 0;
    Send(&request);
    if (textWidth) *textWidth = request.width;
    if (textHeight) *textHeight = request.height;
}

int UI_WIN32_DISPLAY::TextHeight(const char* text, int, int font) {
    if (!text || !*text) return FontOf(font).height;
    char prepared[256];
    std::int32_t h = 0;
    Measure(PrepareDisplayText(prepared, text), font, nullptr, &h);
    return h;
}

int UI_WIN32_DISPLAY::TextWidth(const char* text, int, int font) {
    if (!text || !*text) return 0;
    char prepared[256];
    std::int32_t w = 0;
    Measure(PrepareDisplayText(prepared, text), font, &w, nullptr);
    return w;
}

void UI_WIN32_DISPLAY::DrawText(int screenID, int x, int y, const char* text,
                                const UI_PALETTE* palette, int length, bool opaque, bool xorDraw,
                                const Region* clip, int font) {
    if (!text || !*text) return;
    char prepared[256];
    PrepareDisplayText(prepared, text);
    int count = static_cast<int>(std::strlen(prepared));
    if (length >= 0 && length < count) {
        count = length;
        prepared[count] = '\0';
    }
    if (count == 0) return;

    std::int32_t textWidth = 0;
    std::int32_t textHeight = 0;
    Measure(prepared, font, &textWidth, &textHeight);
    Region area;
    if (!ClipToScreen(area, clip, x, y, x + textWidth, y + textHeight)) return;

    DrawTextRecord request;
    request.code = DR_DRAW_TEXT;
    request.window = screenHandle;
    request.text = prepared;
    request.literal = (font & kFontLiteral) ? 1 : 0;
    request.length = count;
    request.font = FontOf(font).handle;
    request.x = x;
    request.y = y;
    request.textColour = Colour(MapColor(palette, true));
    request.backColour = Colour(MapColor(palette, false));
    request.opaque = opaque ? 1 : 0;
    request.xorMode = xorDraw ? 1 : 0;
    SendPerPart(screenID, area, request);
}

// ---- Regions and caret --------------------------------------------------------------------

int UI_WIN32_DISPLAY::LockRegion(int, int, int, int, int) { return 1; }
int UI_WIN32_DISPLAY::ReleaseRegion(int) { return 1; }

int UI_WIN32_DISPLAY::PositionCaret(int state, int x, int y) {
    if (state != 1) return 1;
    CaretRecord request;
    request.code = DR_CARET;
    request.window = screenHandle;
    request.show = (x >= 0 && x < width && y >= 0 && y < height) ? 1 : 0;
    request.x = x;
    request.y = y;
    request.width = caretWidth;
    request.height = caretHeight;
    Send(&request);
    return 1;
}

int UI_WIN32_DISPLAY::SetCaret(int state, int x, int y, int caretW, int caretH, int) {
    if (state != 1) return 1;
    caretWidth = caretW;
    caretHeight = caretH;
    return PositionCaret(state, x, y);
}
