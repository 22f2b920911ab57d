#include "PC/graphics/raster/raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

RasterState rasterState;

namespace {

constexpr std::uint8_t kGraphicFirst = 240;  // G: 240..244
constexpr std::uint8_t kGraphicLast = 244;

bool InGraphics(std::uint8_t p) { return p >= kGraphicFirst && p <= kGraphicLast; }
bool InGraphicColours(std::uint8_t p) { return p > kGraphicFirst && p <= kGraphicLast; }  // O

std::uint8_t Colour() { return static_cast<std::uint8_t>(rasterState.colour & 0xFF); }
std::uint8_t Background() { return static_cast<std::uint8_t>(rasterState.background & 0xFF); }

bool DirectReplace() { return rasterState.mode == rmDirect && rasterState.operation == roReplace; }

std::int32_t Width() { return static_cast<std::int32_t>(rasterState.width); }
std::int32_t Height() { return static_cast<std::int32_t>(rasterState.height); }

std::uint8_t* At(std::int32_t x, std::int32_t y) {
    return rasterState.frameBuffer + static_cast<std::ptrdiff_t>(Height() - 1 - y) * Width() + x;
}

void Combine(std::uint8_t* pixel, std::uint8_t c) {
    *pixel = PixelRule(rasterState.mode, rasterState.operation, *pixel, c);
}

// The end handling shared by the spans: without the last flag an empty span when both ends are
// equal, else the far end moves one pixel toward the near one. False: nothing to draw.
bool TrimEnd(std::int32_t a, std::int32_t& b, bool last) {
    if (last) return true;
    if (a == b) return false;
    b += a < b ? -1 : 1;
    return true;
}

// The pixels of a horizontal span, left to right, after its end and edge rules.
template <class Visit>
std::int32_t ForHSpan(std::int32_t x1, std::int32_t y, std::int32_t x2, bool last, Visit visit) {
    if (!TrimEnd(x1, x2, last)) return 0;
    if (x1 > x2) std::swap(x1, x2);
    x2 = std::min(x2, Width() - 1);
    if (!PixelInside(x1, y)) return 0;
    std::uint8_t* p = At(x1, y);
    for (std::int32_t x = x1; x <= x2; ++x) visit(p++);
    return x2 - x1 + 1;
}

// The pixels of a vertical span, bottom to top; both ends must be inside.
template <class Visit>
std::int32_t ForVSpan(std::int32_t x, std::int32_t y1, std::int32_t y2, bool last, Visit visit) {
    if (!TrimEnd(y1, y2, last)) return 0;
    if (y1 > y2) std::swap(y1, y2);
    if (!PixelInside(x, y1) || !PixelInside(x, y2)) return 0;
    for (std::int32_t y = y1; y <= y2; ++y) visit(At(x, y));
    return y2 - y1 + 1;
}

// The pixels of RasterLine in its order.
template <class Visit>
std::int32_t ForLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, bool last,
                     Visit visit) {
    if (!rasterState.frameBuffer) return 0;
    if (x1 == x2) return ForVSpan(x1, y1, y2, last, visit);
    if (y1 == y2) return ForHSpan(x1, y1, x2, last, visit);
    if (!PixelInside(x1, y1) || !PixelInside(x2, y2)) return 0;
    return WalkBresenham(x1, y1, x2, y2, last,
                         [&](std::int32_t x, std::int32_t y) { visit(At(x, y)); });
}

// The module's line buffer of one expanded glyph row.
std::uint8_t glyphLine[16];

}  // namespace

std::uint8_t PixelRule(std::int32_t mode, std::int32_t operation, std::uint8_t p, std::uint8_t c) {
    const bool g = InGraphics(p);
    switch (mode) {
    case rmDirect:
        switch (operation) {
        case roReplace: return c;
        case roOr: return p | c;
        case roAnd: return p & c;
        case roXor: return p ^ c;
        default: return p;
        }
    case rmUnderlay:
        switch (operation) {
        case roReplace: return InGraphicColours(p) ? p : c;
        case roOr: return g ? (p == kGraphicsBackground ? c : p) : (p | c);
        case roAnd: return g ? p : (p & c);
        case roXor: return g ? (p == kGraphicsBackground ? c : p) : (p ^ c);
        default: return p;
        }
    case rmOverlay:
        switch (operation) {
        case roReplace: return g ? c : (c == kGraphicsBackground ? p : c);
        case roOr: return g ? (p | c) : (c == kGraphicsBackground ? p : c);
        case roAnd: return g ? static_cast<std::uint8_t>(((p - 240) & (c - 240)) + 240) : p;
        case roXor:
            return g ? static_cast<std::uint8_t>((p ^ c) | 240)
                     : (c == kGraphicsBackground ? p : c);
        default: return p;
        }
    default: return p;
    }
}

bool PixelInside(std::int32_t x, std::int32_t y) {
    return x >= 0 && x < Width() && y >= 0 && y < Height();
}

std::uint8_t* PixelAddress(std::int32_t x, std::int32_t y) {
    x = std::clamp(x, 0, Width() - 1);
    y = std::clamp(y, 0, Height() - 1);
    return At(x, y);
}

void PutPixel(std::int32_t x, std::int32_t y) {
    if (!rasterState.frameBuffer || !PixelInside(x, y)) return;
    Combine(At(x, y), Colour());
}

void RasterLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, bool last) {
    if (y1 == y2 && x1 != x2) {
        RasterHSpan(x1, y1, x2, last);
        return;
    }
    const std::uint8_t c = Colour();
    ForLine(x1, y1, x2, y2, last, [c](std::uint8_t* p) { Combine(p, c); });
}

void RasterHSpan(std::int32_t x1, std::int32_t y, std::int32_t x2, bool last) {
    if (!rasterState.frameBuffer) return;
    const std::uint8_t c = Colour();
    if (DirectReplace()) {
        // One block store for the whole span.
        std::uint8_t* first = nullptr;
        const std::int32_t n = ForHSpan(x1, y, x2, last, [&first](std::uint8_t* p) {
            if (!first) first = p;
        });
        if (n > 0) std::memset(first, c, static_cast<std::size_t>(n));
        return;
    }
    ForHSpan(x1, y, x2, last, [c](std::uint8_t* p) { Combine(p, c); });
}

void RasterVSpan(std::int32_t x, std::int32_t y1, std::int32_t y2, bool last) {
    if (!rasterState.frameBuffer) return;
    const std::uint8_t c = Colour();
    ForVSpan(x, y1, y2, last, [c](std::uint8_t* p) { Combine(p, c); });
}

void WriteSpan(const std::uint8_t* source, std::int32_t x, std::int32_t y, std::int32_t n) {
    if (!rasterState.frameBuffer || !PixelInside(x, y) || n <= 0) return;
    n = std::min(n, Width() - x);
    std::uint8_t* p = At(x, y);
    for (std::int32_t i = 0; i < n; ++i) Combine(p + i, source[i]);
}

void ReadSpan(std::uint8_t* destination, std::int32_t x, std::int32_t y, std::int32_t n) {
    if (!rasterState.frameBuffer || !PixelInside(x, y) || n <= 0) return;
    n = std::min(n, Width() - x);
    std::memcpy(destination, At(x, y), static_cast<std::size_t>(n));
}

void FillPixels(std::uint8_t* address, std::int32_t colour, std::int32_t count) {
    if (!address || count <= 0) return;
    const auto c = static_cast<std::uint8_t>(colour & 0xFF);
    if (DirectReplace()) {
        std::memset(address, c, static_cast<std::size_t>(count));
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) Combine(address + i, c);
}

std::int32_t ReadLinePixels(std::uint8_t* buffer, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                            std::int32_t y2, bool last) {
    return ForLine(x1, y1, x2, y2, last, [&buffer](std::uint8_t* p) { *buffer++ = *p; });
}

std::int32_t WriteLinePixels(const std::uint8_t* buffer, std::int32_t x1, std::int32_t y1,
                             std::int32_t x2, std::int32_t y2, bool last) {
    return ForLine(x1, y1, x2, y2, last, [&buffer](std::uint8_t* p) { *p = *buffer++; });
}

void RotateGlyph16(std::uint16_t* destination, const std::uint16_t* source, std::int32_t angle) {
    if (angle == 0) {
        std::memcpy(destination, source, 16 * sizeof(std::uint16_t));
    } else if (angle == 90) {
        for (int k = 0; k < 16; ++k) {
            std::uint16_t row = 0;
            for (int r = 0; r < 16; ++r)
                if (source[r] & (1u << k)) row = static_cast<std::uint16_t>(row | (1u << (15 - r)));
            destination[k] = row;
        }
    }
}

void DrawGlyphBits(std::int32_t x, std::int32_t y, std::int32_t cellWidth, std::int32_t cellHeight,
                   const std::uint16_t* rows, std::int32_t scale) {
    if (!rasterState.frameBuffer) return;
    cellWidth = std::clamp(cellWidth, 0, 16);
    const std::uint8_t fore = Colour(), back = Background();
    auto bitColour = [&](std::int32_t row, std::int32_t bit) {
        return (rows[row] & (1u << bit)) ? fore : back;
    };
    if (DirectReplace()) {
        const std::int32_t s = std::max(scale, 1);
        for (std::int32_t r = 0; r < cellHeight; ++r)
            for (std::int32_t b = 0; b < cellWidth; ++b) {
                const std::uint8_t c = bitColour(r, b);
                for (std::int32_t dy = 0; dy < s; ++dy)
                    for (std::int32_t dx = 0; dx < s; ++dx) {
                        const std::int32_t px = x + b * s + dx, py = y + r * s + dy;
                        if (PixelInside(px, py)) *At(px, py) = c;
                    }
            }
        return;
    }
    if (scale <= 1) {
        for (std::int32_t r = 0; r < cellHeight; ++r) {
            for (std::int32_t b = 0; b < cellWidth; ++b) glyphLine[b] = bitColour(r, b);
            WriteSpan(glyphLine, x, y + r, cellWidth);
        }
        return;
    }
    const std::int32_t saved = rasterState.colour;
    for (std::int32_t r = 0; r < cellHeight; ++r)
        for (std::int32_t b = 0; b < cellWidth; ++b) {
            rasterState.colour = bitColour(r, b);
            for (std::int32_t dy = 0; dy < scale; ++dy)
                for (std::int32_t dx = 0; dx < scale; ++dx)
                    PutPixel(x + b * scale + dx, y + r * scale + dy);
        }
    rasterState.colour = saved;
}

void LineToColorIndex(std::uint8_t* destination, const std::int16_t* samples, std::int32_t n,
                      std::int32_t offset, std::int32_t slope, std::int32_t gain) {
    if (n <= 0) return;
    // The baseline in 40 fraction bits; its upper 32 bits are in 1/256 sample units.
    const std::int64_t step =
        (static_cast<std::int64_t>(slope) * (std::int64_t{1} << 20) / n) * (std::int64_t{1} << 20);
    std::int64_t baseline =
        static_cast<std::int64_t>(offset - (slope >> 1)) * (std::int64_t{1} << 40) - step / 2;
    for (std::int32_t i = 0; i < n; ++i) {
        baseline += step;
        const auto b = static_cast<std::int32_t>(baseline >> 32);
        const std::int64_t v = ((static_cast<std::int64_t>(samples[i]) * 256 - b) * gain) >> 24;
        destination[i] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(v + 120, 0, 239));
    }
}

void BlockToColorIndex(std::uint8_t* destination, const std::int16_t* samples, std::int32_t n,
                       std::int32_t gain) {
    for (std::int32_t row = 0; row < n; ++row) {
        std::uint8_t* out = destination - static_cast<std::ptrdiff_t>(row) * Width();
        const std::int16_t* in = samples + static_cast<std::ptrdiff_t>(row) * n;
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int64_t v = (static_cast<std::int64_t>(in[i]) * gain) >> 16;
            out[i] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(v + 120, 0, 239));
        }
    }
}

void EqualizedBlockToDisplay(const std::int16_t* samples, std::int32_t n, std::int32_t* histogram,
                             std::int32_t bins, std::uint8_t* destination) {
    if (n <= 0 || bins < 2 || (bins & (bins - 1)) != 0) return;
    std::int32_t k = 0;
    while ((1 << k) < bins) ++k;
    const std::int32_t count = n * n;
    auto binOf = [&](std::int16_t s) { return (s >> (16 - k)) & (bins - 1); };
    for (std::int32_t i = 0; i < count; ++i) ++histogram[binOf(samples[i])];

    // Each bin's counter becomes its level; blocks under 240 samples take one sample a level.
    const std::int32_t target = std::max(count / 240, 1);
    std::int32_t running = 0, level = 0;
    auto advance = [&level] { level = std::min(level + 1, 239); };
    for (std::int32_t j = 0; j < bins; ++j) {
        const std::int32_t bin = (j + bins / 2) & (bins - 1);  // negative samples first
        const std::int32_t c = histogram[bin];
        running += c;
        if (running < target) {
            histogram[bin] = level;
        } else if (running == target) {
            running = 0;
            histogram[bin] = level;
            advance();
        } else {
            const std::int32_t overshoot = running - target, filled = c - overshoot;
            if (overshoot > filled) {
                advance();
                running = c;
                histogram[bin] = level;
            } else {
                histogram[bin] = level;
                running = 0;
                advance();
            }
        }
    }
    std::int32_t last = 0;
    for (std::int32_t b = 0; b < bins; ++b) last = std::max(last, histogram[b]);
    std::int32_t factor = 1;
    if (last > 0 && last < 128)
        while (last * factor * 2 < 240) factor *= 2;
    last *= factor;
    const std::int32_t raise = last < 238 ? (240 - last) / 2 : 0;
    for (std::int32_t b = 0; b < bins; ++b) histogram[b] = histogram[b] * factor + raise;

    for (std::int32_t row = 0; row < n; ++row) {
        std::uint8_t* out = destination - static_cast<std::ptrdiff_t>(row) * Width();
        const std::int16_t* in = samples + static_cast<std::ptrdiff_t>(row) * n;
        for (std::int32_t i = 0; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(histogram[binOf(in[i])]);
    }
}

namespace {

std::uint8_t ShadedColour(const SurfaceLine& s, std::int32_t i) {
    const std::int32_t h = s.samples[i];
    const std::int32_t next =
        i + 1 < s.n ? s.samples[i + 1] : (s.n >= 2 ? 2 * h - s.samples[i - 1] : h);
    const std::int64_t dx = next - h, dy = (s.previous ? s.previous[i] : h) - h;
    std::int64_t m = std::min<std::int64_t>(dx * dx + dy * dy + 1024, 256000);
    std::int32_t e = 0;
    while (m >= 1024) {
        m >>= 2;
        e += 2;
    }
    // 32 x the normal's length (the grid step is 32): a flat surface under a light of 240 x 1024
    // straight above shows 240.
    const std::int64_t length =
        std::max<std::int64_t>((s.sqrtTable[static_cast<std::size_t>(m)] >> 5) << (e / 2), 1);
    const std::int64_t intensity =
        std::max<std::int64_t>(0, s.lightZ + dx * s.lightX + dy * s.lightY);
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(intensity / length, 0, 239));
}

void SetSurfacePixel(std::int32_t x, std::int32_t y, std::uint8_t colour) {
    const std::int32_t saved = rasterState.colour;
    rasterState.colour = colour;
    PutPixel(x, y);
    rasterState.colour = saved;
}

}  // namespace

void DrawSurfaceLine(const SurfaceLine& s) {
    if (!rasterState.frameBuffer || !s.samples || s.n <= 0 || !s.lastColour || !s.lowHorizon ||
        !s.highHorizon)
        return;
    if (!s.shade && !s.colours) return;
    if (s.shade && !s.sqrtTable) return;
    const std::int32_t stepShift = s.n == 512 ? 0 : (s.n == 256 ? 1 : 2);
    const std::int32_t heightShift = s.angle == 30 ? 3 : (s.angle == 60 ? 1 : 0);
    std::int64_t position = static_cast<std::int64_t>(s.b0) << 9;
    std::int64_t base = static_cast<std::int64_t>(s.a0) << 9;
    const std::int64_t positionStep = static_cast<std::int64_t>(s.b1 - s.b0) << stepShift;
    const std::int64_t baseStep = static_cast<std::int64_t>(s.a1 - s.a0) << stepShift;
    for (std::int32_t i = 0; i < s.n; ++i, position += positionStep, base += baseStep) {
        const auto column = static_cast<std::int32_t>(position >> 10);
        if (column < 0 || column >= s.columns) continue;
        const std::uint8_t colour =
            s.shade ? ShadedColour(s, i)
                    : static_cast<std::uint8_t>(std::min<int>(s.colours[i], 239));
        const std::int32_t z = s.samples[i];
        const auto row =
            static_cast<std::int32_t>((((z - (z >> heightShift)) >> 4) + (base >> 9)) >> 1);
        std::uint8_t& last = s.lastColour[column];
        std::int16_t& low = s.lowHorizon[column];
        std::int16_t& high = s.highHorizon[column];
        if (last >= 240) {
            SetSurfacePixel(column, row, colour);
        } else {
            const std::int32_t d = row - high;
            if (d <= 0) {
                low = static_cast<std::int16_t>(std::min<std::int32_t>(low, row));
                continue;
            }
            if (d == 1) {
                SetSurfacePixel(column, row, colour);
            } else {
                const std::int32_t span = std::max(row - low, 1);
                std::int32_t value = last * 256;
                for (std::int32_t y = high + 1; y <= row; ++y) {
                    value += ((colour - last) * 256) / span;
                    SetSurfacePixel(column, y,
                                    static_cast<std::uint8_t>(std::clamp(value >> 8, 0, 239)));
                }
            }
        }
        high = low = static_cast<std::int16_t>(row);
        last = colour;
    }
}
