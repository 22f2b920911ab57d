#include "PC/toolkit/core/uidisplay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

std::uint8_t charWidthTable[1280] = {};

int FontNumber(int fontWord) {
    const int font = fontWord & 0x0FFF;
    return font < kFontCount ? font : 2;
}

UI_DISPLAY::UI_DISPLAY(int isText_, const char* osName_, const char* windowingName_)
    : isText(isText_),
      osName(osName_ ? osName_ : ""),
      windowingName(windowingName_ ? windowingName_ : "") {}

UI_DISPLAY::~UI_DISPLAY() = default;

// The base display draws and measures nothing.
void UI_DISPLAY::SetPalette(const std::uint8_t*) {}
void UI_DISPLAY::PutImage(int, int, int, int, int, const std::int8_t*, const UI_PALETTE*,
                          const Region*, void**, void**) {}
void UI_DISPLAY::MakeImageHandles(int, int, int, const std::int8_t*, const UI_PALETTE*, void**,
                                  void**) {}
void UI_DISPLAY::ReadImageHandles(int, void*, void*, int*, int*, std::int8_t**) {}
void UI_DISPLAY::Ellipse(int, int, int, int, int, int, int, const UI_PALETTE*, bool, bool,
                         const Region*) {}
void UI_DISPLAY::MakeIconHandle(int, int, int, const std::int8_t*, const UI_PALETTE*, void**) {}
void UI_DISPLAY::ReadIconHandles(int, void*, void*, int*, int*, std::int8_t**) {}
void UI_DISPLAY::Line(int, int, int, int, int, const UI_PALETTE*, int, bool, const Region*) {}
int UI_DISPLAY::MapColor(const UI_PALETTE*, bool) { return 0; }
void UI_DISPLAY::Polygon(int, int, const int*, const UI_PALETTE*, bool, bool, const Region*) {}
void UI_DISPLAY::Rectangle(int, int, int, int, int, const UI_PALETTE*, int, bool, bool,
                           const Region*) {}
void UI_DISPLAY::MoveXorRectangle(const Region&, const Region&, int) {}
void UI_DISPLAY::DefineRegion(int, int, int, int, int) {}
void UI_DISPLAY::MoveArea(const Region&, int, int, int, int) {}
void UI_DISPLAY::DrawText(int, int, int, const char*, const UI_PALETTE*, int, bool, bool,
                          const Region*, int) {}
int UI_DISPLAY::TextHeight(const char*, int, int) { return 1; }
int UI_DISPLAY::TextWidth(const char*, int, int) { return 1; }
int UI_DISPLAY::LockRegion(int, int, int, int, int) { return 0; }
int UI_DISPLAY::ReleaseRegion(int) { return 0; }
int UI_DISPLAY::PositionCaret(int, int, int) { return 1; }
int UI_DISPLAY::SetCaret(int, int, int, int, int, int) { return 1; }

bool UI_DISPLAY::ClipToScreen(Region& result, const Region* clip, int left, int top, int right,
                              int bottom) const {
    Region r{std::max(left, 0), std::max(top, 0), std::min(right, width - 1),
             std::min(bottom, height - 1)};
    if (clip) {
        r.left = std::max(r.left, clip->left);
        r.top = std::max(r.top, clip->top);
        r.right = std::min(r.right, clip->right);
        r.bottom = std::min(r.bottom, clip->bottom);
    }
    result = r;
    return !r.IsEmpty();
}

bool UI_DISPLAY::EllipseArea(Region& result, int x, int y, int xRadius, int yRadius,
                             const Region* clip) const {
    if (xRadius == 0 || yRadius == 0) return false;
    const int rx = std::abs(xRadius);
    const int ry = std::abs(yRadius);
    return ClipToScreen(result, clip, x - rx, y - ry, x + rx, y + ry);
}

bool UI_DISPLAY::LineArea(Region& result, int x1, int y1, int x2, int y2, int lineWidth,
                          const Region* clip) const {
    return ClipToScreen(result, clip, std::min(x1, x2), std::min(y1, y2),
                        std::max(x1, x2) + lineWidth, std::max(y1, y2) + lineWidth);
}

bool UI_DISPLAY::PolygonArea(Region& result, int count, const int* points,
                             const Region* clip) const {
    if (count <= 0 || !points) return false;
    Region box{points[0], points[1], points[0], points[1]};
    for (int i = 1; i < count; ++i) {
        box.left = std::min(box.left, points[2 * i]);
        box.right = std::max(box.right, points[2 * i]);
        box.top = std::min(box.top, points[2 * i + 1]);
        box.bottom = std::max(box.bottom, points[2 * i + 1]);
    }
    return ClipToScreen(result, clip, box.left, box.top, box.right, box.bottom);
}

bool UI_DISPLAY::TextArea(Region& result, int x, int y, const char* text, int screenID, int font,
                          const Region* clip) {
    if (!text || !*text) return false;
    return ClipToScreen(result, clip, x, y, x + TextWidth(text, screenID, font),
                        y + TextHeight(text, screenID, font));
}

void UI_DISPLAY::CellsToPixels(Region& r, bool miniCells, bool noSpacing) const {
    const int cw = cellWidth;
    const int ch = cellHeight;
    if (!miniCells) {
        r.left = r.left * cw;
        r.top = r.top * ch;
        r.right = r.right * cw + cw - 1;
        r.bottom = r.bottom * ch + ch - 1;
        if (!noSpacing) {
            r.top += preSpace;
            r.bottom -= postSpace;
        }
    } else {
        const long long w = static_cast<long long>(r.right - r.left + 1) * miniNumX * cw / miniDenX;
        const long long h = static_cast<long long>(r.bottom - r.top + 1) * miniNumY * ch / miniDenY;
        r.left = static_cast<int>(static_cast<long long>(r.left) * miniNumX * cw / miniDenX);
        r.top = static_cast<int>(static_cast<long long>(r.top) * miniNumY * ch / miniDenY);
        r.right = static_cast<int>(r.left + w - 1);
        r.bottom = static_cast<int>(r.top + h - 1);
    }
    // Negative positions count from the right or bottom edge.
    if (r.left < 0) r.left += width;
    if (r.right < 0) r.right += width;
    if (r.top < 0) r.top += height;
    if (r.bottom < 0) r.bottom += height;
}

void UI_DISPLAY::AdjustConverted(Region& r, bool isButton) const {
    if (r.right < r.left && r.right < 0) r.right += width;
    if (r.bottom < r.top && r.bottom < 0) r.bottom += height;
    if (r.top == r.bottom) {
        if (isButton)
            r.top = r.bottom - cellHeight + preSpace + 1 + postSpace;
        else
            r.bottom = r.top + cellHeight - preSpace - postSpace - 1;
    }
}

void UI_DISPLAY::PixelsToCells(Region& r, bool miniCells) const {
    const int cw = cellWidth;
    const int ch = cellHeight;
    if (miniCells) {
        const long long xDiv = static_cast<long long>(miniNumX) * cw;
        const long long yDiv = static_cast<long long>(miniNumY) * ch;
        if (xDiv == 0 || yDiv == 0) return;
        r.left = static_cast<int>(miniDenX * static_cast<long long>(r.left) / xDiv);
        r.right = static_cast<int>(miniDenX * static_cast<long long>(r.right) / xDiv);
        r.top = static_cast<int>(miniDenY * static_cast<long long>(r.top) / yDiv);
        r.bottom = static_cast<int>(miniDenY * static_cast<long long>(r.bottom) / yDiv);
        return;
    }
    if (cw == 0 || ch == 0) return;
    const int w = (r.right - r.left) / cw;
    const int h = (r.bottom - r.top) / ch;
    r.left /= cw;
    r.bottom /= ch;
    r.right = r.left + w;
    r.top = r.bottom - h;
}

// ---- Texts ------------------------------------------------------------------------------------

char* PrepareDisplayText(char* buffer, const char* text) {
    std::size_t n = 0;
    if (text)
        for (; n < 255 && text[n]; ++n) buffer[n] = text[n];
    buffer[n] = '\0';
    for (std::size_t i = 0; i < n; ++i) {
        switch (buffer[i]) {
        case '~': buffer[i] = static_cast<char>(181); break;
        case '^': buffer[i] = static_cast<char>(178); break;
        case '`': buffer[i] = static_cast<char>(179); break;
        default: break;
        }
    }
    return buffer;
}

std::string PrepareDisplayText(const char* text) {
    char buffer[256];
    return PrepareDisplayText(buffer, text);
}

// ---- Images -----------------------------------------------------------------------------------

int PackedImageStride(int width) {
    if (width <= 0) return 0;
    return ((width + 1) / 2 + 3) & ~3;
}

std::vector<std::uint8_t> PackImage4(int width, int height, const std::int8_t* pixels,
                                     int backgroundColour) {
    std::vector<std::uint8_t> packed;
    if (width <= 0 || height <= 0 || !pixels) return packed;
    const int stride = PackedImageStride(width);
    packed.assign(static_cast<std::size_t>(stride) * height, 0);
    for (int row = 0; row < height; ++row) {
        std::uint8_t* out = packed.data() + static_cast<std::size_t>(row) * stride;
        const std::int8_t* in = pixels + static_cast<std::size_t>(row) * width;
        for (int col = 0; col < width; ++col) {
            const int colour = (in[col] == -1 ? backgroundColour : in[col]) & 0x0F;
            if (col % 2 == 0)
                out[col / 2] = static_cast<std::uint8_t>(colour << 4);
            else
                out[col / 2] = static_cast<std::uint8_t>(out[col / 2] | colour);
        }
    }
    return packed;
}

// ---- Colours, patterns, fonts -----------------------------------------------------------------

const std::uint8_t startPalette[48] = {
    0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42, 0,  42, 42, 21, 0,  48, 48, 48,
    36, 36, 36, 21, 21, 63, 21, 63, 21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63,
};

void BuildColourTable(const std::uint8_t* rgb48, std::uint32_t* colours16) {
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t r = std::min(rgb48[3 * i] * 4, 255);
        const std::uint32_t g = std::min(rgb48[3 * i + 1] * 4, 255);
        const std::uint32_t b = std::min(rgb48[3 * i + 2] * 4, 255);
        colours16[i] = r + g * 256 + b * 65536;
    }
}

#define QUILL_SOLID \
    { 1, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }
const std::uint8_t patternTable[kPatternCount][10] = {
    {1, 8, 0, 0, 0, 0, 0, 0, 0, 0},
    QUILL_SOLID,
    QUILL_SOLID,
    QUILL_SOLID,
    QUILL_SOLID,
    QUILL_SOLID,
    QUILL_SOLID,
    QUILL_SOLID,
    QUILL_SOLID,
    {1, 8, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    QUILL_SOLID,
    QUILL_SOLID,
    QUILL_SOLID,
    QUILL_SOLID,
    QUILL_SOLID,
};
#undef QUILL_SOLID

const std::uint8_t* PatternOf(const UI_PALETTE* palette) {
    const int fill = palette ? palette->FillPattern() : 1;
    return patternTable[(fill >= 0 && fill < kPatternCount) ? fill : 1];
}

UI_FONT_SPEC FontSpec(int font, int sizeChoice) {
    struct Row {
        bool fixed;
        int extra;
        int sizes[3][2];
    };
    static constexpr Row kRows[5] = {
        {true, 3, {{5, 8}, {7, 10}, {8, 12}}},      {false, 0, {{11, 11}, {13, 13}, {15, 15}}},
        {false, 0, {{11, 13}, {13, 16}, {15, 18}}}, {true, 0, {{7, 11}, {9, 13}, {10, 15}}},
        {false, 0, {{12, 18}, {12, 18}, {12, 18}}},
    };
    if (font < 0 || font >= 5) font = 2;
    if (sizeChoice < 0 || sizeChoice > 2) sizeChoice = 0;
    const Row& row = kRows[font];
    const int size = row.sizes[sizeChoice][0];
    const int height = row.sizes[sizeChoice][1];
    return UI_FONT_SPEC{size, height, row.fixed, height + row.extra};
}

void CellSize(int sizeChoice, std::int32_t* cellWidth, std::int32_t* cellHeight) {
    static constexpr int kCells[3][2] = {{7, 23}, {9, 27}, {10, 30}};
    if (sizeChoice < 0 || sizeChoice > 2) sizeChoice = 0;
    if (cellWidth) *cellWidth = kCells[sizeChoice][0];
    if (cellHeight) *cellHeight = kCells[sizeChoice][1];
}
