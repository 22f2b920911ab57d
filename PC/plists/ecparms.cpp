#include "PC/plists/ecparms.h"

#include "PC/params/parmlist.h"
#include "PC/plists/ecpotentio.h"

using plrows::Row;
using plrows::Type;

namespace ecparm {

const char* const kFunctionItems[] = {"Current",   "Cur Dens", "Log Cur", "Lg Cur Den", "Charge",
                                      "Chrg Dens", "Itip",     "Ptip",    nullptr};
const char* const kHideDisplay[] = {"Hide", "Display", nullptr};
const char* const kRampingItems[] = {"CV Inc", "CV Dec", "Increase", "Decrease",
                                     "Hold",   "Off",    "Program",  nullptr};
const char* const kCVoltamItems[] = {"Increase", "Decrease", "Off", nullptr};
const char* const kFeedbackItems[] = {"Potentio", "Galvan", nullptr};
const char* const kOffOnItems[] = {"Off", "On", nullptr};

namespace {

template <std::int32_t FunctionTag>
parm* MakeRange(pi_list* list) {
    return new (Near(list)) CurrentRangeParm(list, FunctionTag);
}

// Setting one of the pair sets the other on the real-time potentiostat list; one guard keeps
// them from setting each other back.
bool crossSetting = false;

class RampingParm : public parm_select {
public:
    explicit RampingParm(pi_list* list) : parm_select(list) {}
    void set_value(std::int32_t index) override {
        parm_select::set_value(index);
        if (crossSetting) return;
        ec_potentio_plist* live = CurrentPotentioList();
        auto* cv =
            live != nullptr ? dynamic_cast<parm_select*>(live->search(0x4014, false)) : nullptr;
        if (cv == nullptr) return;
        crossSetting = true;
        cv->set_value(index_ == 0 ? 0 : index_ == 1 ? 1 : 2);
        crossSetting = false;
    }
};

class CVoltamParm : public parm_select {
public:
    explicit CVoltamParm(pi_list* list) : parm_select(list) {}
    void set_value(std::int32_t index) override {
        parm_select::set_value(index);
        if (crossSetting || index_ == 2) return;
        ec_potentio_plist* live = CurrentPotentioList();
        auto* ramping =
            live != nullptr ? dynamic_cast<parm_select*>(live->search(0x4013, false)) : nullptr;
        if (ramping == nullptr) return;
        crossSetting = true;
        ramping->set_value(index_);
        crossSetting = false;
    }
};

}  // namespace

parm* MakeRamping(pi_list* list) { return new (Near(list)) RampingParm(list); }
parm* MakeCVoltam(pi_list* list) { return new (Near(list)) CVoltamParm(list); }

const Row kVoltamFunction = {0x4006, Type::Choice,     "Voltam function", nullptr, 1, 0, 0,
                             0,      {.divider = 100}, kFunctionItems};
const Row kTemporalFunction = {0x400c, Type::Choice,     "Temporal function", nullptr, 1, 0, 0,
                               0,      {.divider = 100}, kFunctionItems};
const Row kVoltamCurrentRange = {0x4003,
                                 Type::Real,
                                 "Voltam current range",
                                 "I range",
                                 15,
                                 0.001,
                                 98301,
                                 32767,
                                 {0, 0.1f, 0.1f, 10},
                                 nullptr,
                                 80,
                                 "",
                                 &MakeRange<0x4006>};
const Row kVoltamVoltMax = {0x4004, Type::Real, "Voltam volt max", "Volt max", 22, -32767,
                            32767,  0,          {0, 0.1f, 1, 10}};
const Row kVoltamVoltMin = {0x4005, Type::Real, "Voltam volt min", "Volt min", 22, -32767,
                            32767,  0,          {0, 0.1f, 1, 10}};
const Row kTemporalTimeRange = {0x4007, Type::Real, "Temporal time range", "Time range", 32, 10,
                                2000,   0,          {0, 0.01f, 1, 10}};
const Row kTemporalVoltRange = {0x4008, Type::Real, "Temporal volt range", "Volt range", 22, 0.01,
                                20,     0,          {0, 0, 0.01f, 10}};
const Row kTemporalCurrentRange = {0x4009,
                                   Type::Real,
                                   "Temporal current range",
                                   "I range",
                                   15,
                                   0.001,
                                   98301,
                                   32767,
                                   {0, 0.1f, 0.1f, 10},
                                   nullptr,
                                   80,
                                   "",
                                   &MakeRange<0x400c>};
const Row kTemporalTimeStart = {0x400a, Type::Real, "Temporal time start", "Time start", 32, 0,
                                600000, 0,          {0, 0.1f, 1, 10}};
const Row kTemporalTimeEnd = {0x400b, Type::Real, "Temporal time end", "Time end", 32, 0,
                              600000, 100,        {0, 0.1f, 1, 10}};
const Row kRampRate = {0x4018, Type::Real, "Ramp rate",        nullptr, 29, 0.1,
                       1000,   10,         {0, 0.1f, 0.1f, 20}};

}  // namespace ecparm

CurrentRangeParm::CurrentRangeParm(pi_list* list, std::int32_t functionTag)
    : parm_float(list), functionTag_(functionTag) {
    values_.fill(32767);
}

int CurrentRangeParm::Item() {
    auto* list = dynamic_cast<parmlist*>(OwningList());
    parm* f = list != nullptr ? list->search(functionTag_, false) : nullptr;
    const std::int32_t i = f != nullptr ? f->AsLong() : 0;
    return i >= 0 && i < 8 ? i : 0;
}

float CurrentRangeParm::get_value(int) {
    value_ = values_[static_cast<std::size_t>(Item())];
    return value_;
}

void CurrentRangeParm::set_value(float value, int selector, int clamp) {
    parm_float::set_value(value, selector, clamp);
    values_[static_cast<std::size_t>(Item())] = value_;
}
