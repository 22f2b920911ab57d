// What every scan-list parameter class sets in its constructor: tag text and label, the units
// index that units kinds 2 and 3 start with, counts per input step, default, limits, steps and
// significant digits; a selection its item table and default index. The classes of the family
// files (probe, geometry, rate, interleave, profiler) state their settings as one record each,
// so that a class reads as its row of the parameter table.
#pragma once
#include <cstdint>
#include <span>

#include "PC/params/parm.h"

namespace scanparm {

// Units indices of the units table that the scan-list parameters name.
constexpr int uNone = 1;
constexpr int uCounts = 4;
constexpr int uMicron = 5;
constexpr int uNm = 6;
constexpr int uPicoAmp = 13;
constexpr int uNanoAmp = 14;
constexpr int uMilliAmp = 16;
constexpr int uVolt = 22;
constexpr int uMilliVolt = 23;
constexpr int uVoltPerVolt = 25;
constexpr int uDegree = 30;
constexpr int uRadian = 31;
constexpr int uSecond = 32;
constexpr int uMicroSecond = 33;
constexpr int uNmPerVolt = 34;
constexpr int uVoltPerLsb = 39;
constexpr int uHertz = 42;
constexpr int uMilliVoltPerNanoAmp = 43;
constexpr int uMegaHertz = 49;
constexpr int uKiloHertz = 50;
constexpr int uNmPerSecond = 52;
constexpr int uMicronPerSecond = 53;
constexpr int uPercent = 69;
constexpr int uMilliSecond = 71;
constexpr int uOhm = 73;
constexpr int uDecibel = 74;

// Steps per input count: relative, absolute, minimum step and the rounding quantum of set_value.
struct Steps {
    float rel = 0;
    float abs = 0;
    float min = 0;
    float quantum = 0;
};

// Value-type defaults where a row does not name them.
constexpr std::int16_t kNumberCounts = 20;
constexpr std::int16_t kSelectCounts = 100;

// The texts of these records are literals: the parameters keep them without copies.
struct Real {
    const char* tag;
    const char* label;
    int units;  // kinds 2 and 3
    float value;
    float min;
    float max;
    Steps steps{};
    std::int16_t counts = kNumberCounts;
    std::int32_t digits = 3;
};

struct Integer {
    const char* tag;
    const char* label;
    int units;
    std::int32_t value;
    std::int32_t min;
    std::int32_t max;
    Steps steps{};  // abs, min and quantum are whole numbers
    std::int16_t counts = kNumberCounts;
};

struct Selection {
    const char* tag;
    const char* label;
    const char* const* items;  // ended by a null entry; not owned (static tables)
    std::int32_t index;
};

// Item tables that many selections share.
extern const char* const kDisabledEnabled[];
extern const char* const kOffOn[];

// A letter typed after a value and the units index it names.
struct UnitsLetter {
    char letter;  // lower case; the upper case names the same units
    int units;
};
inline constexpr UnitsLetter kLengthLetters[] = {{'n', uNm}, {'u', uMicron}, {'v', uVolt}};

// Ends an edited text at its first letter; that letter in lower case, or 0 when there is none.
char CutAtLetter(char* text);
// Ends an edited text at its first letter; the units index the letter names among the letters,
// 0 for another letter or none.
int CutAtUnitsLetter(char* text, std::span<const UnitsLetter> letters);

// Tag text and label, literals (kept without copies); null label: the tag serves as label too.
void Texts(parm& p, const char* tag, const char* label);
void Configure(parm_float& p, const Real& row);
void Configure(parm_long& p, const Integer& row);
void Configure(parm_select& p, const Selection& row);

}  // namespace scanparm
