// The live force list's entries bound to the signal configuration: the Z scan start and size
// (the Zoffset and Zsize outputs), the ramp channel (any ramp output of the force groups) and
// the trigger channel (any input), and for every ramp output and trigger input its own ramp
// size, offset, begin, end, feedback value, Z display, threshold and threshold step.
//
// The channel selections answer a search for one of their entries' tags with the entry of the
// channel selected now. The bound entries are made on their elements, not in the list; each
// keeps the force list as its owner so that its conversions can read the list.
#pragma once
#include <cstdint>
#include <span>
#include <utility>

#include "PC/hardware/dadiparm.h"
#include "PC/params/pilist.h"

class dadi_force_plist;
class parm_select;

// A bound entry of the force list.
template <class Base>
class ForceBound : public Base {
public:
    template <class... A>
    explicit ForceBound(pi_list* owner, A&&... args) : Base(std::forward<A>(args)...) {
        this->list_ = owner;
        this->root_ =
            owner != nullptr && owner->ParentList() != nullptr ? owner->ParentList() : owner;
    }
};

// A value of one channel: label the text; tag the text, a blank and the element's tag.
class ForceChannelValue : public ForceBound<DadiParmValue> {
public:
    ForceChannelValue(pi_list* owner, DadiIO* io, const char* label);
};

// "Z scan start" on Zoffset: on the Z sweep its limits keep the whole ramp within the
// scanner's Z range.
class ZScanStartParm : public ForceBound<DadiParmValue> {
public:
    ZScanStartParm(pi_list* owner, DadiIO* io);
    float MinValue() override;
    float MaxValue() override;
    // A tenth of the ramp.
    float Increment() override;
    void SetRampLink(parm_float* rampSize) { ramp_ = rampSize; }
    parm_float* RampLink() const { return ramp_; }

private:
    parm_float* ramp_ = nullptr;
};

// "Z scan size" on Zsize.
class ZScanSizeBoundParm : public ForceBound<DadiParmValue> {
public:
    ZScanSizeBoundParm(pi_list* owner, DadiIO* io);
    void SetStartLink(parm* start) { start_ = start; }
    parm* StartLink() const { return start_; }

private:
    parm* start_ = nullptr;
};

// A channel selection over the main group's list (while the scan list's "Parameter select" is
// 0) or the interleave group's; a search for one of its tags gets the selected channel's entry.
class ForceChannelSelect : public ForceBound<DadiParmSwitchSelect> {
public:
    ForceChannelSelect(pi_list* owner, DadiElt* main, DadiElt* inter, parm_select* parameterSelect,
                       std::span<const std::int32_t> tags);
    parm* Resolve(std::int32_t tag, int flag) override;

private:
    std::span<const std::int32_t> tags_;
};

// "Ramp channel": re-synchronised with the configuration only in force mode.
class RampChannelParm : public ForceChannelSelect {
public:
    RampChannelParm(pi_list* owner, DadiElt* main, DadiElt* inter, parm_select* parameterSelect);
    void CheckLimits() override;
};

// "Ramp size" of one ramp output.
class RampSizeParm : public ForceChannelValue {
public:
    RampSizeParm(pi_list* owner, DadiIO* io) : ForceChannelValue(owner, io, "Ramp size") {}
    float MinValue() override;
    float MaxValue() override;
    // Kind 4: counts of the output it drives.
    float get_value(int kind) override;
    // In the "Calibrate" and "Step" start modes, without automatic sizing, or below a small
    // trigger threshold.
    bool HasValue() const override;
    void SetLinks(parm_float* start, parm_float* offset) {
        start_ = start;
        offset_ = offset;
    }

private:
    // The output the ramp element drives; null without one.
    DadiIO* Output() const;
    parm_float* start_ = nullptr;
    parm_float* offset_ = nullptr;
};

// "Z display" of one ramp output: kind 46 reads it as a sample index along the ramp.
class ZDisplayParm : public ForceChannelValue {
public:
    ZDisplayParm(pi_list* owner, DadiIO* io) : ForceChannelValue(owner, io, "Z display") {}
    float get_value(int kind) override;
    float MaxValue() override;
};
