#include "PC/graphics/device/plotaxes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "System/debug.h"
#include "System/heap.h"

GrPort plotPort(0, 0);
GrPen plotPen(plotPort, 255, 0, 0);
GrText plotLabelText(plotPort, 3, 243, 10, 10, 0, 0, 240);
GrPort surfacePort30(48, 368);
GrPen surfacePen30(surfacePort30, 255, 0, 0);
GrPort surfacePort60(48, 224);
GrPen surfacePen60(surfacePort60, 255, 0, 0);

namespace {

// Points further out than this are off every axis; keeps a huge step from overflowing an int.
constexpr double kFarAway = 1e6;

std::int32_t Round(double v) {
    if (!(v > -kFarAway && v < kFarAway))
        return v < 0 ? -static_cast<std::int32_t>(kFarAway) : static_cast<std::int32_t>(kFarAway);
    return static_cast<std::int32_t>(v + 0.5);
}

std::int16_t ToShort(std::int32_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(
        v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// The step table of the automatic count, by the normalised span r and the room k.
AxisStep AutomaticStep(double r, std::int32_t k, bool centred) {
    const bool tenth = r == 0.1;
    if (r >= 0.08) {
        if (k == 3) return {tenth ? 0.05 : 0.04, 3};
        if (k == 4) return {0.025, 4};
        return {tenth ? 0.025 : 0.02, 5};
    }
    if (r >= 0.06) {
        if (k == 3 || centred) return {0.03, 3};
        return {r >= 0.075 ? 0.025 : 0.02, 4};
    }
    if (r >= 0.05) return {0.025, 3};
    if (r >= 0.04) {
        if (k == 3) return {0.02, 3};
        if (k == 4) return {r >= 0.045 ? 0.015 : 0.01, 4};
        return {0.01, 5};
    }
    if (r >= 0.03) {
        if (k == 3 || centred) return {0.015, 3};
        return {0.01, 4};
    }
    if (r >= 0.02) return {0.01, 3};
    if (r >= 0.015) {
        if (k == 3 || centred) return {0.0075, 3};
        return {0.005, 4};
    }
    if (k == 3) return {0.005, 3};
    if (k == 4) return {0.003, 4};
    return {0.0025, 5};
}

// The room check of a level axis with level labels: how many labels of the span's width fit.
std::int32_t Room(double span, std::int32_t length, std::int32_t& count) {
    std::int32_t k = count == 0 ? 5 : count;
    char digits[kAxisLabelLength + 8];
    const int printed = span < 100 ? 4 : std::snprintf(digits, sizeof digits, "%.0f", span);
    const std::int32_t w = 12 * (std::clamp(printed, 0, static_cast<int>(sizeof digits) - 1) + 1);
    const std::int32_t room = length - 12;
    if (room < (k - 1) * w) k = std::max(room, 0) / w + 1;
    if (k <= 2)
        count = 2;
    else if (k < count)
        count = k;
    return k;
}

// The tick and label offsets of a point, by label direction and side.
struct TickGeometry {
    std::int32_t a, b, c, e, f, g, h;
};
constexpr TickGeometry kVerticalLabels[3] = {
    {0, 8, 0, 8, 0, -12, -12}, {0, 0, 8, 28, 0, 0, -6}, {8, 0, 0, -12, 0, 0, -6}};
constexpr TickGeometry kLevelLabels[3] = {
    {0, 8, 0, 0, -6, -28, 0}, {0, 0, 8, 12, 0, -8, 0}, {8, 0, 0, -12, -12, -8, 0}};

class AxisPainter {
public:
    AxisPainter(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                const AxisOptions& o)
        : o_(o),
          xLow_(std::min(x1, x2)),
          xHigh_(std::max(x1, x2)),
          yLow_(std::min(y1, y2)),
          yHigh_(std::max(y1, y2)) {
        const std::size_t side = o.side <= 0 ? 0 : (o.side >= 2 ? 2 : 1);
        g_ = (o.vertical ? kVerticalLabels : kLevelLabels)[side];
        if (!o.keepX) g_.e += 40;
    }
    bool OnAxis(std::int32_t x, std::int32_t y) const {
        return x >= xLow_ && x <= xHigh_ && y >= yLow_ && y <= yHigh_;
    }
    void Mark(std::int32_t x, std::int32_t y, const std::string& label) const {
        plotPen.SetColor(243);
        plotPen.SetOperation(0);
        plotPen.SetModeValue(0);
        plotPen.Line(ToShort(x - g_.a), ToShort(y - g_.b), ToShort(x + g_.c), ToShort(y));
        const auto n = static_cast<std::int32_t>(label.size());
        DrawLabelText(x + g_.e + g_.f * n, y + g_.g + g_.h * n, label.c_str(),
                      o_.vertical ? 90 : 0);
    }

private:
    const AxisOptions& o_;
    std::int32_t xLow_, xHigh_, yLow_, yHigh_;
    TickGeometry g_{};
};

}  // namespace

AxisStep ChooseAxisStep(double span, std::int32_t count, std::int32_t k, bool centred) {
    if (span == 0 || !std::isfinite(span)) return {};
    const double magnitude = std::fabs(span);
    AxisStep chosen{magnitude, 2};
    if (count != 2) {
        double p = 1, r = magnitude + 0.005;
        while (r > 0.1) {
            p *= 10;
            r /= 10;
        }
        if (count >= 3) {
            r = (r - 0.005 / p) / (count - 1);
            if (r < 0.01) {
                r *= 10;
                p /= 10;
            }
            double step = 0;
            if (r == 0.1) {
                step = 0.1;
            } else if (r < 0.015) {
                step = 0.01;
            } else {
                const double i = std::trunc(100 * r), j = std::trunc(1000 * r - 10 * i);
                step = j > 5 ? (10 * i + 5) / 1000 : i / 100;
            }
            chosen = {step * p, count};
        } else {
            chosen = AutomaticStep(r, k, centred);
            chosen.step *= p;
        }
    }
    if (!std::isfinite(chosen.step) || chosen.step <= 0) return {};
    if (span < 0) chosen.step = -chosen.step;
    return chosen;
}

std::string AxisLabel(double value, std::int32_t decimals) {
    char text[kAxisLabelLength + 1];
    int n = std::snprintf(text, sizeof text, "%0.*f", static_cast<int>(decimals), value);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof text)
        n = std::snprintf(text, sizeof text, "%.6g", value);
    return std::string(
        text, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(kAxisLabelLength))));
}

void DrawAxis(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, double span,
              const AxisOptions& o) {
    if (span == 0 || !std::isfinite(span) || !std::isfinite(o.start)) return;
    const std::int32_t length = std::abs(x2 - x1) + 1;
    std::int32_t count = std::clamp(o.count, 0, 1024);
    std::int32_t k = 5;
    if (y1 == y2 && !o.vertical && length < 511) k = Room(std::fabs(span), length, count);
    const AxisStep chosen = ChooseAxisStep(span, count, k, o.centred);
    if (chosen.step == 0) {
        Debug("DrawAxis: no label step for a span of %g\n", span);
        return;
    }
    const double step = chosen.step;
    count = chosen.count;
    const double sx = (x2 - x1) * step / span, sy = (y2 - y1) * step / span;
    const double magnitude = std::fabs(span);
    const std::int32_t decimals = magnitude < 10 ? 2 : (magnitude < 100 ? 1 : 0);
    const std::string originLabel = o.start == 0 ? std::string("0") : AxisLabel(o.start, decimals);
    const AxisPainter painter(x1, y1, x2, y2, o);

    if (o.centred) {
        const std::int32_t mx = x1 + (x2 - x1) / 2, my = y1 + (y2 - y1) / 2;
        for (const int direction : {-1, 1}) {
            if (direction < 0 && o.labelOrigin) painter.Mark(mx, my, originLabel);
            for (int i = 1; i <= (count > 3 ? 2 : 1); ++i) {
                const std::int32_t px = Round(mx + direction * i * sx),
                                   py = Round(my + direction * i * sy);
                if (painter.OnAxis(px, py))
                    painter.Mark(px, py, AxisLabel(direction * i * step + o.start, decimals));
            }
        }
        return;
    }
    if (painter.OnAxis(Round(x1 + count * sx), Round(y1 + count * sy))) ++count;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t px = Round(x1 + i * sx), py = Round(y1 + i * sy);
        if (i == 0) {
            if (o.labelOrigin) painter.Mark(px, py, originLabel);
        } else if (painter.OnAxis(px, py)) {
            painter.Mark(px, py, AxisLabel(i * step + o.start, decimals));
        }
    }
}

void DrawLabelText(std::int32_t x, std::int32_t y, const char* text, std::int32_t angle) {
    plotLabelText.SetColors(243, static_cast<std::int16_t>(0x8000));
    plotLabelText.SetAlign(0);
    plotLabelText.SetAngle(static_cast<std::int16_t>(angle));
    plotLabelText.Draw(ToShort(x), ToShort(y), 0, text);
}

void DrawPlotText(const char* text, std::int32_t x, std::int32_t y) {
    GrText writer(plotPort, 0, 243, 20, 20, 0);
    writer.SetAlign(0);
    writer.SetColors(243, writer.Background());
    writer.SetAngle(0);
    writer.Draw(ToShort(x), ToShort(y), 0, text);
}

const std::uint16_t* SqrtTable1024() {
    static const std::uint16_t* table = [] {
        auto* t = static_cast<std::uint16_t*>(HeapNew(1024 * sizeof(std::uint16_t), heap::Main()));
        for (std::size_t i = 0; i < 1024; ++i)
            t[i] = static_cast<std::uint16_t>(std::sqrt(static_cast<double>(i)) * 1024 + 0.5);
        return t;
    }();
    return table;
}
