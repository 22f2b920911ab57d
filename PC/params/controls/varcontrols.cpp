#include "PC/params/controls/varcontrols.h"

#include <cctype>

#include "PC/toolkit/core/uiregion.h"

namespace {

// The own parameters: no list, configured at construction, deleted with their control.
template <class Integer>
class OwnInteger : public Integer {
public:
    OwnInteger(const char* label, int minimum, int maximum, int value) : Integer(nullptr) {
        this->SetLabelText(label);
        this->SetLimits(minimum, maximum);
        this->SetSteps(0, 1, 1);
        this->stepDivisor_ = 20;
        this->unitsA_ = 0;
        this->value_ = value;
    }
};
using OwnLong = OwnInteger<parm_long>;
using OwnHex = OwnInteger<parm_hex>;

bool IsLengthUnits(int index) {
    return index == kUnitsMicrometre || index == kUnitsNanometre || index == kUnitsMillimetre;
}

// The factor that takes a value in `from` units into `to` units (both length units).
double LengthFactor(int from, int to) {
    auto nanometres = [](int index) {
        return index == kUnitsNanometre ? 1.0 : index == kUnitsMicrometre ? 1e3 : 1e6;
    };
    return nanometres(from) / nanometres(to);
}

class OwnFloat : public parm_float {
public:
    OwnFloat(const char* label, float minimum, float maximum, int units, float value)
        : parm_float(nullptr) {
        SetLabelText(label);
        SetLimits(minimum, maximum);
        SetSteps(0.1f, 0.0f, 0.1f);
        stepDivisor_ = 20;
        unitsA_ = units;
        value_ = value;
    }

    // The first letter picks the units of the typed number when the parameter is a length.
    int CutUnits(char* text) override {
        if (!text) return 0;
        for (char* c = text; *c; ++c) {
            if (!std::isalpha(static_cast<unsigned char>(*c))) continue;
            const int letter = std::tolower(static_cast<unsigned char>(*c));
            *c = '\0';
            if (!IsLengthUnits(unitsA_)) return 0;
            switch (letter) {
            case 'm': return kUnitsMillimetre;
            case 'u': return kUnitsMicrometre;
            case 'n': return kUnitsNanometre;
            default: return 0;
            }
        }
        return 0;
    }

    void set_value(float value, int selector, int clamp) override {
        if (selector != unitsA_ && IsLengthUnits(selector) && IsLengthUnits(unitsA_))
            value = static_cast<float>(value * LengthFactor(selector, unitsA_));
        parm_float::set_value(value, selector, clamp);
    }
};

class OwnSelect : public parm_select {
public:
    OwnSelect(const char* label, const char* const* choices, int index) : parm_select(nullptr) {
        SetLabelText(label);
        SetItems(choices);
        unitsA_ = 0;
        index_ = index;
    }
};

}  // namespace

// ---- What every variable control shares --------------------------------------------------------------

VariableParmControl::VariableParmControl() : ParmControl(NoInit{}) {}

VariableParmControl::~VariableParmControl() {
    // The children go first: the value field still reads the own parameter while it is deleted.
    Destroy();
    own_.reset();
    user_.reset();
}

void VariableParmControl::Start(LayoutItem* layout, parm* own, Action* user, Action* enable,
                                std::int32_t tag, int flags, int options) {
    own_.reset(own);
    user_.reset(user);
    Action* writeBack = new (ToolkitHeap())
        OneArgFnAction(static_cast<void*>(this), FnRef(&VariableParmControl::WriteBack), acInt);
    Init(layout, nullptr, WrapParameter(own_.get()), writeBack, enable, tag, flags, options);
}

int VariableParmControl::WriteBack(void* argument) {
    StoreVariable();
    if (user_) ActionCall(user_.get(), argument);
    return 0;
}

int VariableParmControl::Event(const UI_EVENT& event) {
    if (LogicalEvent(event, ID_WINDOW) == msgUpdate) LoadVariable();
    return ParmControl::Event(event);
}

// ---- LongParmControl ---------------------------------------------------------------------------------

void LongParmControl::Build(bool hex, LayoutItem* layout, const char* label, int minimum,
                            int maximum, Action* user, Action* enable, std::int32_t tag, int flags,
                            int options) {
    parm* own =
        hex ? static_cast<parm*>(new (ToolkitHeap()) OwnHex(label, minimum, maximum, *variable_))
            : static_cast<parm*>(new (ToolkitHeap()) OwnLong(label, minimum, maximum, *variable_));
    Start(layout, own, user, enable, tag, flags, options);
}

LongParmControl::LongParmControl(LayoutItem* layout, const char* label, int* variable, int minimum,
                                 int maximum, std::int32_t tag, int flags, int options)
    : variable_(variable) {
    Build(false, layout, label, minimum, maximum, nullptr, nullptr, tag, flags, options);
}
LongParmControl::LongParmControl(LayoutItem* layout, const char* label, int* variable, int minimum,
                                 int maximum, Action* user, std::int32_t tag, int flags,
                                 int options)
    : variable_(variable) {
    Build(false, layout, label, minimum, maximum, user, nullptr, tag, flags, options);
}
LongParmControl::LongParmControl(const char* label, int* variable, int minimum, int maximum,
                                 std::int32_t tag, int flags, int options)
    : variable_(variable) {
    Build(false, nullptr, label, minimum, maximum, nullptr, nullptr, tag, flags, options);
}
LongParmControl::LongParmControl(const char* label, int* variable, int minimum, int maximum,
                                 Action* user, std::int32_t tag, int flags, int options)
    : variable_(variable) {
    Build(false, nullptr, label, minimum, maximum, user, nullptr, tag, flags, options);
}
LongParmControl::LongParmControl(const char* label, int* variable, int minimum, int maximum,
                                 Action* user, Action* enable, std::int32_t tag, int flags,
                                 int options)
    : variable_(variable) {
    Build(false, nullptr, label, minimum, maximum, user, enable, tag, flags, options);
}
LongParmControl::LongParmControl(Hex, LayoutItem* layout, const char* label, int* variable,
                                 int minimum, int maximum, Action* user, Action* enable,
                                 std::int32_t tag, int flags, int options)
    : variable_(variable) {
    Build(true, layout, label, minimum, maximum, user, enable, tag, flags, options);
}

parm_long* LongParmControl::LongParameter() const { return dynamic_cast<parm_long*>(own_.get()); }

void LongParmControl::LoadVariable() {
    if (auto* p = LongParameter()) p->set_value(*variable_, 1, 1);
}

void LongParmControl::StoreVariable() {
    if (auto* p = LongParameter()) *variable_ = p->get_value(1);
}

// ---- HexParmControl ----------------------------------------------------------------------------------

HexParmControl::HexParmControl(LayoutItem* layout, const char* label, int* variable, int minimum,
                               int maximum, std::int32_t tag, int flags, int options)
    : LongParmControl(Hex{}, layout, label, variable, minimum, maximum, nullptr, nullptr, tag,
                      flags, options) {}
HexParmControl::HexParmControl(LayoutItem* layout, const char* label, int* variable, int minimum,
                               int maximum, Action* user, std::int32_t tag, int flags, int options)
    : LongParmControl(Hex{}, layout, label, variable, minimum, maximum, user, nullptr, tag, flags,
                      options) {}
HexParmControl::HexParmControl(const char* label, int* variable, int minimum, int maximum,
                               std::int32_t tag, int flags, int options)
    : LongParmControl(Hex{}, nullptr, label, variable, minimum, maximum, nullptr, nullptr, tag,
                      flags, options) {}
HexParmControl::HexParmControl(const char* label, int* variable, int minimum, int maximum,
                               Action* user, std::int32_t tag, int flags, int options)
    : LongParmControl(Hex{}, nullptr, label, variable, minimum, maximum, user, nullptr, tag, flags,
                      options) {}

// ---- FloatParmControl --------------------------------------------------------------------------------

void FloatParmControl::Build(LayoutItem* layout, const char* label, float minimum, float maximum,
                             int units, Action* user, Action* enable, std::int32_t tag, int flags,
                             int options) {
    Start(layout, new (ToolkitHeap()) OwnFloat(label, minimum, maximum, units, *variable_), user,
          enable, tag, flags, options);
}

FloatParmControl::FloatParmControl(LayoutItem* layout, const char* label, float* variable,
                                   float minimum, float maximum, int units, std::int32_t tag,
                                   int flags, int options)
    : variable_(variable) {
    Build(layout, label, minimum, maximum, units, nullptr, nullptr, tag, flags, options);
}
FloatParmControl::FloatParmControl(LayoutItem* layout, const char* label, float* variable,
                                   float minimum, float maximum, int units, Action* user,
                                   std::int32_t tag, int flags, int options)
    : variable_(variable) {
    Build(layout, label, minimum, maximum, units, user, nullptr, tag, flags, options);
}
FloatParmControl::FloatParmControl(LayoutItem* layout, const char* label, float* variable,
                                   float minimum, float maximum, Action* user, std::int32_t tag,
                                   int flags, int options)
    : variable_(variable) {
    Build(layout, label, minimum, maximum, 0, user, nullptr, tag, flags, options);
}
FloatParmControl::FloatParmControl(const char* label, float* variable, float minimum, float maximum,
                                   int units, std::int32_t tag, int flags, int options)
    : variable_(variable) {
    Build(nullptr, label, minimum, maximum, units, nullptr, nullptr, tag, flags, options);
}
FloatParmControl::FloatParmControl(const char* label, float* variable, float minimum, float maximum,
                                   int units, Action* user, std::int32_t tag, int flags,
                                   int options)
    : variable_(variable) {
    Build(nullptr, label, minimum, maximum, units, user, nullptr, tag, flags, options);
}
FloatParmControl::FloatParmControl(const char* label, float* variable, float minimum, float maximum,
                                   Action* user, std::int32_t tag, int flags, int options)
    : variable_(variable) {
    Build(nullptr, label, minimum, maximum, 0, user, nullptr, tag, flags, options);
}
FloatParmControl::FloatParmControl(const char* label, float* variable, float minimum, float maximum,
                                   Action* user, Action* enable, std::int32_t tag, int flags,
                                   int options)
    : variable_(variable) {
    Build(nullptr, label, minimum, maximum, 0, user, enable, tag, flags, options);
}

parm_float* FloatParmControl::FloatParameter() const {
    return dynamic_cast<parm_float*>(own_.get());
}

void FloatParmControl::LoadVariable() {
    if (auto* p = FloatParameter()) p->set_value(*variable_, 1, 1);
}

void FloatParmControl::StoreVariable() {
    if (auto* p = FloatParameter()) *variable_ = p->get_value(1);
}

// ---- SelectParmControl -------------------------------------------------------------------------------

void SelectParmControl::Build(LayoutItem* layout, const char* label, const char* const* choices,
                              Action* user, Action* enable, std::int32_t tag, int flags,
                              int options) {
    Start(layout, new (ToolkitHeap()) OwnSelect(label, choices, *variable_), user, enable, tag,
          flags, options);
}

SelectParmControl::SelectParmControl(LayoutItem* layout, const char* label,
                                     const char* const* choices, int* variable, std::int32_t tag,
                                     int flags, int options)
    : variable_(variable) {
    Build(layout, label, choices, nullptr, nullptr, tag, flags, options);
}
SelectParmControl::SelectParmControl(LayoutItem* layout, const char* label,
                                     const char* const* choices, int* variable, Action* user,
                                     std::int32_t tag, int flags, int options)
    : variable_(variable) {
    Build(layout, label, choices, user, nullptr, tag, flags, options);
}
SelectParmControl::SelectParmControl(const char* label, const char* const* choices, int* variable,
                                     std::int32_t tag, int flags, int options)
    : variable_(variable) {
    Build(nullptr, label, choices, nullptr, nullptr, tag, flags, options);
}
SelectParmControl::SelectParmControl(const char* label, const char* const* choices, int* variable,
                                     Action* user, std::int32_t tag, int flags, int options)
    : variable_(variable) {
    Build(nullptr, label, choices, user, nullptr, tag, flags, options);
}
SelectParmControl::SelectParmControl(const char* label, const char* const* choices, int* variable,
                                     Action* user, Action* enable, std::int32_t tag, int flags,
                                     int options)
    : variable_(variable) {
    Build(nullptr, label, choices, user, enable, tag, flags, options);
}

parm_select* SelectParmControl::SelectParameter() const {
    return dynamic_cast<parm_select*>(own_.get());
}

void SelectParmControl::LoadVariable() {
    if (auto* p = SelectParameter()) p->set_value(*variable_);
}

void SelectParmControl::StoreVariable() {
    if (auto* p = SelectParameter()) *variable_ = p->get_value();
}
