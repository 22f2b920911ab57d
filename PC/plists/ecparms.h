// Entry rows and classes the electrochemistry lists share: the potentiostat list's function,
// range and window entries (which the plot lists carry too) and the entries with behaviour of
// their own. Their units conversions and limit rules belong to the electrochemistry code; here
// are the constructor values, the current ranges kept per function item, and the cross-set of
// "Ramping" and "C Voltam".
#pragma once
#include <array>
#include <cstdint>

#include "PC/params/parm.h"
#include "PC/plists/rows.h"

namespace ecparm {

extern const char* const kFunctionItems[];
extern const char* const kHideDisplay[];
extern const char* const kRampingItems[];
extern const char* const kCVoltamItems[];
extern const char* const kFeedbackItems[];
extern const char* const kOffOnItems[];

extern const plrows::Row kVoltamFunction;
extern const plrows::Row kTemporalFunction;
extern const plrows::Row kVoltamCurrentRange;
extern const plrows::Row kVoltamVoltMax;
extern const plrows::Row kVoltamVoltMin;
extern const plrows::Row kTemporalTimeRange;
extern const plrows::Row kTemporalVoltRange;
extern const plrows::Row kTemporalCurrentRange;
extern const plrows::Row kTemporalTimeStart;
extern const plrows::Row kTemporalTimeEnd;
extern const plrows::Row kRampRate;

parm* MakeRamping(pi_list* list);
parm* MakeCVoltam(pi_list* list);

}  // namespace ecparm

// A current range that keeps one value per function item; the function entry of the same list
// ("Voltam function" or "Temporal function") picks the one in use.
class CurrentRangeParm : public parm_float {
public:
    CurrentRangeParm(pi_list* list, std::int32_t functionTag);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
    float ValueOfItem(int item) const { return values_.at(static_cast<std::size_t>(item)); }

private:
    int Item();
    std::int32_t functionTag_;
    std::array<float, 8> values_;
};
