#include "PC/plists/scan/scanparm.h"

#include <cctype>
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

char CutAtLetter(char* text) {
    for (char* c = text; c != nullptr && *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (std::isalpha(byte) == 0) continue;
        *c = '\0';
        return static_cast<char>(std::tolower(byte));
    }
    return 0;
}

int CutAtUnitsLetter(char* text, std::span<const UnitsLetter> letters) {
    const char letter = CutAtLetter(text);
    for (const UnitsLetter& l : letters)
        if (letter != 0 && l.letter == letter) return l.units;
    return 0;
}

void Texts(parm& p, const char* tag, const char* label) {
    p.SetStaticLabelText(label != nullptr ? label : tag);
    p.SetStaticTagText(tag);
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
