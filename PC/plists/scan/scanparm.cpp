#include "PC/plists/scan/scanparm.h"

#include <cmath>

namespace scanparm {

const char* const kDisabledEnabled[] = {"Disabled", "Enabled", nullptr};
const char* const kOffOn[] = {"Off", "On", nullptr};

namespace {

void UnitsOfKinds(parm& p, int units) {
    p.SetUnitsIndex(units, 2);
    p.SetUnitsIndex(units, 3);
}

}  // namespace

void Texts(parm& p, const char* tag, const char* label) {
    p.SetLabelText(label != nullptr ? label : tag);
    p.SetTagText(tag);
}

void Configure(parm_float& p, const Real& row) {
    Texts(p, row.tag, row.label);
    UnitsOfKinds(p, row.units);
    p.SetStepDivisor(row.counts);
    p.SetValueRaw(row.value);
    p.SetLimits(row.min, row.max);
    p.SetSteps(row.steps.rel, row.steps.abs, row.steps.min);
    p.SetQuantum(row.steps.quantum);
    p.SetDigits(row.digits);
}

void Configure(parm_long& p, const Integer& row) {
    Texts(p, row.tag, row.label);
    UnitsOfKinds(p, row.units);
    p.SetStepDivisor(row.counts);
    p.SetValueRaw(row.value);
    p.SetLimits(row.min, row.max);
    p.SetSteps(row.steps.rel, static_cast<std::int32_t>(std::lround(row.steps.abs)),
               static_cast<std::int32_t>(std::lround(row.steps.min)));
    p.SetQuantum(static_cast<std::int32_t>(std::lround(row.steps.quantum)));
}

void Configure(parm_select& p, const Selection& row) {
    Texts(p, row.tag, row.label);
    p.SetItems(row.items);
    p.SetIndexRaw(row.index);
}

}  // namespace scanparm
