#include "PC/params/listset.h"
#include "PC/plists/fastscan.h"

#include <cmath>

#include "PC/accessories/celerix.h"
#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/params/listkinds.h"
#include "PC/plists/scanner.h"
#include "System/fatal.h"
#include "System/heap.h"
#include "System/servicetrace.h"

namespace {

using plrows::Knob;
using plrows::Row;
using plrows::Type;
using Axis = fast_scan::Axis;

constexpr std::int32_t kEquipmentKind = 72;
constexpr int kNone = 1;
constexpr int kMilliVolt = 23;
constexpr int kHertz = 42;

fast_scan_plist* currentGains = nullptr;

ListSet* HeaderOf(parmlist& own) { return dynamic_cast<ListSet*>(own.Parent()); }

parmlist* Member(parmlist& own, std::int32_t kind) {
    ListSet* header = HeaderOf(own);
    return header != nullptr ? header->ListOfCategory(ListKindCategory(kind)) : nullptr;
}

// The set's equipment list, else the one in force.
equip_plist* EquipmentOf(parmlist& own) {
    auto* equipment = dynamic_cast<equip_plist*>(Member(own, kEquipmentKind));
    return equipment != nullptr ? equipment : Pequip;
}

// The set's scanner list; outside a header set the list itself or the live one.
scanner_plist* ScannerListOf(parmlist& own) {
    if (HeaderOf(own) != nullptr)
        return dynamic_cast<scanner_plist*>(Member(own, scanner_plist::kKind));
    if (auto* scanner = dynamic_cast<scanner_plist*>(&own)) return scanner;
    return LiveScannerList();
}

bool ScannerGainsInForce(parmlist& own) {
    equip_plist* equipment = EquipmentOf(own);
    return equipment != nullptr && equipment->HasOptoXYScanner() && ScannerListOf(own) != nullptr;
}

template <class T, Axis A>
parm* MakeGain(pi_list* list) {
    return new (Near(list)) T(list, A);
}

// ---- rows ----

const char* const kDisabledEnabled[] = {"Disabled", "Enabled", nullptr};

constexpr Knob kBoardGain{.incr = 0.25f, .quantum = 0.03125f};
constexpr Knob kRelative{.rate = 0.1f};

using Make = parm* (*)(pi_list*);

constexpr Row Gain(std::int32_t tag, const char* label, double value, Make make = nullptr) {
    return Row{tag,   Type::Real, label,   nullptr, kNone, 0,    128,
               value, kBoardGain, nullptr, 80,      "",    make, 4};
}
constexpr Row Integer(std::int32_t tag, const char* label, double min, double max, double value,
                      Knob knob) {
    return Row{tag, Type::Integer, label, nullptr, kNone, min, max, value, knob};
}
constexpr Row Mode(std::int32_t tag, const char* label, double value = 0) {
    return Row{tag, Type::Choice, label, nullptr, kNone, 0, 0, value, {}, kDisabledEnabled};
}
constexpr Row Limit(std::int32_t tag, const char* label, int units, double max, double value) {
    return Row{tag, Type::Real, label, nullptr, units, 0, max, value, kRelative};
}

const Row kRows[] = {
    Integer(0x1000, "Phase Shift", 0, 508, 0, {.incr = 5}),
    Gain(0x1001, "Fast Integral Gain", 0),
    Gain(0x1002, "Fast Proportional Gain", 0),
    Gain(0x1003, "Fast Interleave Igain", 0),
    Gain(0x1004, "Fast Interleave Pgain", 0),
    Integer(0x1005, "Contact Gain", 0, 4095, 123, {.incr = 5, .minStep = 5}),
    Integer(0x1006, "Q-Control Gain", 0, 65535, 0, {.incr = 5}),
    Integer(0x1007, "QC Interleave Gain", 0, 65535, 0, {.incr = 5}),
    Integer(0x1008, "QC Lift Gain", 0, 65535, 0, {.incr = 5}),
    Gain(0x100e, "Spare IGain", 6),
    Gain(0x100f, "Spare PGain", 6),
    Integer(0x1010, "Preamp Gain", 0, 4095, 0, {.incr = 1, .quantum = 1}),
    Integer(0x1011, "Preamp Offset", 0, 4095, 0, {.incr = 1, .quantum = 1}),
    Integer(0x1012, "High Pass Filter", 1, 4, 1, {.incr = 1}),
    Integer(0x1013, "Low Pass Filter", 1, 4, 1, {.incr = 1}),
    Integer(0x1014, "All Pass Filter", 1, 4, 1, {.incr = 1}),
    Mode(0x1015, "Interleave Mode"),
    Mode(0x1016, "Lift Mode"),
    Mode(0x1017, "QC Interleave Mode"),
    Mode(0x1018, "QC Lift Mode"),
    Mode(0x1019, "Closed Loop"),
    Gain(0x101a, "Tapping Engage Fast I Gain", 10),
    Gain(0x101b, "Tapping Engage Fast P Gain", 10),
    Gain(0x101c, "Contact Engage Fast I Gain", 5),
    Gain(0x101d, "Contact Engage Fast P Gain", 5),
    Limit(0x101e, "Tapping Minimum Scanning I Gain", kNone, 32767, 0.1),
    Limit(0x101f, "Tapping Minimum Scanning P Gain", kNone, 32767, 0.1),
    Limit(0x1020, "Contact Minimum Scanning I Gain", kNone, 32767, 0.1),
    Limit(0x1021, "Contact Minimum Scanning P Gain", kNone, 32767, 0.1),
    Limit(0x1022, "Tapping Maximum Scan Rate", kHertz, 10000, 3),
    Limit(0x1023, "Contact Maximum Scan Rate", kHertz, 10000, 4),
    Mode(0x1024, "Determine Contact Gain", 1),
    Mode(0x1025, "Check for active tip", 1),
    // The closed-loop gains are written last.
    Row{0x1009,
        Type::Real,
        "XY Threshold",
        nullptr,
        kMilliVolt,
        50,
        500,
        65,
        {.incr = 5},
        nullptr,
        80,
        "",
        &fast_scan_plist::MakeThreshold},
    Gain(0x100a, "X IGain", 6, &fast_scan_plist::MakeXIntegral),
    Gain(0x100b, "X PGain", 6, &fast_scan_plist::MakeXProportional),
    Gain(0x100c, "Y IGain", 6, &fast_scan_plist::MakeYIntegral),
    Gain(0x100d, "Y PGain", 6, &fast_scan_plist::MakeYProportional),
};
static_assert(std::size(kRows) == fast_scan_plist::kEntryCount);

#define QUILL_FAST_SCAN_NAME(type, name, tag) {#name, tag},
const plrows::AccessorTag kAccessors[] = {QUILL_FAST_SCAN_ACCESSORS(QUILL_FAST_SCAN_NAME)};
#undef QUILL_FAST_SCAN_NAME

template <class T>
T* EntryOf(parmlist& list, std::int32_t tag) {
    return plrows::EntryAs<T>(list, tag, "fast_scan_plist");
}

}  // namespace

// ---- the gain classes ----

namespace fast_scan {

fast_scan_plist* GainListOf(parmlist& own) {
    if (HeaderOf(own) != nullptr)
        return dynamic_cast<fast_scan_plist*>(Member(own, fast_scan_plist::kKind));
    if (auto* gains = dynamic_cast<fast_scan_plist*>(&own)) return gains;
    return currentGains;
}

bool Coupling(parm& p, fast_scan_plist*& gains, double& ratio) {
    gains = nullptr;
    ratio = 0;
    auto* own = dynamic_cast<parmlist*>(p.OwningList());
    if (own == nullptr || !ScannerGainsInForce(*own)) return false;
    gains = GainListOf(*own);
    if (gains == nullptr) return false;
    ratio = ScannerListOf(*own)->optoxy_pgain_igain()->get_value(1);
    return true;
}

void BoardRealParm::Send() {
    // Without a fast-scan manager a change is only stored, as the board is not there.
    if (CCelerixMgr == nullptr) return;
    ServiceNoteOnce("fast_scan_plist::Send",
                    "fast_scan_plist: no link to the fast-scan board yet; gain and threshold "
                    "changes are stored, not sent\n");
}

void BoardRealParm::set_value(float value, int units, int clamp) {
    parm_float::set_value(value, units, clamp);
    Send();
}

void IntegralGainParm::set_value(float value, int units, int clamp) {
    parm_float::set_value(value, units, clamp);
    fast_scan_plist* gains = nullptr;
    double ratio = 0;
    if (Coupling(*this, gains, ratio)) {
        parm_float* partner = axis_ == Axis::X ? gains->active_x_pgain() : gains->active_y_pgain();
        const double target = ratio * parm_float::get_value(1);
        const double resolution = Quantum();
        // The partner's own set would couple back: the value type's set stores it.
        if (std::fabs(target - partner->get_value(1)) >= resolution || target < resolution)
            partner->parm_float::set_value(static_cast<float>(target), 1, 1);
    }
    Send();
}

void ProportionalGainParm::set_value(float value, int units, int clamp) {
    parm_float::set_value(value, units, clamp);
    fast_scan_plist* gains = nullptr;
    double ratio = 0;
    if (Coupling(*this, gains, ratio) && ratio > 0) {
        parm_float* partner = axis_ == Axis::X ? gains->active_x_igain() : gains->active_y_igain();
        const double target = parm_float::get_value(1) / ratio;
        if (std::fabs(target - partner->get_value(1)) >= Quantum())
            partner->parm_float::set_value(static_cast<float>(target), 1, 1);
    }
    Send();
}

float ProportionalGainParm::Max() {
    fast_scan_plist* gains = nullptr;
    double ratio = 0;
    if (!Coupling(*this, gains, ratio)) return max_;
    parm_float* integral = axis_ == Axis::X ? gains->active_x_igain() : gains->active_y_igain();
    return static_cast<float>(integral->Max() * ratio);
}

}  // namespace fast_scan

// ---- the list ----

fast_scan_plist::~fast_scan_plist() = default;

std::span<const Row> fast_scan_plist::Rows() { return kRows; }
std::span<const plrows::AccessorTag> fast_scan_plist::Accessors() { return kAccessors; }

void fast_scan_plist::InitParms() {
    parmlist::InitParms();
    plrows::BuildRows(*this, kRows);
}

bool fast_scan_plist::UsesScannerClosedLoopGains() { return ScannerGainsInForce(*this); }

parm_float* fast_scan_plist::ScannerGain(std::int32_t scannerTag, std::int32_t ownTag) {
    if (UsesScannerClosedLoopGains()) return EntryOf<parm_float>(*ScannerListOf(*this), scannerTag);
    return EntryOf<parm_float>(*this, ownTag);
}

parm_float* fast_scan_plist::active_xy_threshold() { return ScannerGain(0x6085, 0x1009); }
parm_float* fast_scan_plist::active_x_igain() { return ScannerGain(0x6086, 0x100a); }
parm_float* fast_scan_plist::active_x_pgain() { return ScannerGain(0x6087, 0x100b); }
parm_float* fast_scan_plist::active_y_igain() { return ScannerGain(0x6088, 0x100c); }
parm_float* fast_scan_plist::active_y_pgain() { return ScannerGain(0x6089, 0x100d); }

#define QUILL_FAST_SCAN_DEFINE(type, name, tag) \
    type* fast_scan_plist::name() { return EntryOf<type>(*this, tag); }
QUILL_FAST_SCAN_ACCESSORS(QUILL_FAST_SCAN_DEFINE)
#undef QUILL_FAST_SCAN_DEFINE

parm* fast_scan_plist::MakeThreshold(pi_list* list) {
    return new (Near(list)) fast_scan::BoardRealParm(list);
}
parm* fast_scan_plist::MakeXIntegral(pi_list* list) {
    return MakeGain<fast_scan::IntegralGainParm, Axis::X>(list);
}
parm* fast_scan_plist::MakeXProportional(pi_list* list) {
    return MakeGain<fast_scan::ProportionalGainParm, Axis::X>(list);
}
parm* fast_scan_plist::MakeYIntegral(pi_list* list) {
    return MakeGain<fast_scan::IntegralGainParm, Axis::Y>(list);
}
parm* fast_scan_plist::MakeYProportional(pi_list* list) {
    return MakeGain<fast_scan::ProportionalGainParm, Axis::Y>(list);
}

fast_scan_plist* CurrentFastScanList() { return currentGains; }
void SetCurrentFastScanList(fast_scan_plist* list) { currentGains = list; }

namespace {

parmlist* MakeFastScanList(std::int32_t, heap* h, parmlist* parent) {
    return plrows::NewList<fast_scan_plist>(h, parent);
}

}  // namespace

void InstallFastScanListKind() { SetListMaker(fast_scan_plist::kKind, &MakeFastScanList); }
