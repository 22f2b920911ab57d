#include "PC/datafiles/linedata.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "PC/params/parmlist.h"

namespace {

constexpr int kUnitsUm = 5;
constexpr int kUnitsNm = 6;
constexpr int kUnitsNm2 = 54;
constexpr int kUnitsUm2 = 55;
constexpr std::size_t kRecord = 64;

}  // namespace

CursorLocationParm::CursorLocationParm(pi_list* list) : parm(list) {}

bool CursorLocationParm::WriteValue(char*& cursor, const char* end) {
    char text[256];
    const int n =
        std::snprintf(text, sizeof text, "%g %g %g %g %g %g %g %g", points_[0], points_[1],
                      points_[2], points_[3], points_[4], points_[5], points_[6], points_[7]);
    if (n < 0 || end - cursor <= n) return false;
    std::memcpy(cursor, text, static_cast<std::size_t>(n) + 1);
    cursor += n;
    return true;
}

void CursorLocationParm::ReadValue(const char*& cursor) {
    Points p = points_;
    int used = 0;
    if (std::sscanf(cursor, "%lf%lf%lf%lf%lf%lf%lf%lf%n", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5],
                    &p[6], &p[7], &used) == 8) {
        points_ = p;
        cursor += used;
    } else {
        p = points_;
        used = 0;
        if (std::sscanf(cursor, "%lf%lf%lf%lf%n", &p[0], &p[1], &p[2], &p[3], &used) == 4) {
            points_ = p;
            cursor += used;
        }
    }
    MarkSet(true);
}

bool CursorLocationParm::SaveState(char*& cursor, const char* end) {
    if (end - cursor < static_cast<std::ptrdiff_t>(kRecord + kBaseRecordSize)) return false;
    std::memcpy(cursor, points_.data(), kRecord);
    cursor += kRecord;
    return SaveBase(cursor, end);
}

bool CursorLocationParm::RestoreState(const char*& cursor, const char* end) {
    if (end - cursor < static_cast<std::ptrdiff_t>(kRecord + kBaseRecordSize)) return false;
    Points p;
    std::memcpy(p.data(), cursor, kRecord);
    const char* c = cursor + kRecord;
    if (!RestoreBase(c, end)) return false;
    points_ = p;
    cursor = c;
    return true;
}

void CursorLocationParm::SetValueRecord(const double* source) {
    std::memcpy(points_.data(), source, kRecord);
    MarkChanged(1);
}

int CursorDumpPrecision(double mean) {
    const double magnitude = std::fabs(mean);
    // A zero or non-finite mean has no exponent to truncate: it is shown as a small one.
    if (!(magnitude > 0) || !std::isfinite(magnitude)) return 3;
    const double e = std::trunc(std::log10(magnitude));
    if (e < 0) return 3;
    if (e >= 2) return 0;
    return 2 - static_cast<int>(e);
}

void CursorLocationParm::DumpLine(char* buffer) {
    int units = 0;
    auto* list = dynamic_cast<parmlist*>(OwningList());
    if (parm* range = list != nullptr ? list->search(kTagGraphZRange, false) : nullptr)
        units = range->UnitsIndex(3);
    if (units == kUnitsNm2) units = kUnitsNm;
    if (units == kUnitsUm2) units = kUnitsUm;
    const double mean = (points_[0] + points_[1] + points_[2] + points_[3]) * 0.25;
    char value[64];
    std::snprintf(value, sizeof value, "%.*lf", CursorDumpPrecision(mean), points_[0]);
    char label[kParmTextSize] = "";
    CopyLabel(label);
    std::snprintf(buffer, kParmTextSize, "%-19s%s %s        ", label, value, UnitsName(units));
}
