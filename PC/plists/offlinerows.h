// The row helpers of the offline-analysis list's three groups (offlinea.cpp, offlineb.cpp,
// offlinec.cpp): one short constructor per value type, the units indices and the knob settings
// the rows share. Not for use outside those sources.
#pragma once
#include <cstdint>

#include "PC/params/parm.h"
#include "PC/plists/rows.h"

namespace offlinerows {

using plrows::Knob;
using plrows::Row;
using plrows::Type;
using Maker = parm* (*)(pi_list*);

// Units indices of the units table.
constexpr int kFlag = 0;  // the use flags of the limit records: index 0, no text
constexpr int kNone = 1;
constexpr int kMicron = 5;
constexpr int kNm = 6;
constexpr int kDegree = 30;
constexpr int kSquareNm = 54;
constexpr int kSquareMicron = 55;
constexpr int kPercent = 69;

// Knob increment, relative rate, minimum step and divider; the step of a limited set.
constexpr Knob Steps(float incr, float rate, float minStep, std::int16_t divider,
                     float quantum = 0) {
    return {incr, rate, minStep, divider, quantum};
}
// 1 % of the value per step, at least 1; 71 counts a step.
constexpr Knob kRate = Steps(0, 0.01f, 1, 70);
// The same with a minimum step of 0.001.
constexpr Knob kFineRate = Steps(0, 0.01f, 0.001f, 70);
// 1 per step; 71 counts a step.
constexpr Knob kUnit = Steps(1, 0, 1, 70);
// 1 per step; 33 counts a step.
constexpr Knob kUnit32 = Steps(1, 0, 1, 32);

constexpr Row Int(std::int32_t tag, const char* key, const char* label, int units, double min,
                  double max, double value, Knob knob, Maker make = nullptr) {
    return {tag, Type::Integer, key, label, units, min, max, value, knob, nullptr, 80, "", make};
}

constexpr Row Real(std::int32_t tag, const char* key, const char* label, int units, double min,
                   double max, double value, Knob knob, std::int32_t digits = 0,
                   Maker make = nullptr) {
    return {tag,   Type::Real, key,     label, units, min,  max,
            value, knob,       nullptr, 80,    "",    make, digits};
}

constexpr Row Choice(std::int32_t tag, const char* key, const char* label, const char* const* items,
                     std::int32_t value, std::int16_t divider) {
    return {tag,
            Type::Choice,
            key,
            label,
            1,
            0,
            0,
            static_cast<double>(value),
            Steps(0, 0, 0, divider),
            items};
}

// A text of 80 characters; its default is written only once the text is set.
constexpr Row Text(std::int32_t tag, const char* key, const char* label, const char* text) {
    return {tag, Type::Text, key, label, 1, 0, 0, 0, {}, nullptr, 80, text};
}

// An integer whose every knob count is a step: a row's divider 0 means the value type's own.
class EveryCountParm : public parm_long {
public:
    explicit EveryCountParm(pi_list* list) : parm_long(list) { SetStepDivisor(0); }
};

}  // namespace offlinerows
