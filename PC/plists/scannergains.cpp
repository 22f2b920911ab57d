#include "PC/plists/scannergains.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/equipplist.h"
#include "PC/params/stateword.h"
#include "PC/params/parmlist.h"
#include "PC/plists/scanner.h"

namespace scanner_gains {

namespace {

constexpr int kUnitsVolt = 22;
constexpr int kUnitsMicron = 5;
constexpr int kUnitsNmPerVolt = 34;
constexpr std::int32_t kEquipmentKind = 72;
constexpr std::int32_t kControllerDiduzodiv = 7;
constexpr std::int32_t kControllerDadiVuvi = 8;
// "Z min" and "Z max" stay this far apart.
constexpr float kZGap = 10;
// The part of a gain line after its value that is looked at.
constexpr std::size_t kPointsText = 256;

bool Emit(char*& cursor, const char* end, const char* text) {
    if (cursor >= end) return false;
    const std::size_t n = std::strlen(text);
    const std::size_t room = static_cast<std::size_t>(end - cursor) - 1;
    const std::size_t take = n < room ? n : room;
    std::memcpy(cursor, text, take);
    cursor += take;
    *cursor = '\0';
    return take == n;
}

using stateword::BitsFloat;
using stateword::FloatBits;
using stateword::Get32;
using stateword::Put32;

// Half the sensitivity of the controller's "Zlimit" element, in its own units; 0 without it.
float HalfZLimit() {
    auto* io = dynamic_cast<DadiIO*>(DadiGetElt(softZlimit));
    return io != nullptr ? static_cast<float>(io->GetSens().Value() / 2) : 0;
}

float RealOf(scanner_plist* list, std::int32_t tag, int units) {
    auto* p = list != nullptr ? dynamic_cast<parm_float*>(list->search(tag, true)) : nullptr;
    return p != nullptr ? p->get_value(units) : 0;
}

void CheckScanEntry(scanner_plist& list, std::int32_t tag) {
    parmlist* scan = scanner_xy::ScanListOf(list);
    if (parm* p = scan != nullptr ? scan->search(tag, false) : nullptr) p->CheckLimits();
}

}  // namespace

// ---- offset sensitivities ----

float OffsetSensParm::get_value(int units) {
    if (units != 1 && units != 2 && units != 3 && units != kUnitsNmPerVolt) Refuse();
    return parm_float::get_value(1);
}

void OffsetSensParm::set_value(float value, int units, int clamp) {
    if (units != 1 && units != 2 && units != 3 && units != kUnitsNmPerVolt) Refuse();
    parm_float::set_value(value, units, clamp);
}

// ---- linearization loop ----

std::int32_t LinearizationLoopParm::get_value() {
    const std::int32_t stored = parm_select::get_value();
    scanner_plist* list = scanner_xy::ScannerOf(*this);
    auto* equip = list != nullptr
                      ? dynamic_cast<equip_plist*>(scanner_xy::SetMember(*list, kEquipmentKind))
                      : nullptr;
    if (equip == nullptr) return stored;
    const std::int32_t controller = equip->GetController();
    return controller == kControllerDiduzodiv || controller == kControllerDadiVuvi ? stored : 0;
}

// ---- scan gains ----

GainTableParm::GainTableParm(pi_list* list)
    : ScannerReal(list), owner_(dynamic_cast<scanner_plist*>(list)) {}

double GainTableParm::Interpolate(double s) const {
    const int n = count_;
    const auto& p = points_;
    if (n == 1 || s > p[0].size) return p[0].gain;
    if (s < p[static_cast<std::size_t>(n - 1)].size) return p[static_cast<std::size_t>(n - 1)].gain;
    int i = n - 2;
    for (int k = 0; k <= n - 3; ++k) {
        if (s > p[static_cast<std::size_t>(k + 1)].size) {
            i = k;
            break;
        }
    }
    const Point& a = p[static_cast<std::size_t>(i)];
    const Point& b = p[static_cast<std::size_t>(i + 1)];
    // Two points of one size: no line between them.
    if (a.size == b.size) return a.gain;
    const double ly = std::log(a.gain);
    return std::exp(ly + (std::log(s) - std::log(a.size)) * (std::log(b.gain) - ly) /
                             (std::log(b.size) - std::log(a.size)));
}

float GainTableParm::get_value(int units) {
    if (count_ == 0) return parm_float::get_value(units);
    scanner_plist* list = owner_;
    parm_select* table = list != nullptr ? list->LinearizationTableEntry() : nullptr;
    if (table == nullptr || table->get_value() != 1) return parm_float::get_value(units);
    parmlist* scan = scanner_xy::ScanListOf(*list);
    auto* size = scan != nullptr
                     ? dynamic_cast<parm_float*>(scan->search(scanner_xy::kScanSize, false))
                     : nullptr;
    if (size == nullptr) return parm_float::get_value(units);
    const float gain = static_cast<float>(Interpolate(size->get_value(kUnitsMicron)));
    // The read gain becomes the stored one (a lone point leaves it).
    if (count_ > 1) value_ = gain;
    return gain;
}

bool GainTableParm::WriteValue(char*& cursor, const char* end) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value_));
    bool ok = Emit(cursor, end, text);
    for (int i = 0; i < count_ && ok; ++i) {
        const Point& p = points_[static_cast<std::size_t>(i)];
        std::snprintf(text, sizeof text, " (%g %g)", static_cast<double>(p.size),
                      static_cast<double>(p.gain));
        ok = Emit(cursor, end, text);
    }
    return ok;
}

void GainTableParm::ReadValue(const char*& cursor) {
    refresh_ = false;
    linked_ = false;
    set_ = true;
    float v = 0;
    // A value that is not a number keeps the one held.
    if (std::sscanf(cursor, "%f", &v) == 1 && std::isfinite(v)) value_ = v;
    const char* rest = cursor;
    while (*rest != '\0' && *rest != ' ' && *rest != '\r' && *rest != '\n') ++rest;
    // The points: at most kPointsText characters up to the line end.
    char line[kPointsText + 1];
    std::size_t n = 0;
    while (n < kPointsText && rest[n] != '\0' && rest[n] != '\r' && rest[n] != '\n') {
        line[n] = rest[n];
        ++n;
    }
    line[n] = '\0';
    cursor = rest + n;
    count_ = 0;
    for (const char* open = std::strchr(line, '('); open != nullptr && count_ < kMaxPoints;
         open = std::strchr(open + 1, '(')) {
        float size = 0;
        float gain = 0;
        if (std::sscanf(open + 1, "%f%f", &size, &gain) != 2) break;
        // A point the log-log line cannot pass through is dropped.
        if (!(size > 0) || !(gain > 0) || !std::isfinite(size) || !std::isfinite(gain)) continue;
        points_[static_cast<std::size_t>(count_++)] = {size, gain};
    }
    Sort();
}

void GainTableParm::Sort() {
    // Falling size; equal sizes keep their order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < count_; ++i) {
            auto& a = points_[static_cast<std::size_t>(i)];
            auto& b = points_[static_cast<std::size_t>(i + 1)];
            if (a.size < b.size) {
                std::swap(a, b);
                swapped = true;
            }
        }
    }
}

bool GainTableParm::SaveState(char*& cursor, const char* end) {
    const std::ptrdiff_t need = 4 + 8 * count_;
    if (end - cursor < need) return false;
    char* const start = cursor;
    Put32(cursor, end, static_cast<std::uint32_t>(count_));
    for (int i = 0; i < count_; ++i) {
        Put32(cursor, end, FloatBits(points_[static_cast<std::size_t>(i)].size));
        Put32(cursor, end, FloatBits(points_[static_cast<std::size_t>(i)].gain));
    }
    if (!parm_float::SaveState(cursor, end)) {
        cursor = start;
        return false;
    }
    return true;
}

bool GainTableParm::RestoreState(const char*& cursor, const char* end) {
    if (end - cursor < 4) return false;
    const char* c = cursor;
    const std::uint32_t count = Get32(c);
    if (count > kMaxPoints || end - c < static_cast<std::ptrdiff_t>(8 * count)) return false;
    std::array<Point, kMaxPoints> points{};
    for (std::uint32_t i = 0; i < count; ++i) {
        points[i].size = BitsFloat(Get32(c));
        points[i].gain = BitsFloat(Get32(c));
    }
    if (!parm_float::RestoreState(c, end)) return false;
    points_ = points;
    count_ = static_cast<int>(count);
    cursor = c;
    return true;
}

// ---- Z range ----

float ZMinParm::Max() { return RealOf(Scanner(), scanner_xy::kZMax, kUnitsVolt) - kZGap; }

float ZMinParm::Min() {
    const float h = HalfZLimit();
    return h > 0 ? -h : min_;
}

float ZMaxParm::Min() { return RealOf(Scanner(), scanner_xy::kZMin, kUnitsVolt) + kZGap; }

float ZMaxParm::Max() {
    const float h = HalfZLimit();
    return h > 0 ? h : max_;
}

parm_float* ZSpanParm::Partner() {
    scanner_plist* list = Scanner();
    return list != nullptr ? dynamic_cast<parm_float*>(list->search(partner_, true)) : nullptr;
}

float ZSpanParm::get_value(int units) {
    parm_float* z = Partner();
    return z != nullptr ? 2 * z->get_value(units) : parm_float::get_value(units);
}

float ZSpanParm::Max() {
    parm_float* z = Partner();
    return z != nullptr ? z->Max() : max_;
}

float ZSpanParm::Min() {
    parm_float* z = Partner();
    return z != nullptr ? z->Min() : min_;
}

// ---- scan-size bounds ----

void ScanSizeBoundParm::set_value(float value, int units, int clamp) {
    parm_float::set_value(value, units, clamp);
    scanner_plist* list = Scanner();
    if (list == nullptr) return;
    using namespace scanner_xy;
    if (upper_) {
        for (std::int32_t tag : {kScanYOffset, kScanXOffset, kScanSize}) CheckScanEntry(*list, tag);
    } else {
        for (std::int32_t tag : {kScanSize, kScanYOffset, kScanXOffset}) CheckScanEntry(*list, tag);
    }
}

}  // namespace scanner_gains
