// The line-data lists' "Cursor location": up to four cursor points of a saved line (x1, y1 ...
// x4, y4) in the line's physical units, eight float64 numbers. Written "%g" eight times; read as
// eight numbers or, from older files, four (x1, y1, x2, y2; the other four keep their values).
// Its dump line shows x1 in the units of the list's "Graph Z range" (an area unit gives its
// length unit) with as many decimals as the mean of the first four numbers needs.
#pragma once
#include <array>
#include <cstdint>

#include "PC/params/parm.h"

class CursorLocationParm : public parm {
public:
    static constexpr std::int32_t kTag = 0x1002;
    static constexpr std::int32_t kTagGraphZRange = 0x1001;
    using Points = std::array<double, 8>;

    explicit CursorLocationParm(pi_list* list);

    int Type() const override { return 0; }
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    // The 64 bytes, then the base state.
    bool SaveState(char*& cursor, const char* end) override;
    bool RestoreState(const char*& cursor, const char* end) override;
    void DumpLine(char* buffer) override;

    // Copies the eight numbers in, marking the parameter changed and set.
    void SetValueRecord(const double* source);
    double* ValueAddress() { return points_.data(); }
    const Points& Value() const { return points_; }

private:
    Points points_{};
};

// The decimals a cursor dump gives a value whose points average `mean`: 3 below 1 (0 included),
// 2 - e for an exponent e of 0 or 1, none from 100 up.
int CursorDumpPrecision(double mean);
