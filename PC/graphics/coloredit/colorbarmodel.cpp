#include "PC/graphics/coloredit/colorbarmodel.h"

#include <algorithm>
#include <cmath>

namespace coloredit {

std::array<float, kCanvasWidth> SplineCurve(const std::vector<EditPoint>& points) {
    std::array<float, kCanvasWidth> curve{};
    const int n = static_cast<int>(points.size());
    if (n < 2) return curve;
    for (int k = 1; k < n; ++k) {
        if (points[k].x == points[k - 1].x) return curve;
    }
    std::vector<float> y2(n, 0.0f);
    std::vector<float> u(n, 0.0f);
    auto X = [&](int k) { return static_cast<double>(points[k].x); };
    auto Y = [&](int k) { return static_cast<double>(points[k].y); };
    for (int k = 1; k <= n - 2; ++k) {
        const double s = (X(k) - X(k - 1)) / (X(k + 1) - X(k - 1));
        const double p = s * y2[k - 1] + 2.0;
        y2[k] = static_cast<float>((s - 1.0) / p);
        const double d =
            (Y(k + 1) - Y(k)) / (X(k + 1) - X(k)) - (Y(k) - Y(k - 1)) / (X(k) - X(k - 1));
        u[k] = static_cast<float>((6.0 * d / (X(k + 1) - X(k - 1)) - s * u[k - 1]) / p);
    }
    y2[n - 1] = 0.0f;
    for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];

    int k = 0;
    for (int x = 0; x < kCanvasWidth; ++x) {
        if (k < n - 2 && X(k + 1) < x) ++k;
        const double h = X(k + 1) - X(k);
        const double a = (X(k + 1) - x) / h;
        const double b = (x - X(k)) / h;
        double v = a * Y(k) + b * Y(k + 1) +
                   ((a * a * a - a) * y2[k] + (b * b * b - b) * y2[k + 1]) * h * h / 6.0;
        if (!(v > 0.0)) v = 0.0;
        if (v > 510.0) v = 510.0;
        curve[x] = static_cast<float>(v);
    }
    return curve;
}

std::uint8_t CurveLevel(const std::array<float, kCanvasWidth>& curve, int entry) {
    const int level = static_cast<int>(curve[entry * 3] / 2.0f);
    return static_cast<std::uint8_t>(std::clamp(level, 0, 255));
}

std::optional<EditPoint> ProximityPush(const EditPoint& position, const EditPoint& point) {
    const int x = position.x, y = position.y, px = point.x, py = point.y;
    if (!(px - 9 < x && x < px + 9 && py - 9 < y && y < py + 9)) return std::nullopt;
    return EditPoint{static_cast<std::int16_t>(x < px ? px - 10 : px + 10),
                     static_cast<std::int16_t>(y < py ? py - 10 : py + 10)};
}

ColorBarModel::ColorBarModel(const ColorTables& tables) {
    std::array<std::int16_t, kColorEntries> values{};
    for (int t = 0; t < kFileTableCount; ++t) {
        for (int c = 0; c < 3; ++c) {
            tables.GetFileChannel(kFirstFileTable + t, values.data(), c);
            for (int e = 0; e < kColorEntries; ++e) working_[t][e * 3 + c] = values[e];
        }
    }
}

void ColorBarModel::BuildPoints(int row) {
    CurveRow& r = rows_[row];
    r.points.clear();
    for (int e = 0; e < kColorEntries && static_cast<int>(r.points.size()) < kMaxEditPoints; ++e) {
        const auto v = static_cast<std::uint16_t>(r.values[e]);
        if (v & kEditPointBit)
            r.points.push_back(
                {static_cast<std::int16_t>(3 * e), static_cast<std::int16_t>(2 * (v & 0xFF))});
    }
}

bool ColorBarModel::Load(int table) {
    ready_ = false;
    table_ = table;
    const ColorFileTable& t = working_[table - kFirstFileTable];
    for (int c = 0; c < 3; ++c) {
        rows_[c] = CurveRow{};
        int marks = 0;
        for (int e = 0; e < kColorEntries; ++e) {
            rows_[c].values[e] = t[e * 3 + c];
            if (static_cast<std::uint16_t>(t[e * 3 + c]) & kEditPointBit) ++marks;
        }
        if (marks < 2) return false;
    }
    rows_[kGreyRow] = CurveRow{};
    if (rows_[0].values == rows_[1].values && rows_[1].values == rows_[2].values) {
        rows_[kGreyRow].values = rows_[0].values;
        BuildPoints(kGreyRow);
        Recompute(kGreyRow);
        channel_ = kGreyRow;
    } else {
        for (int c = 0; c < 3; ++c) {
            BuildPoints(c);
            Recompute(c);
        }
        channel_ = 0;
    }
    ready_ = true;
    return true;
}

bool ColorBarModel::Conflicts(int row, const EditPoint& position, int skip,
                              EditPoint* pushed) const {
    const auto& points = rows_[row].points;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        if (i == skip) continue;
        if (auto p = ProximityPush(position, points[i])) {
            if (pushed) *pushed = *p;
            return true;
        }
    }
    return false;
}

namespace {
// Inserts before the first point whose x is not less than the new one; answers its place.
int InsertSorted(std::vector<EditPoint>& points, EditPoint position) {
    auto at = std::find_if(points.begin(), points.end(),
                           [&](const EditPoint& p) { return p.x >= position.x; });
    return static_cast<int>(points.insert(at, position) - points.begin());
}
}  // namespace

bool ColorBarModel::AddPoint(EditPoint position) {
    if (!ready_) return false;
    auto& points = rows_[EditRow()].points;
    if (static_cast<int>(points.size()) >= kMaxEditPoints) return false;
    if (Conflicts(EditRow(), position, -1, nullptr)) return false;
    InsertSorted(points, position);
    Recompute(EditRow());
    return true;
}

EditPoint ColorBarModel::MovePointIn(int row, int index, EditPoint position, int* newIndex) {
    auto& points = rows_[row].points;
    if (index < 0 || index >= static_cast<int>(points.size())) return position;
    EditPoint pushed;
    if (Conflicts(row, position, index, &pushed)) position = pushed;
    points.erase(points.begin() + index);
    const int at = InsertSorted(points, position);
    if (newIndex) *newIndex = at;
    Recompute(row);
    return position;
}

bool ColorBarModel::DeletePointIn(int row, int index) {
    auto& points = rows_[row].points;
    if (points.size() <= 2 || index < 0 || index >= static_cast<int>(points.size())) return false;
    points.erase(points.begin() + index);
    Recompute(row);
    return true;
}

void ColorBarModel::SelectChannel(int channel) {
    if (!ready_) return;
    if (channel == kGreyRow) {
        if (channel_ == kGreyRow) return;
        rows_[kGreyRow].points = rows_[channel_].points;
        Recompute(kGreyRow);
        channel_ = kGreyRow;
        return;
    }
    if (channel_ == kGreyRow) {
        for (int c = 0; c < 3; ++c) {
            rows_[c].points = rows_[kGreyRow].points;
            Recompute(c);
        }
    }
    channel_ = channel;
}

void ColorBarModel::Restore(int component) {
    if (!ready_) return;
    if (channel_ == kGreyRow) {
        for (int c = 0; c < 3; ++c) {
            if (c == component) continue;
            rows_[c].points = rows_[kGreyRow].points;
            Recompute(c);
        }
        channel_ = component;
    }
    BuildPoints(component);
    Recompute(component);
}

std::array<std::int16_t, kColorEntries> ColorBarModel::PreviewLevels(int component) const {
    const CurveRow& r = rows_[channel_ == kGreyRow ? kGreyRow : component];
    std::array<std::int16_t, kColorEntries> levels{};
    for (int e = 0; e < kColorEntries; ++e) levels[e] = CurveLevel(r.curve, e);
    return levels;
}

bool ColorBarModel::Store(const std::function<bool()>& confirmSameX) {
    ColorFileTable& t = working_[table_ - kFirstFileTable];
    for (int c = 0; c < 3; ++c) {
        const CurveRow& r = rows_[channel_ == kGreyRow ? kGreyRow : c];
        std::array<std::int16_t, kColorEntries> values{};
        for (int e = 0; e < kColorEntries; ++e) values[e] = CurveLevel(r.curve, e);
        for (std::size_t i = 0; i < r.points.size(); ++i) {
            if (i > 0 && r.points[i].x == r.points[i - 1].x && !confirmSameX()) return false;
            auto& v = values[r.points[i].x / 3];
            v = static_cast<std::int16_t>(static_cast<std::uint16_t>(v) | kEditPointBit);
        }
        rows_[c].values = values;
        for (int e = 0; e < kColorEntries; ++e) t[e * 3 + c] = values[e];
    }
    return true;
}

bool ColorBarModel::Save(ColorTables& tables, const std::function<bool()>& confirmSameX) {
    // A table that did not load has no curves: storing them would blank it.
    if (ready_ && !Store(confirmSameX)) return false;
    std::array<std::int16_t, kColorEntries> values{};
    for (int t = 0; t < kFileTableCount; ++t) {
        for (int c = 0; c < 3; ++c) {
            for (int e = 0; e < kColorEntries; ++e) values[e] = working_[t][e * 3 + c];
            tables.SetFileChannel(kFirstFileTable + t, values.data(), c);
        }
    }
    return true;
}

bool ColorBarModel::Switch(int table, const std::function<bool()>& confirmSameX) {
    if (ready_) Store(confirmSameX);
    return Load(table);
}

}  // namespace coloredit
