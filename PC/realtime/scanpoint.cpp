#include "PC/realtime/scanpoint.h"

#include <cmath>
#include <utility>

#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadiio.h"
#include "PC/params/units.h"
#include "PC/params/dynparm.h"
#include "PC/params/meas.h"
#include "PC/params/parm.h"
#include "PC/plists/scan/scanlist.h"

ScanPointMemory scanPointMemory;

namespace {

constexpr int uNm = 6;
constexpr int uRadian = 31;

ScanPointMemory::ExcursionRatio& RatioSource() {
    static ScanPointMemory::ExcursionRatio source;
    return source;
}

double FloatValue(dadi_scan_plist& list, std::int32_t tag, int units) {
    auto* p = dynamic_cast<parm_float*>(list.search(tag, true));
    return p != nullptr ? static_cast<double>(p->get_value(units)) : 0.0;
}

// The Z limit in V; 0 when the configuration has no such element or it is unbound.
double ZLimitVolts() {
    DadiElt* e = DadiGetElt(softZlimit);
    auto* io = dynamic_cast<DadiIO*>(e);
    parm* p = e != nullptr ? e->Parm() : nullptr;
    if (io != nullptr && io->BoundParm() != nullptr) p = io->BoundParm();
    return p != nullptr ? p->Get(Units("V")).Value() : 0.0;
}

// A ratio whose parts are missing or zero stays 1: the point keeps its place then.
double Ratio(double now, double then) {
    const double k = now / then;
    return std::isfinite(k) && k != 0 ? k : 1.0;
}

}  // namespace

void ScanPointMemory::SetExcursionRatio(ExcursionRatio source) {
    RatioSource() = std::move(source);
}

ScanPointMemory::References ScanPointMemory::Read() const {
    References r;
    r.scanSize = FloatValue(*list_, 0x2003, uNm);
    r.rotation = FloatValue(*list_, 0x2007, uRadian);
    r.zLimit = ZLimitVolts();
    return r;
}

void ScanPointMemory::Reset(dadi_scan_plist* list) {
    list_ = list;
    valid_ = false;
}

void ScanPointMemory::Set(double x, double y, double z) {
    x_ = x;
    y_ = y;
    z_ = z;
    valid_ = list_ != nullptr;
    if (valid_) ref_ = Read();
}

void ScanPointMemory::Update() {
    if (!valid_ || list_ == nullptr) return;
    const References now = Read();
    const double k1 = Ratio(now.scanSize, ref_.scanSize);
    const double k2 = Ratio(ref_.zLimit, now.zLimit);
    double a = RatioSource() ? RatioSource()() : 1.0;
    if (!std::isfinite(a) || a == 0) a = 1.0;
    const double d = now.rotation - ref_.rotation;
    const double x1 = std::cos(d) * x_ - std::sin(d) * (a * y_);
    const double y1 = std::sin(d) * (x_ / a) + std::cos(d) * y_;
    x_ = x1 * k2 * k1;
    y_ = y1 * k2 * k1;
    z_ = k2 * z_;
    ref_ = now;
}
