// The scanner list's drive limits, linearisation switches, scan gains and scan-size limits: the
// offset sensitivities, "Linearization loop" (closed only where the controller closes it), the
// seven scan gains that follow the scan size through a table of points, the Z range kept inside
// the controller's Z limit, and the scan-size bounds that re-check the scan list.
//
// A gain line is "<gain> (<size> <gain>) ..." with sizes in um: at most 32 points, kept sorted by
// falling size. With "Linearization table" on "Enabled" a read answers the gain interpolated on
// a log-log line between the two points around the scan list's "Scan size" (and keeps it as the
// stored gain); a read allocates nothing.
#pragma once
#include <array>
#include <cstdint>

#include "PC/plists/scannerxy.h"

namespace scanner_gains {

// Reads and sets as stored, in units 1, 2, 3 and 34 only.
class OffsetSensParm : public scanner_xy::ScannerReal {
public:
    explicit OffsetSensParm(pi_list* list) : ScannerReal(list) {}
    float get_value(int units) override;
    void set_value(float value, int units, int clamp) override;
};

// Reads "Open" unless the set's equipment names a controller that closes the loop; the stored
// choice is what the file holds.
class LinearizationLoopParm : public parm_select {
public:
    explicit LinearizationLoopParm(pi_list* list) : parm_select(list) {}
    std::int32_t get_value() override;
};

class GainTableParm : public scanner_xy::ScannerReal {
public:
    static constexpr int kMaxPoints = 32;
    struct Point {
        float size;  // um
        float gain;
    };

    explicit GainTableParm(pi_list* list);
    float get_value(int units) override;
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    bool SaveState(char*& cursor, const char* end) override;
    bool RestoreState(const char*& cursor, const char* end) override;

    int PointCount() const { return count_; }
    const Point& PointAt(int i) const { return points_[static_cast<std::size_t>(i)]; }
    // The gain of the table at a scan size in um (the table must hold a point).
    double Interpolate(double size) const;

private:
    void Sort();
    scanner_plist* owner_;
    std::array<Point, kMaxPoints> points_{};
    int count_ = 0;
};

// "Z min" and "Z max": at least 10 V apart and within half the controller's Z limit.
class ZMinParm : public scanner_xy::ScannerReal {
public:
    explicit ZMinParm(pi_list* list) : ScannerReal(list) {}
    float Max() override;
    float Min() override;
};
class ZMaxParm : public scanner_xy::ScannerReal {
public:
    explicit ZMaxParm(pi_list* list) : ScannerReal(list) {}
    float Max() override;
    float Min() override;
};
// "(Z-(-Z)) min" / "max": twice "Z min" / "Z max"; never edited.
class ZSpanParm : public scanner_xy::ScannerReal {
public:
    ZSpanParm(pi_list* list, std::int32_t partner) : ScannerReal(list), partner_(partner) {}
    float get_value(int units) override;
    float Max() override;
    float Min() override;
    // Never in use on a panel (the parameter layer has no such query yet).
    bool IsActive() const { return false; }

private:
    parm_float* Partner();
    std::int32_t partner_;
};

// "Max scan size" / "Min scan size": a set re-checks the scan list's offsets and scan size.
class ScanSizeBoundParm : public scanner_xy::ScannerReal {
public:
    ScanSizeBoundParm(pi_list* list, bool upper) : ScannerReal(list), upper_(upper) {}
    void set_value(float value, int units, int clamp) override;

private:
    bool upper_;
};

}  // namespace scanner_gains

using scanner_gains::GainTableParm;
