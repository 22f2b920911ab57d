#include "PC/realtime/engagelist.h"

#include <cmath>
#include <iterator>

#include "PC/hardware/dadimgr.h"
#include "PC/params/listkinds.h"
#include "PC/realtime/engagers.h"
#include "System/fatal.h"
#include "System/heap.h"

using plrows::Row;
using plrows::Type;

engage_plist* Pengage = nullptr;

namespace {

constexpr int kVolts = 22, kMicrons = 5, kMicroseconds = 33, kHertz = 42;
constexpr std::int32_t kTagDeltaSetpoint = 0x100a;
constexpr std::int32_t kTagSewTip = 0x100f;
constexpr std::int32_t kTagTestThreshold = 0x100c;

engage_plist* Owner(const parm& p) { return dynamic_cast<engage_plist*>(p.OwningList()); }

// Entries that are in use only under a condition of the list or the configuration.
enum class When { PeckMode, DeltaSetpoint, SewTriggered };

bool Holds(When when, const parm& p) {
    switch (when) {
    case When::PeckMode: return IsPeckModeFlag();
    case When::DeltaSetpoint: {
        engage_plist* list = Owner(p);
        return list != nullptr && list->DeltaSetpointOn();
    }
    case When::SewTriggered: {
        engage_plist* list = Owner(p);
        return list != nullptr && list->SewTriggered();
    }
    }
    return true;
}

template <class Base, When when>
class Conditional : public Base {
public:
    explicit Conditional(pi_list* list) : Base(list) {}
    bool HasValue() const override { return Holds(when, *this); }
};

// A stored 4 is the old files' "unset": it reads as 100.
class TestThresholdParm : public Conditional<parm_float, When::DeltaSetpoint> {
public:
    explicit TestThresholdParm(pi_list* list) : Conditional(list) {}
    float get_value(int selector) override {
        if (StoredValue() == 4.0f) SetValueRaw(100.0f);
        return parm_float::get_value(selector);
    }
};

template <class T>
constexpr auto kMake = &plrows::Make<T>;
template <When w>
constexpr auto kRealIf = &plrows::Make<Conditional<parm_float, w>>;
template <When w>
constexpr auto kIntIf = &plrows::Make<Conditional<parm_long, w>>;

constexpr Row Real(std::int32_t tag, const char* key, int units, double min, double max,
                   double value, parm* (*make)(pi_list*) = nullptr) {
    return {.tag = tag,
            .type = Type::Real,
            .key = key,
            .label = nullptr,
            .units = units,
            .min = min,
            .max = max,
            .value = value,
            .make = make};
}
constexpr Row Int(std::int32_t tag, const char* key, double min, double max, double value,
                  parm* (*make)(pi_list*) = nullptr) {
    return {.tag = tag,
            .type = Type::Integer,
            .key = key,
            .label = nullptr,
            .min = min,
            .max = max,
            .value = value,
            .make = make};
}
constexpr Row Pick(std::int32_t tag, const char* key, const char* const* items, double value) {
    return {.tag = tag,
            .type = Type::Choice,
            .key = key,
            .label = nullptr,
            .value = value,
            .items = items};
}

const char* const kNoYes[] = {"No", "Yes", nullptr};
const char* const kSew[] = {"No", "Yes", "Triggered", nullptr};

const Row kRows[] = {
    Real(0x1000, "Set Z center", kVolts, -32767, 32767, 0, kRealIf<When::PeckMode>),
    Real(0x1001, "Post engage move", kMicrons, 0, 10, 0, kRealIf<When::PeckMode>),
    Real(0x1002, "Offset gain", 1, -100, 100, 1.0),
    Pick(0x1003, "Show engage menu", kNoYes, 0),
    Real(0x1004, "Minimum bias", 1, -10, 10, -8),
    Real(0x1005, "Maximum bias", 1, -10, 10, -2),
    Real(0x1006, "Engage base threshold", 1, 0, 20, 1.5),
    Real(0x1007, "Engage change in threshold", 1, 0.1, 2, 1.5),
    Int(0x1008, "Engage filter periods", 0, 2, 1),
    Int(0x1009, "Engage slew rate", 1, 100, 5),
    Real(kTagDeltaSetpoint, "Engage delta setpoint", 1, -0.25, 0.25, -0.02),
    Real(0x100b, "Engage final delta setpoint", 1, 0, 0.5, 0, kRealIf<When::DeltaSetpoint>),
    Real(kTagTestThreshold, "Engage test threshold", 1, 4, 1000, 100, kMake<TestThresholdParm>),
    Int(0x100d, "Engage min setpt [%]", 10, 90, 25, kIntIf<When::DeltaSetpoint>),
    Real(0x100e, "TM engage gain", 1, 0.01, 10, 3, kRealIf<When::DeltaSetpoint>),
    Pick(kTagSewTip, "Sew tip", kSew, 1),
    Int(0x1010, "Sewing trigger [%]", 0, 100, 100, kIntIf<When::SewTriggered>),
    Int(0x1011, "Pre engage setpoint [%]", 50, 100, 90, kIntIf<When::PeckMode>),
    Real(0x1012, "Min RMS", kVolts, 0.01, 10, 0.1, kRealIf<When::PeckMode>),
    Real(0x1013, "Negative limit", kVolts, -220, 0, -2, kRealIf<When::PeckMode>),
    Real(0x1014, "Trigger safety", kMicrons, 0, 1000, 20, kRealIf<When::SewTriggered>),
    Real(0x1016, "Scan rate", kHertz, 0.01, 30, 1.0),
    Real(0x1017, "Ramp sample period", kMicroseconds, 10, 65535, 350),
    Real(0x1015, "Ramp step", kMicrons, 0.026, 1.5, 1.0, kRealIf<When::SewTriggered>),
    Real(0x1018, "Short withdraw", kMicrons, 0, 10000, 0),
    Real(0x1019, "Backlash removal", kMicrons, 0, 5, 0),
};
static_assert(std::size(kRows) == engage_plist::kEntryCount);

#define ENGAGE_PLIST_NAME(type, name, tag) {#name, tag},
const plrows::AccessorTag kAccessors[] = {ENGAGE_PLIST_ACCESSORS(ENGAGE_PLIST_NAME)};
#undef ENGAGE_PLIST_NAME

parmlist* MakeEngageList(std::int32_t, heap* h, parmlist* parent) {
    return plrows::NewList<engage_plist>(h, parent);
}

}  // namespace

engage_plist::~engage_plist() {
    if (Pengage == this) Pengage = nullptr;
}

void engage_plist::InitParms() {
    parmlist::InitParms();
    plrows::BuildRows(*this, kRows);
}

bool engage_plist::DeltaSetpointOn() {
    auto* p = dynamic_cast<parm_float*>(search(kTagDeltaSetpoint, false));
    return p != nullptr && std::fabs(p->StoredValue()) >= 0.0000005f;
}

bool engage_plist::SewTriggered() {
    auto* p = dynamic_cast<parm_select*>(search(kTagSewTip, false));
    return p != nullptr && p->get_value() >= 2 && DeltaSetpointOn();
}

std::span<const Row> engage_plist::Rows() { return kRows; }
std::span<const plrows::AccessorTag> engage_plist::Accessors() { return kAccessors; }

template <class T>
T* engage_plist::Entry(std::int32_t tag) {
    return plrows::EntryAs<T>(*this, tag, "engage_plist");
}

#define ENGAGE_PLIST_DEFINE(type, name, tag) \
    type* engage_plist::name() { return Entry<type>(tag); }
ENGAGE_PLIST_ACCESSORS(ENGAGE_PLIST_DEFINE)
#undef ENGAGE_PLIST_DEFINE

void InstallEngageListKind() { SetListMaker(engage_plist::kKind, &MakeEngageList); }
