#include "PC/plists/forcebound.h"

#include <cmath>

#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/plists/force.h"
#include "PC/plists/forceterms.h"
#include "PC/plists/scan/listset.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scanner.h"
#include "System/debug.h"
#include "System/heap.h"

using namespace forceterms;

namespace {

constexpr std::int32_t kTagZScanStart = 0x10005000;
constexpr std::int32_t kTagZScanSize = 0x10005001;
constexpr std::int32_t kTagZStepSize = 0x10005002;
constexpr std::int32_t kTagRampSize = 0x10005004;
constexpr std::int32_t kTagRampOffset = 0x10005005;
constexpr std::int32_t kTagRampBegin = 0x10005006;
constexpr std::int32_t kTagRampEnd = 0x10005007;
constexpr std::int32_t kTagTrigThreshold = 0x1000500a;
constexpr std::int32_t kTagTrigChannel = 0x1000500b;
constexpr std::int32_t kTagThresholdStep = 0x1000500d;
constexpr std::int32_t kTagFeedbackValue = 0x1000500e;
constexpr std::int32_t kTagSamplePeriod = 0x1000500f;
constexpr std::int32_t kTagZDisplay = 0x10005010;

constexpr std::int32_t kTagTriggerMode = 0x1006;
constexpr std::int32_t kTagStartMode = 0x100c;
constexpr std::int32_t kTagSizeLinked = 0x1016;
constexpr std::int32_t kTagZDirection = 0x1022;

constexpr int kForceMainGroup = softForceMainGroup;
constexpr int kForceInterGroup = softForceInterGroup;

// The tags each selection answers for the selected channel.
constexpr std::int32_t kRampTags[] = {kTagRampSize, kTagRampOffset,    kTagRampBegin,
                                      kTagRampEnd,  kTagFeedbackValue, kTagZDisplay};
constexpr std::int32_t kTrigTags[] = {kTagTrigThreshold, kTagThresholdStep};

// The scanner's Z range in its stored units.
bool ScannerZRange(const parm& p, double& low, double& high) {
    scanner_plist* scanner = scanparm::ListSet(p).Scanner();
    if (scanner == nullptr) return false;
    low = scanner->z_min()->get_value(1);
    high = scanner->z_max()->get_value(1);
    return true;
}

double ZscanFactor() {
    auto* zscan = dadi_mgr.IsLoaded() ? dynamic_cast<DadiIO*>(DadiGetElt(softZscan)) : nullptr;
    return zscan != nullptr ? zscan->LSBFactor() : 1;
}

template <class P>
P* Insert(dadi_force_plist& list, std::int32_t tag, P* p) {
    try {
        list.pi_insert(tag, p, false);
    } catch (...) {
        delete p;
        throw;
    }
    return p;
}

std::int32_t SerialIn(DadiElt* e, int group) {
    DadiElt* c = e != nullptr ? e->Counterpart(group) : nullptr;
    return c != nullptr ? c->SerialNo() : (e != nullptr ? e->SerialNo() : 0);
}

}  // namespace

// ---- the entries ---------------------------------------------------------------------------

ForceChannelValue::ForceChannelValue(pi_list* owner, DadiIO* io, const char* label)
    : ForceBound<DadiParmValue>(owner, io, static_cast<parm*>(nullptr)) {
    SetChannelNames(label);
}

ZScanStartParm::ZScanStartParm(pi_list* owner, DadiIO* io)
    : ForceBound<DadiParmValue>(owner, io, static_cast<parm*>(nullptr)) {
    SetNames("Z scan start", "Z scan start");
}

float ZScanStartParm::MinValue() {
    double low = 0, high = 0;
    if (RampChannel(*this) != kKeyZsweep || !ScannerZRange(*this, low, high))
        return DadiParmValue::MinValue();
    // The sweep moves towards negative counts: room for the ramp above the minimum.
    if (ZscanFactor() < 0 && ramp_ != nullptr) low += ramp_->get_value(1);
    return static_cast<float>(low);
}

float ZScanStartParm::MaxValue() {
    double low = 0, high = 0;
    if (RampChannel(*this) != kKeyZsweep || !ScannerZRange(*this, low, high))
        return Element() != nullptr ? static_cast<float>(Element()->HalfRange())
                                    : DadiParmValue::MaxValue();
    if (ZscanFactor() >= 0 && ramp_ != nullptr) high -= ramp_->get_value(1);
    return static_cast<float>(high);
}

float ZScanStartParm::Increment() { return ramp_ != nullptr ? 0.1f * ramp_->get_value(1) : 0.1f; }

ZScanSizeBoundParm::ZScanSizeBoundParm(pi_list* owner, DadiIO* io)
    : ForceBound<DadiParmValue>(owner, io, static_cast<parm*>(nullptr)) {
    SetNames("Z scan size", "Z scan size");
}

ForceChannelSelect::ForceChannelSelect(pi_list* owner, DadiElt* main, DadiElt* inter,
                                       parm_select* parameterSelect,
                                       std::span<const std::int32_t> tags)
    : ForceBound<DadiParmSwitchSelect>(owner, main, inter, parameterSelect), tags_(tags) {}

parm* ForceChannelSelect::Resolve(std::int32_t tag, int) {
    for (std::int32_t t : tags_)
        if (t == tag) return AssociatedParm(tag, -1);
    return nullptr;
}

RampChannelParm::RampChannelParm(pi_list* owner, DadiElt* main, DadiElt* inter,
                                 parm_select* parameterSelect)
    : ForceChannelSelect(owner, main, inter, parameterSelect, kRampTags) {
    SetLabelText("Ramp channel");
    SetTagText("Ramp channel");
}

void RampChannelParm::CheckLimits() {
    if (ScanValue(*this, kScanOperatingMode) == kModeForce) Resync();
}

DadiIO* RampSizeParm::Output() const {
    return Element() != nullptr ? dynamic_cast<DadiIO*>(Element()->Connection()) : nullptr;
}

float RampSizeParm::MinValue() {
    DadiIO* output = Output();
    return output != nullptr ? static_cast<float>(output->MinValue()) : DadiParmValue::MinValue();
}

float RampSizeParm::MaxValue() {
    if (DadiIO* output = Output()) {
        double low = 0, high = 0;
        double most = RampChannel(*this) == kKeyZsweep && ScannerZRange(*this, low, high)
                          ? high - low
                          : output->HalfRange();
        // A triggered ramp runs from the start both ways: half the range each.
        parm_select* trigger = OwnChoice(*this, kTagTriggerMode);
        if (start_ != nullptr && trigger != nullptr && trigger->get_value() != 0) most /= 2;
        return static_cast<float>(most);
    }
    float most = DadiParmValue::MaxValue();
    if (offset_ != nullptr) most -= 2 * std::fabs(std::trunc(offset_->get_value(1)));
    return most;
}

float RampSizeParm::get_value(int kind) {
    DadiIO* output = Output();
    if (output == nullptr || kind != uCounts) return DadiParmValue::get_value(kind);
    const double sens = output->GetSens().Value();
    return sens != 0 ? static_cast<float>(DadiParmValue::get_value(1) / sens * 65536) : 0.0f;
}

bool RampSizeParm::HasValue() const {
    parm_select* start = OwnChoice(*this, kTagStartMode);
    const std::int32_t mode = start != nullptr ? start->get_value() : 0;
    if (mode == 0 || mode == 1) return true;
    parm_select* linked = OwnChoice(*this, kTagSizeLinked);
    if (linked == nullptr || linked->get_value() == 0) return true;
    double threshold = 0;
    return TryValue(OwnReal(*this, kTagTrigThreshold), uVolt, threshold) && threshold < 0.1;
}

float ZDisplayParm::get_value(int kind) {
    if (kind != uOne) return DadiParmValue::get_value(kind);
    double ramp = 0;
    const double samples = Samples(*this);
    if (!TryValue(OwnReal(*this, kTagRampSize), uCounts, ramp) || samples <= 0 || ramp == 0)
        return 0.0f;
    const double along = DadiParmValue::get_value(uCounts) / (ramp / samples);
    parm_select* direction = OwnChoice(*this, kTagZDirection);
    const bool extend = direction != nullptr && direction->get_value() == 1;
    return static_cast<float>(extend ? along : samples + along);
}

float ZDisplayParm::MaxValue() {
    double ramp = 0;
    if (RampChannel(*this) != 0 && TryValue(OwnReal(*this, kTagRampSize), 1, ramp))
        return static_cast<float>(ramp);
    return Element() != nullptr ? static_cast<float>(Element()->HalfRange())
                                : DadiParmValue::MaxValue();
}

// ---- the bound build -----------------------------------------------------------------------

namespace {

// The entries of one channel under a selection's tag: the one of the main group's element and
// the one of its interleave counterpart, made when no earlier element of the same name has them.
template <class Make>
std::pair<parm*, parm*> ChannelPair(dadi_force_plist& list, DadiParmSelect& select,
                                    std::int32_t tag, DadiIO* main, DadiIO* inter,
                                    std::int32_t firstMain, std::int32_t firstInter, Make make) {
    parm* a = select.AssociatedParm(tag, firstMain);
    parm* b = select.AssociatedParm(tag, firstInter);
    if (a == nullptr) a = Insert(list, -1, make(main));
    if (b == nullptr) b = inter->SerialNo() != main->SerialNo() ? Insert(list, -1, make(inter)) : a;
    select.AddAssociation(tag, main->SerialNo(), a);
    select.AddAssociation(tag, inter->SerialNo(), b);
    return {a, b};
}

}  // namespace

void dadi_force_plist::BuildBound() {
    mainGroup_ = kForceMainGroup;
    interGroup_ = kForceInterGroup;
    if (!dadi_mgr.IsLoaded()) {
        Debug(
            "dadi_force_plist: no signal configuration is loaded; the list has no bound "
            "entries\n");
        return;
    }
    const Near here(this);

    auto* zoffset = dynamic_cast<DadiIO*>(DadiGetElt(softZoffset));
    auto* zsize = dynamic_cast<DadiIO*>(DadiGetElt(softZsize));
    ZScanStartParm* start = nullptr;
    if (zoffset != nullptr && zsize != nullptr) {
        start = Insert(*this, kTagZScanStart, new (here) ZScanStartParm(this, zoffset));
        auto* size = Insert(*this, kTagZScanSize, new (here) ZScanSizeBoundParm(this, zsize));
        size->SetStartLink(start);
        auto* step = new (here) ForceBound<DadiParmValue>(this, zsize, "Z step size");
        step->SetTagText("Z step size");
        Insert(*this, kTagZStepSize, step);
    } else {
        Debug(
            "dadi_force_plist: the signal configuration has no Zoffset or Zsize output; the "
            "list has no Z scan start and size\n");
    }
    Insert(*this, kTagSamplePeriod, new (here) sample_period_dadi_scan(this, "Sample period"));

    parmlist* scan = SetScanList();
    auto* parameterSelect =
        scan != nullptr ? dynamic_cast<parm_select*>(scan->search(kScanParameterSelect, false))
                        : nullptr;

    DadiElt* imageData = DadiGetElt(softImageData);
    DadiElt* imageMain = imageData != nullptr ? imageData->Counterpart(mainGroup_) : nullptr;
    DadiElt* imageInter = imageData != nullptr ? imageData->Counterpart(interGroup_) : nullptr;
    if (imageMain != nullptr && imageInter != nullptr) {
        auto* trig = Insert(
            *this, kTagTrigChannel,
            new (here) ForceChannelSelect(this, imageMain, imageInter, parameterSelect, kTrigTags));
        trig->SetLabelText("Trig channel");
        for (std::int32_t tag : kTrigTags) pi_insert(tag, trig, true);
        for (DadiUserIOIter it(mainGroup_, kindInput); it; it.Next()) {
            DadiIO* io = it.CurrentIO();
            if (io == nullptr) continue;
            DadiElt* first = it.FirstSameName();
            const std::int32_t key = (first != nullptr ? first : io)->SerialNo();
            const std::int32_t serials[2] = {SerialIn(io, mainGroup_), SerialIn(io, interGroup_)};
            for (const auto& [tag, label] : {std::pair{kTagTrigThreshold, "Trig threshold"},
                                             std::pair{kTagThresholdStep, "Threshold step"}}) {
                parm* p = trig->AssociatedParm(tag, key);
                if (p == nullptr)
                    p = Insert(*this, -1, new (here) ForceChannelValue(this, io, label));
                for (std::int32_t serial : serials) trig->AddAssociation(tag, serial, p);
            }
        }
    } else {
        Debug(
            "dadi_force_plist: the signal configuration has no \"Image Data\" in its force "
            "groups; the list has no trigger channel\n");
    }

    DadiElt* rampList = DadiGetElt(softRampList);
    DadiElt* rampMain = rampList != nullptr ? rampList->Counterpart(mainGroup_) : nullptr;
    DadiElt* rampInter = rampList != nullptr ? rampList->Counterpart(interGroup_) : nullptr;
    if (rampMain == nullptr || rampInter == nullptr) {
        Debug(
            "dadi_force_plist: the signal configuration has no \"Ramp List\" in its force "
            "groups; the list has no ramp channel\n");
        return;
    }
    auto* ramp = Insert(*this, kTagRampChannel,
                        new (here) RampChannelParm(this, rampMain, rampInter, parameterSelect));
    rampMain->BindParm(ramp);
    rampInter->BindParm(ramp);
    for (std::int32_t tag : kRampTags) pi_insert(tag, ramp, true);

    const auto channel = [this, here](const char* label) {
        return [this, here, label](DadiIO* io) -> parm* {
            return new (here) ForceChannelValue(this, io, label);
        };
    };
    for (DadiIOIter it(mainGroup_, kindOutput, classRamp); it; it.Next()) {
        DadiIO* main = it.CurrentIO();
        if (main == nullptr) continue;
        auto* inter = dynamic_cast<DadiIO*>(main->Counterpart(interGroup_));
        if (inter == nullptr) inter = main;
        DadiElt* first = it.FirstSameName();
        if (first == nullptr) first = main;
        const std::int32_t k1 = SerialIn(first, mainGroup_);
        const std::int32_t k2 = SerialIn(first, interGroup_);

        const auto [size, sizeInter] = ChannelPair(
            *this, *ramp, kTagRampSize, main, inter, k1, k2,
            [this, here](DadiIO* io) -> parm* { return new (here) RampSizeParm(this, io); });
        (void)sizeInter;
        auto* mainSize = dynamic_cast<RampSizeParm*>(size);
        if (main->Key() == kKeyZsweep && start != nullptr) start->SetRampLink(mainSize);
        const auto [offset, offsetInter] =
            ChannelPair(*this, *ramp, kTagRampOffset, main, inter, k1, k2, channel("Ramp offset"));
        (void)offsetInter;
        if (mainSize != nullptr) mainSize->SetLinks(start, dynamic_cast<parm_float*>(offset));
        ChannelPair(*this, *ramp, kTagRampBegin, main, inter, k1, k2, channel("Ramp Begin"));
        ChannelPair(*this, *ramp, kTagRampEnd, main, inter, k1, k2, channel("Ramp End"));
        ChannelPair(*this, *ramp, kTagFeedbackValue, main, inter, k1, k2,
                    channel("Feedback value"));
        ChannelPair(
            *this, *ramp, kTagZDisplay, main, inter, k1, k2,
            [this, here](DadiIO* io) -> parm* { return new (here) ZDisplayParm(this, io); });
    }
}
