#include "PC/toolkit/core/recordingdisplay.h"

#include <cstring>

#include "PC/toolkit/core/uievent.h"

std::string DisplayCall::Text() const {
    std::string line = op + " s=" + std::to_string(screenID);
    for (int a : args) line += " " + std::to_string(a);
    if (!text.empty() || op == "DrawText") line += " \"" + text + "\"";
    if (hasPalette)
        line += " pal=" + std::to_string(palette.FillPattern()) + "/" +
                std::to_string(palette.Foreground()) + "/" + std::to_string(palette.Background());
    if (hasClip) line += " clip=" + RegionText(clip);
    return line;
}

RecordingDisplay::RecordingDisplay(int width_, int height_) : UI_DISPLAY(0, "Linux", "Recording") {
    width = width_;
    height = height_;
    cellWidth = 8;
    cellHeight = 16;
    for (int font = 0; font < 5; ++font)
        for (int c = 1; c < 256; ++c) charWidthTable[font * 256 + c] = kCharWidth;
    std::memcpy(palette_, startPalette, sizeof palette_);
    BuildColourTable(palette_, colours_);
    Append(kBackgroundScreen, Region{0, 0, width - 1, height - 1});
    installed = 1;
}

RecordingDisplay::~RecordingDisplay() {
    if (displayObject == this) displayObject = nullptr;
}

void RecordingDisplay::Resize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    UI_REGION_LIST::Destroy();
    Append(kBackgroundScreen, Region{0, 0, width - 1, height - 1});
}

DisplayCall& RecordingDisplay::Record(const char* op, int screenID, std::vector<int> args,
                                      const UI_PALETTE* palette, const Region* clip) {
    if (quiet_) {
        scratch_ = DisplayCall{};
        return scratch_;
    }
    DisplayCall call;
    call.op = op;
    call.screenID = screenID;
    call.args = std::move(args);
    if (palette) {
        call.hasPalette = true;
        call.palette = *palette;
    }
    if (clip) {
        call.hasClip = true;
        call.clip = *clip;
    }
    calls_.push_back(std::move(call));
    return calls_.back();
}

void RecordingDisplay::NoteParts(DisplayCall& call, const Region& area) {
    ForEachVisiblePart(*this, call.screenID, area,
                       [&call](const Region& part) { call.parts.push_back(part); });
}

std::vector<DisplayCall> RecordingDisplay::Calls(const std::string& op) const {
    std::vector<DisplayCall> found;
    for (const DisplayCall& c : calls_)
        if (c.op == op) found.push_back(c);
    return found;
}

int RecordingDisplay::CountOf(const std::string& op) const {
    int n = 0;
    for (const DisplayCall& c : calls_)
        if (c.op == op) ++n;
    return n;
}

std::string RecordingDisplay::Log(bool withMeasures) const {
    std::string log;
    for (const DisplayCall& c : calls_) {
        if (!withMeasures && (c.op == "TextWidth" || c.op == "TextHeight" || c.op == "MapColor" ||
                              c.op == "LockRegion" || c.op == "ReleaseRegion"))
            continue;
        if (!log.empty()) log += '\n';
        log += c.Text();
    }
    return log;
}

void RecordingDisplay::SetPalette(const std::uint8_t* rgb48) {
    Record("SetPalette", 0, {}, nullptr, nullptr);
    if (!rgb48) return;
    std::memcpy(palette_, rgb48, sizeof palette_);
    BuildColourTable(palette_, colours_);
    // Like the real display: every window redraws with the new colours.
    if (installed && eventManager)
        eventManager->Put(UI_EVENT(S_REDISPLAY_REGION, 0, Region{0, 0, width - 1, height - 1}),
                          Q_END);
}

void RecordingDisplay::PutImage(int screenID, int left, int top, int w, int h,
                                const std::int8_t* pixels, const UI_PALETTE* palette,
                                const Region* clip, void**, void**) {
    int background;
    {
        Quiet quiet(*this);
        background = MapColor(palette, false);
    }
    DisplayCall& call = Record("PutImage", screenID, {left, top, w, h}, palette, clip);
    call.image = PackImage4(w, h, pixels, background);
    Region area;
    if (w > 0 && h > 0 && ClipToScreen(area, clip, left, top, left + w - 1, top + h - 1))
        NoteParts(call, area);
}

void RecordingDisplay::MakeImageHandles(int screenID, int w, int h, const std::int8_t*,
                                        const UI_PALETTE* palette, void**, void**) {
    Record("MakeImageHandles", screenID, {w, h}, palette, nullptr);
}

void RecordingDisplay::ReadImageHandles(int screenID, void*, void*, int*, int*, std::int8_t**) {
    Record("ReadImageHandles", screenID, {}, nullptr, nullptr);
}

void RecordingDisplay::Ellipse(int screenID, int x, int y, int startAngle, int endAngle,
                               int xRadius, int yRadius, const UI_PALETTE* palette, bool fill,
                               bool xorDraw, const Region* clip) {
    DisplayCall& call =
        Record("Ellipse", screenID, {x, y, startAngle, endAngle, xRadius, yRadius, fill, xorDraw},
               palette, clip);
    Region area;
    if (EllipseArea(area, x, y, xRadius, yRadius, clip)) NoteParts(call, area);
}

void RecordingDisplay::MakeIconHandle(int screenID, int w, int h, const std::int8_t*,
                                      const UI_PALETTE* palette, void**) {
    Record("MakeIconHandle", screenID, {w, h}, palette, nullptr);
}

void RecordingDisplay::ReadIconHandles(int screenID, void*, void*, int*, int*, std::int8_t**) {
    Record("ReadIconHandles", screenID, {}, nullptr, nullptr);
}

void RecordingDisplay::Line(int screenID, int x1, int y1, int x2, int y2, const UI_PALETTE* palette,
                            int lineWidth, bool xorDraw, const Region* clip) {
    DisplayCall& call =
        Record("Line", screenID, {x1, y1, x2, y2, lineWidth, xorDraw}, palette, clip);
    Region area;
    if (LineArea(area, x1, y1, x2, y2, lineWidth, clip)) NoteParts(call, area);
}

int RecordingDisplay::MapColor(const UI_PALETTE* palette, bool foreground) {
    Record("MapColor", 0, {foreground}, palette, nullptr);
    if (!palette) return foreground ? 0 : 15;
    return foreground ? palette->Foreground() : palette->Background();
}

void RecordingDisplay::Polygon(int screenID, int count, const int* points,
                               const UI_PALETTE* palette, bool fill, bool xorDraw,
                               const Region* clip) {
    std::vector<int> args{count};
    for (int i = 0; points && i < 2 * count; ++i) args.push_back(points[i]);
    args.push_back(fill);
    args.push_back(xorDraw);
    DisplayCall& call = Record("Polygon", screenID, std::move(args), palette, clip);
    Region area;
    if (PolygonArea(area, count, points, clip)) NoteParts(call, area);
}

void RecordingDisplay::Rectangle(int screenID, int left, int top, int right, int bottom,
                                 const UI_PALETTE* palette, int frameWidth, bool fill, bool xorDraw,
                                 const Region* clip) {
    DisplayCall& call =
        Record("Rectangle", screenID, {left, top, right, bottom, frameWidth, fill, xorDraw},
               palette, clip);
    Region area;
    if (ClipToScreen(area, clip, left, top, right, bottom)) NoteParts(call, area);
}

void RecordingDisplay::MoveXorRectangle(const Region& oldRegion, const Region& newRegion, int) {
    Record("MoveXorRectangle", 0,
           {oldRegion.left, oldRegion.top, oldRegion.right, oldRegion.bottom, newRegion.left,
            newRegion.top, newRegion.right, newRegion.bottom},
           nullptr, nullptr);
    if (oldRegion == newRegion) return;
    Rectangle(kWholeScreen, oldRegion, nullptr, 1, false, true, nullptr);
    Rectangle(kWholeScreen, newRegion, nullptr, 1, false, true, nullptr);
}

void RecordingDisplay::DefineRegion(int screenID, int left, int top, int right, int bottom) {
    Record("DefineRegion", screenID, {left, top, right, bottom}, nullptr, nullptr);
    DefineOwner(screenID, Region{left, top, right, bottom}, width, height);
}

void RecordingDisplay::MoveArea(const Region& region, int newLeft, int newTop, int, int) {
    Record("MoveArea", 0, {region.left, region.top, region.right, region.bottom, newLeft, newTop},
           nullptr, nullptr);
}

void RecordingDisplay::DrawText(int screenID, int x, int y, const char* text,
                                const UI_PALETTE* palette, int length, bool opaque, bool xorDraw,
                                const Region* clip, int font) {
    std::string prepared = PrepareDisplayText(text);
    Region area;
    bool visible;
    {
        Quiet quiet(*this);
        visible = TextArea(area, x, y, prepared.empty() ? nullptr : text, screenID, font, clip);
    }
    DisplayCall& call =
        Record("DrawText", screenID, {x, y, length, opaque, xorDraw, font}, palette, clip);
    call.text = std::move(prepared);
    if (visible) NoteParts(call, area);
}

int RecordingDisplay::TextHeight(const char* text, int screenID, int font) {
    DisplayCall& call = Record("TextHeight", screenID, {font}, nullptr, nullptr);
    call.text = PrepareDisplayText(text);
    return kTextHeight;
}

int RecordingDisplay::TextWidth(const char* text, int screenID, int font) {
    DisplayCall& call = Record("TextWidth", screenID, {font}, nullptr, nullptr);
    call.text = PrepareDisplayText(text);
    return static_cast<int>(call.text.size()) * kCharWidth;
}

int RecordingDisplay::LockRegion(int screenID, int left, int top, int right, int bottom) {
    Record("LockRegion", screenID, {left, top, right, bottom}, nullptr, nullptr);
    ++lockDepth;
    return 1;
}

int RecordingDisplay::ReleaseRegion(int screenID) {
    Record("ReleaseRegion", screenID, {}, nullptr, nullptr);
    if (lockDepth > 0) --lockDepth;
    return 1;
}

int RecordingDisplay::PositionCaret(int state, int x, int y) {
    Record("PositionCaret", 0, {state, x, y}, nullptr, nullptr);
    if (state == 1) {
        caretShown = x >= 0 && x < width && y >= 0 && y < height;
        caretX = x;
        caretY = y;
    }
    return 1;
}

int RecordingDisplay::SetCaret(int state, int x, int y, int w, int h, int) {
    Record("SetCaret", 0, {state, x, y, w, h}, nullptr, nullptr);
    if (state == 1) {
        caretWidth = w;
        caretHeight = h;
        caretShown = x >= 0 && x < width && y >= 0 && y < height;
        caretX = x;
        caretY = y;
    }
    return 1;
}
