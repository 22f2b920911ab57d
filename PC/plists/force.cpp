#include "PC/params/listset.h"
#include "PC/plists/force.h"

#include <cctype>
#include <cstring>

#include "PC/hardware/dadimgr.h"
#include "PC/params/dynparm.h"
#include "PC/params/listclasses.h"
#include "PC/params/listkinds.h"
#include "PC/plists/forcebound.h"
#include "PC/plists/forcecal.h"
#include "PC/plists/forceheight.h"
#include "PC/plists/forceterms.h"
#include "PC/plists/forcetiming.h"
#include "PC/plists/forcetip.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/rate.h"
#include "System/fatal.h"
#include "System/heap.h"

using plrows::Knob;
using plrows::Make;
using plrows::Row;
using plrows::Type;
using namespace forceterms;

const char* const force_bound_tag_names[kForceBoundTagCount] = {
    "Z scan start",   "Z scan size",  "Z step size", "Ramp channel",   "Ramp size",
    "Ramp offset",    "Ramp Begin",   "Ramp End",    "Step threshold", "Step channel",
    "Trig threshold", "Trig channel", "Trig slope",  "Threshold step", "Feedback value",
    "Sample period",  "Z display",
};

namespace {

const char* const kDisplayModes[] = {"Both", "Extend", "Retract", nullptr};
const char* const kTriggerModes[] = {"Off", "Absolute", "Relative", nullptr};
const char* const kTrigSlopes[] = {"Negative", "Absolute", "Positive", nullptr};
const char* const kDisableEnable[] = {"Disable", "Enable", nullptr};
const char* const kOffEnabled[] = {"Off", "Enabled", nullptr};
const char* const kStartModes[] = {"Calibrate", "Step",   "Motor step", "Indent",
                                   "Scratch",   "TM STS", nullptr};
const char* const kEndModes[] = {"Extended", "Retracted", "Surface", nullptr};
const char* const kUserModes[] = {"Basic", "Advanced", nullptr};
const char* const kZDirections[] = {"Retract", "Extend", nullptr};
const char* const kTipTypes[] = {"100W", "200W", "100N", "200N", "User 1", "User 2", nullptr};
const char* const kDisabledEnabled[] = {"Disabled", "Enabled", nullptr};
const char* const kFeedbackTypes[] = {"None", "Pixel", "Ramp", "Cycle", nullptr};

// Knobs: growth per step, increment, minimum step, input counts per step.
constexpr Knob Steps(float rate, float incr, float minStep, std::int16_t divider) {
    return Knob{.incr = incr, .rate = rate, .minStep = minStep, .divider = divider};
}

constexpr Row Real(std::int32_t tag, const char* key, const char* label, int units, double value,
                   double min, double max, Knob knob, parm* (*make)(pi_list*) = nullptr,
                   std::int32_t digits = 0) {
    return {tag,   Type::Real, key,     label, units, min,  max,
            value, knob,       nullptr, 80,    "",    make, digits};
}

constexpr Row Integer(std::int32_t tag, const char* key, const char* label, double value,
                      double min, double max, float incr, parm* (*make)(pi_list*) = nullptr) {
    return {tag,   Type::Integer,      key,     label, uNone, min, max,
            value, Knob{.incr = incr}, nullptr, 80,    "",    make};
}

constexpr Row Choice(std::int32_t tag, const char* key, const char* label, double value,
                     const char* const* items, parm* (*make)(pi_list*) = nullptr,
                     int units = uNone) {
    return {tag, Type::Choice, key, label, units, 0, 0, value, {}, items, 80, "", make};
}

// Plain entries in tag order (the insertion order); 0x1021 is not used.
const Row kRows[] = {
    Real(0x1000, "Scan rate", nullptr, uHertz, 1.0, 0.01, 200.0, Steps(0.1f, 0, 0, 10),
         &Make<ForceScanRateParm>),
    Real(0x1001, "Forward vel.", "Forward velocity", uVoltPerSecond, 10.0, 0.01, 10000.0,
         Steps(0.1f, 0, 0, 10), &Make<ForwardVelParm>),
    Real(0x1002, "Reverse vel.", "Reverse velocity", uVoltPerSecond, 10.0, 0.01, 10000.0,
         Steps(0.1f, 0, 0, 10), &Make<ReverseVelParm>),
    Integer(0x1003, "Samps/line", "Number of samples", 8192, 16, 64000, 24,
            &Make<SampsLineForceParm>),
    Integer(0x1004, "Ave lines", "Average count", 1, 1, 1024, 1, &Make<AveLinesParm>),
    Choice(0x1005, "Display mode", nullptr, 0, kDisplayModes),
    Choice(0x1006, "Trigger mode", nullptr, 0, kTriggerModes, &Make<TriggerModeParm>),
    Choice(0x1007, "Trig slope", "Trig direction", 2, kTrigSlopes, nullptr, uVolt),
    Real(0x1008, "Plot start", nullptr, uNone, 0.0, 0.0, 1.0, Steps(0, 0, 0, 20),
         &Make<PlotStartParm>),
    Real(0x1009, "Plot end", nullptr, uNone, 1.0, 0.0, 1.0, Steps(0, 0, 0, 20), &Make<PlotEndParm>),
    Choice(0x100a, "Auto start", nullptr, 1, kDisableEnable),
    Choice(0x100b, "Auto offset", nullptr, 0, kOffEnabled, &Make<AutoOffsetParm>),
    Choice(0x100c, "Start mode", nullptr, 0, kStartModes, &Make<StartModeParm>),
    Choice(0x100d, "End mode", nullptr, 1, kEndModes),
    Choice(0x100e, "User mode", nullptr, 0, kUserModes),
    Real(0x100f, "Ramp delay", nullptr, uSecond, 0.0, 0.0, 200.0, Steps(0.1f, 0, 0.1f, 20),
         &Make<RampDelayParm>),
    Real(0x1010, "Reverse delay", nullptr, uSecond, 0.0, 0.0, 200.0, Steps(0.1f, 0, 0.1f, 20),
         &Make<ReverseDelayParm>),
    // -1: not set.
    Real(0x1011, "Indent setpoint", nullptr, uNone, -1.0, 0.5, 10.0, Steps(0.1f, 0, 0.1f, 20),
         &Make<IndentSetpointParm>),
    Real(0x1012, "X Rotate", nullptr, uDegree, 11.0, 0.0, 50.0, Steps(0.1f, 0, 0.1f, 20)),
    Real(0x1013, "Scratch length", nullptr, uNm, 100.0, 0.0, 1000000.0, Steps(0.1f, 0, 2.0f, 20),
         &Make<scan_size_scan>),
    Real(0x1014, "Scratch rate", nullptr, uHertz, 1.0, 0.0, 10000.0, Steps(0.1f, 0, 0, 20),
         &Make<scan_rate_scan>),
    Real(0x1015, "Scratch angle", nullptr, uDegree, 0.0, 0.0, 65536.0, Steps(0, 0, 0, 10),
         &Make<rotate_ang_scan>),
    Choice(0x1016, "Size linked", "Auto ramp size", 0, kOffEnabled),
    Real(0x1017, "Lift height", "Lift height", uNm, 300.0, 100.0, 5000.0, Steps(0.1f, 0, 1.0f, 10),
         &Make<LiftHeightParm>),
    Real(0x1018, "Drop height", "Height offset", uNm, 10.0, 0.0, 500.0, Steps(0.1f, 0, 1.0f, 10),
         &Make<HeightOffsetParm>),
    Integer(0x1019, "Columns", nullptr, 5, 1, 20, 1, &Make<ColumnsParm>),
    Integer(0x101a, "Rows", nullptr, 1, 1, 20, 1, &Make<RowsParm>),
    Real(0x101b, "Column step", nullptr, uNm, 100.0, 0.0, 1000000.0, Steps(0, 1.0f, 1.0f, 20),
         &Make<ColumnStepParm>, 4),
    Real(0x101c, "Row step", nullptr, uNm, 100.0, 0.0, 1000000.0, Steps(0, 1.0f, 1.0f, 20),
         &Make<RowStepParm>, 4),
    Choice(0x101d, "Capture", nullptr, 0, kOffEnabled),
    Real(0x101e, "Volume offset", nullptr, uVolt, 0.0, -10.0, 10.0, Steps(0.1f, 0, 0.1f, 20),
         &Make<VolumeOffsetParm>),
    Integer(0x101f, "force/line", "Force per line", 16, 16, 128, 24, &Make<ForcePerLineParm>),
    Integer(0x1020, "Samples / line", "Samples per line", 2, 2, 512, 3, &Make<SamplesPerLineParm>),
    Choice(0x1022, "Z direction", nullptr, 0, kZDirections),
    Real(0x1023, "Z position", "Z position", uVolt, 0.0, -220.0, 220.0, Steps(0.1f, 0, 1.0f, 10),
         &Make<ZPositionParm>),
    Choice(0x1024, "Center plot", nullptr, 0, kOffEnabled),
    Real(0x1025, "FV scan rate", "FV scan rate", uHertz, 1.0, 0.001, 10000.0, Steps(0.1f, 0, 0, 10),
         &Make<FvScanRateParm>),
    Real(0x1026, "Tip factor", nullptr, uNone, 0.0, 0.0, 65535.0, Steps(0.1f, 0, 0, 10),
         &Make<ForceTipFactorParm>),
    Real(0x1027, "True resonance", nullptr, uKiloHertz, 0.0, 0.0, 65535.0, Steps(0.1f, 0, 0, 10),
         nullptr, 5),
    Choice(0x1028, "Tip type", nullptr, 0, kTipTypes),
    // The keys end in a tab, as the accessory's files have them.
    Real(0x1029, "Fennix PGain\t", "Fennix Pgain", uNone, 0.0, 0.0, 4095.0, Steps(0, 1.0f, 0, 20),
         &Make<FennixPGainParm>),
    Real(0x102a, "Fennix ITime\t", "Fennix ITime", uNone, 0.0, 0.0, 4095.0, Steps(0, 1.0f, 0, 20),
         &Make<FennixITimeParm>),
    Choice(0x102b, "Linearization", nullptr, 0, kDisabledEnabled, &Make<LinearizationParm>),
    Choice(0x102c, "Closed Loop", nullptr, 0, kDisabledEnabled, &Make<ClosedLoopParm>),
    Choice(0x102d, "Feedback type", nullptr, 3, kFeedbackTypes),
    Integer(0x102e, "Feedback counts", nullptr, 1000, 0, 65535, 1),
};
static_assert(std::size(kRows) == dadi_force_plist::kPlainCount);

const plrows::AccessorTag kAccessors[] = {
#define QUILL_FORCE_ACCESSOR(name, tag, type) {#name, tag},
    QUILL_FORCE_ACCESSORS(QUILL_FORCE_ACCESSOR)
#undef QUILL_FORCE_ACCESSOR
        {"ramp_channel", dadi_force_plist::kTagRampChannel},
};

// A case-blind walk of another list for a plain line's key.
parm* FindIgnoringCase(parmlist* list, const char* tag) {
    if (list == nullptr || tag == nullptr) return nullptr;
    for (pi_list::Iter it(*list); it.Parm() != nullptr; it.Next()) {
        const char* t = it.Parm()->Tag();
        if (t != nullptr && strcasecmp(t, tag) == 0 && it.Parm()->DynamicIndex() == 0)
            return it.Parm();
    }
    return nullptr;
}

// The entry under the tag as the type; a missing one (or one of another type) is the search
// failure when asked to abort.
template <class T>
T* Entry(dadi_force_plist& list, std::int32_t tag, bool abort) {
    parm* p = list.search(tag, abort);
    auto* typed = dynamic_cast<T*>(p);
    if (typed == nullptr && p != nullptr && abort)
        sys_abortf("parmlist::search: Didn't find @%08X, in %s", static_cast<unsigned>(tag),
                   list.KindName());
    return typed;
}

template <class T>
parmlist* MakeList(heap* h, parmlist* parent) {
    return plrows::NewList<T>(h, parent);
}

parmlist* MakeForceList(std::int32_t kind, heap* h, parmlist* parent) {
    if (kind == force_cal_plist::kKind) return MakeList<force_cal_plist>(h, parent);
    return MakeList<dadi_force_plist>(h, parent);
}

}  // namespace

// ---- dadi_force_plist ----------------------------------------------------------------------

dadi_force_plist::dadi_force_plist(parmlist* parent) : parmlist(parent) { SetKind(kKind); }

dadi_force_plist::~dadi_force_plist() = default;

std::span<const Row> dadi_force_plist::Rows() { return kRows; }
std::span<const plrows::AccessorTag> dadi_force_plist::Accessors() { return kAccessors; }

ListSet* dadi_force_plist::Set() const { return dynamic_cast<ListSet*>(Parent()); }

parmlist* dadi_force_plist::SetScanList() const {
    ListSet* set = Set();
    return set != nullptr ? set->ListOfCategory(6) : nullptr;
}

parmlist* dadi_force_plist::SetMicroscopeList() const {
    ListSet* set = Set();
    return set != nullptr ? set->ListOfCategory(5) : nullptr;
}

parmlist* dadi_force_plist::SetDataList(int index) const {
    ListSet* set = Set();
    return set != nullptr && index >= 0 && index < set->DataListCount() ? set->DataList(index)
                                                                        : nullptr;
}

parm* dadi_force_plist::find(const char* tag, std::int32_t index) {
    if (parm* p = parmlist::find(tag, index)) return p;
    if (parmlist* scan = SetScanList())
        if (parm* p = scan->find(tag, index)) return p;
    if (parmlist* micro = SetMicroscopeList()) return micro->find(tag, index);
    return nullptr;
}

parm* dadi_force_plist::FindForRead(const char* tag) {
    if (parm* p = FindIgnoringCase(SetScanList(), tag)) return p;
    return FindIgnoringCase(SetMicroscopeList(), tag);
}

std::int32_t dadi_force_plist::DynamicTag(const char* tag) {
    if (tag == nullptr) return 0;
    std::int32_t fixed = 0;
    if (const int soft = DadiSoftId(tag); soft != 0) {
        fixed = kSoftChannelTagBase + soft;
    } else {
        for (int i = 0; i < kForceBoundTagCount && fixed == 0; ++i)
            if (strcasecmp(tag, force_bound_tag_names[i]) == 0) fixed = kBoundTagBase + i;
    }
    // A header that names a bound entry twice (in another case, say): the second takes the
    // next dynamic tag rather than the first one's.
    return fixed != 0 && FindTag(fixed) == nullptr ? fixed : 0;
}

void dadi_force_plist::BuildPlain() { plrows::BuildRows(*this, kRows); }

void dadi_force_plist::InitParms() {
    parmlist::InitParms();
    BuildPlain();
    SetNextDynamicTag(kFirstPlainDynamicTag);
}

void dadi_force_plist::InitParmsRealtime() {
    parmlist::InitParms();
    BuildPlain();
    BuildBound();
}

#define QUILL_FORCE_ACCESSOR(name, tag, type) \
    type* dadi_force_plist::name() { return Entry<type>(*this, tag, true); }
QUILL_FORCE_ACCESSORS(QUILL_FORCE_ACCESSOR)
#undef QUILL_FORCE_ACCESSOR

ParmSelect* dadi_force_plist::ramp_channel() {
    return Entry<ParmSelect>(*this, kTagRampChannel, false);
}

void InstallForceListKinds() {
    SetListMaker(dadi_force_plist::kKind, &MakeForceList);
    SetListMaker(force_cal_plist::kKind, &MakeForceList);
}
