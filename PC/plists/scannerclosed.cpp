#include "PC/plists/scannerclosed.h"

#include <cmath>

#include "PC/accessories/celerix.h"
#include "PC/params/equipplist.h"
#include "PC/params/parmlist.h"
#include "PC/params/scanstate.h"
#include "PC/plists/fastscan.h"
#include "PC/plists/scanner.h"
#include "PC/realtime/scannersens.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"

namespace scanner_closed {

namespace {

constexpr int kUnitsMicron = 5;
constexpr int kUnitsDegree = 30;
constexpr int kUnitsRadian = 31;
constexpr int kUnitsNmPerVolt = 34;
constexpr std::int32_t kScannerKind = 73;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTurn = 2 * kPi;

// The polynomial terms in file order: xsenscal, ysenscal (14 each), orthocal (5).
constexpr std::int32_t kXSensTerms = 0x6064;
constexpr std::int32_t kYSensTerms = 0x6072;
constexpr std::int32_t kOrthoTerms = 0x6080;

float Term(scanner_plist& list, std::int32_t tag) {
    return static_cast<parm_float*>(list.search(tag, true))->get_value(1);
}

// x, y, xy, xx, yy, xxy, xyy, xxx, yyy, xxyy, xxxy, xyyy, xxxx, yyyy: the sum in that
// order, with the fourth-order mixed terms summed as xxxy, xyyy, xxyy.
float SensitivitySum(scanner_plist& list, std::int32_t first, float a, float b) {
    auto t = [&](int i) { return Term(list, first + i); };
    float sum = t(0) * a;
    sum += t(1) * b;
    sum += t(2) * a * b;
    sum += t(3) * a * a;
    sum += t(4) * b * b;
    sum += t(5) * a * a * b;
    sum += t(6) * a * b * b;
    sum += t(7) * a * a * a;
    sum += t(8) * b * b * b;
    sum += t(10) * a * a * a * b;
    sum += t(11) * a * b * b * b;
    sum += t(9) * a * a * b * b;
    sum += t(12) * a * a * a * a;
    sum += t(13) * b * b * b * b;
    return sum;
}

float OrthogonalitySum(scanner_plist& list, float a, float b) {
    auto t = [&](int i) { return Term(list, kOrthoTerms + i); };
    float sum = t(0) * a;
    sum += t(1) * b;
    sum += t(2) * a * b;
    sum += t(3) * a * a;
    sum += t(4) * b * b;
    return sum;
}

float Offset(parmlist& scan, std::int32_t tag) {
    auto* p = dynamic_cast<parm_float*>(scan.search(tag, false));
    return p != nullptr ? p->get_value(kUnitsMicron) : 0;
}

}  // namespace

// ---- scan angle correction ----

bool ScanAngleParm::RotationDisallowed() {
    scanner_plist* list = Scanner();
    if (list == nullptr) return false;
    parmlist* slot = scanner_xy::SetMember(*list, kScannerKind);
    if (slot == nullptr) slot = list;
    parm* allow = slot->search(scanner_xy::kAllowRotation, false);
    return allow != nullptr && allow->AsLong() == 0;
}

float ScanAngleParm::get_value(int units) {
    if (RotationDisallowed()) {
        value_ = 0;
        return 0;
    }
    const double radians = parm_float::get_value(1);
    switch (units) {
    case 2:
    case 3:
    case kUnitsDegree: return static_cast<float>(radians * 180 / kPi);
    case 1:
    case 4:
    case kUnitsRadian: return static_cast<float>(radians);
    default: Refuse();
    }
}

void ScanAngleParm::set_value(float value, int units, int clamp) {
    double radians = value;
    switch (units) {
    case 2:
    case 3:
    case kUnitsDegree: radians = value * kPi / 180; break;
    case 1:
    case 4:
    case kUnitsRadian: break;
    default: Refuse();
    }
    if (RotationDisallowed()) radians = 0;
    if (std::isfinite(radians)) {
        while (radians >= Max() && radians - kTurn >= Min()) radians -= kTurn;
        while (radians < Min() && radians + kTurn < Max()) radians += kTurn;
    }
    parm_float::set_value(static_cast<float>(radians), units, clamp);
    scanner_plist* list = Scanner();
    parmlist* scan = list != nullptr ? scanner_xy::ScanListOf(*list) : nullptr;
    if (scan == nullptr) return;
    for (std::int32_t tag :
         {scanner_xy::kScanYOffset, scanner_xy::kScanXOffset, scanner_xy::kScanSize}) {
        if (parm* p = scan->search(tag, false)) p->CheckLimits();
    }
}

// ---- XY loop gains ----

void GainRatioParm::set_value(float value, int units, int clamp) {
    parm_float::set_value(value, units, clamp);
    scanner_plist* list = Scanner();
    fast_scan_plist* gains = list != nullptr ? fast_scan::GainListOf(*list) : nullptr;
    if (gains == nullptr) return;
    for (parm_float* integral : {gains->active_x_igain(), gains->active_y_igain()})
        integral->set_value(integral->get_value(1), 1, 1);
}

// ---- OptoZ ----

void OptoZParm::CheckUnits(int units) {
    if (units == 1 || units == 2 || units == 3) return;
    if (nmPerVolt_ && units == kUnitsNmPerVolt) return;
    Refuse();
}

float OptoZParm::get_value(int units) {
    CheckUnits(units);
    return parm_float::get_value(1);
}

void OptoZParm::set_value(float value, int units, int clamp) {
    scanner_plist* list = Scanner();
    if (list != nullptr && list->optoz_scanner()->get_value() == 0) {
        SayError("Not closed Z. It should not be called");
        return;
    }
    CheckUnits(units);
    parm_float::set_value(value, units, clamp);
}

// ---- sensitivity update ----

OffsetCorrection CorrectionAt(scanner_plist& list, float x, float y) {
    // Fit version "V1" was made with the axes turned a quarter.
    const bool v1 = list.optoxy_fitversion()->get_value() == 0;
    const float a = v1 ? -y : x;
    const float b = v1 ? x : y;
    return {SensitivitySum(list, kXSensTerms, a, b), SensitivitySum(list, kYSensTerms, a, b),
            OrthogonalitySum(list, a, b)};
}

void UpdateSensitivities() {
    if (Pequip == nullptr || !Pequip->HasOptoXYScanner()) return;
    auto* list = static_cast<scanner_plist*>(CurrentScannerList());
    parmlist* scan = CurrentScanParmList();
    if (list == nullptr) return;
    const float x = scan != nullptr ? Offset(*scan, scanner_xy::kScanXOffset) : 0;
    const float y = scan != nullptr ? Offset(*scan, scanner_xy::kScanYOffset) : 0;
    // With the fast-scan module in charge of the scan its own loop corrects the sensor, so the
    // fitted values stay at the base values.
    const bool fastScan = CCelerixMgr != nullptr && CCelerixMgr->IsActive();
    const OffsetCorrection c = fastScan ? OffsetCorrection{} : CorrectionAt(*list, x, y);
    const float xsens = static_cast<float>(list->optoxy_x_sensitivity()->get_value(1) *
                                           (1 - static_cast<double>(c.dx) / 100));
    const float ysens = static_cast<float>(list->optoxy_y_sensitivity()->get_value(1) *
                                           (1 - static_cast<double>(c.dy) / 100));
    const float orthog = list->optoxy_orthogonality()->get_value(kUnitsDegree) + c.dt;
    list->optoxy_x_sens_fitted()->set_value(xsens, kUnitsNmPerVolt, 1);
    list->optoxy_y_sens_fitted()->set_value(ysens, kUnitsNmPerVolt, 1);
    list->optoxy_orthog_fitted()->set_value(orthog, kUnitsDegree, 1);
    Debug("\nxsens = %.4f, ysens = %.4f, orthog = %.4f at (%.2f, %.2f) offset",
          static_cast<double>(xsens), static_cast<double>(ysens), static_cast<double>(orthog),
          static_cast<double>(x), static_cast<double>(y));
    ScanSizeChanged();
}

}  // namespace scanner_closed
