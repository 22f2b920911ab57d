// The colour bar editor's curves: each component of a stored colour table (4 to 21) is a natural
// cubic spline through up to 20 edit points on a 720 x 512 canvas (x = 3 x entry, y = 2 x level).
// The model holds the working copy of all stored tables; Save hands them back to the colour
// tables, Quit (dropping the model) leaves them as they were. Drawing and the mouse live on top.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "PC/graphics/device/colortables.h"

namespace coloredit {

constexpr int kCanvasWidth = 720;
constexpr int kCanvasHeight = 512;
constexpr int kMaxEditPoints = 20;
constexpr int kGreyRow = 3;

struct EditPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool operator==(const EditPoint&) const = default;
};

struct CurveRow {
    std::array<std::int16_t, kColorEntries> values{};
    std::vector<EditPoint> points;  // sorted by x
    std::array<float, kCanvasWidth> curve{};
};

enum class EditMode { Move = 0, Add = 1, Delete = 2 };

// The spline through the points, one sample per canvas column, limited to 0..510; all zero
// when two points share an x (the spline is undefined there) or fewer than two points.
std::array<float, kCanvasWidth> SplineCurve(const std::vector<EditPoint>& points);

// The level of entry i sampled from a curve.
std::uint8_t CurveLevel(const std::array<float, kCanvasWidth>& curve, int entry);

// Two points of a row keep more than 8 pixels apart in x or y: a position within reach of a
// point is pushed 10 pixels away from it in both. Nullopt when there is no conflict.
std::optional<EditPoint> ProximityPush(const EditPoint& position, const EditPoint& point);

class ColorBarModel {
public:
    // Takes the working copy of tables 4 to 21.
    explicit ColorBarModel(const ColorTables& tables);
    explicit ColorBarModel(const ColorFileTables& working) : working_(working) {}

    // Loads table 4..21 into the rows; false (not ready) when a component has fewer than two
    // edit points ("Not enough edit points").
    bool Load(int table);
    bool Ready() const { return ready_; }
    int Table() const { return table_; }
    int Channel() const { return channel_; }
    const CurveRow& Row(int row) const { return rows_[row]; }

    // Adds a point to the current row; false when the row is full or the point is too close.
    bool AddPoint(EditPoint position);
    // Moves point `index` of the current row; returns the position used (pushed off a neighbour).
    EditPoint MovePoint(int index, EditPoint position) {
        return MovePointIn(channel_, index, position, nullptr);
    }
    // The same in any row; `newIndex` (when given) receives the point's place after the move.
    EditPoint MovePointIn(int row, int index, EditPoint position, int* newIndex);
    // Deletes point `index`; a row keeps its last two points.
    bool DeletePoint(int index) { return DeletePointIn(channel_, index); }
    bool DeletePointIn(int row, int index);

    void SelectChannel(int channel);  // 0..2, or kGreyRow
    void Restore(int component);      // 0..2: back to the stored values

    // Levels of the preview per component.
    std::array<std::int16_t, kColorEntries> PreviewLevels(int component) const;

    // Writes the curves into the working table with bit 15 at entry x / 3 of each edit point.
    // `confirmSameX` is asked when two points of a row share an x; its No stops with failure
    // (components already handled keep their new values).
    bool Store(const std::function<bool()>& confirmSameX);
    // Stores (when a table is loaded), then hands all working tables to the colour tables.
    bool Save(ColorTables& tables, const std::function<bool()>& confirmSameX);
    // Stores the current table and loads another.
    bool Switch(int table, const std::function<bool()>& confirmSameX);
    const ColorFileTables& Working() const { return working_; }

private:
    void BuildPoints(int row);
    void Recompute(int row) { rows_[row].curve = SplineCurve(rows_[row].points); }
    bool Conflicts(int row, const EditPoint& position, int skip, EditPoint* pushed) const;
    int EditRow() const { return channel_; }

    ColorFileTables working_{};
    std::array<CurveRow, 4> rows_{};
    int table_ = kFirstFileTable;
    int channel_ = 0;
    bool ready_ = false;
};

}  // namespace coloredit
