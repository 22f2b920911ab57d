// Data types and Z scales of the data-list family. A data block stores counts; what a count
// means depends on the signal recorded (a data-type code: a signal-configuration keyword below
// 324 or one of the program's own codes) and on the hardware scaling in force. The old image
// lists keep one Z-scale entry per kind of data, each holding the range in counts (units 4) and
// converting it into nm, V, nA, degrees or Hz through the hardware entries of the same file's
// controller, microscope and scan lists.
#pragma once
#include <cstdint>
#include <string>

#include "PC/params/parm.h"

class parmlist;
class data_plist;

// The program's own data-type codes.
namespace datatype {
constexpr std::int32_t kOff = 93;
constexpr std::int32_t kHeight = 94;
constexpr std::int32_t kDeflection = 95;
constexpr std::int32_t kAmplitude = 104;
constexpr std::int32_t kFrequency = 105;
constexpr std::int32_t kPhase = 106;
constexpr std::int32_t kCurrent = 107;
constexpr std::int32_t kLateral = 108;
constexpr std::int32_t kPotential = 325;
constexpr std::int32_t kThermal = 326;
constexpr std::int32_t kAux = 327;
constexpr std::int32_t kAuxA = 328;
constexpr std::int32_t kAuxD = 331;
constexpr std::int32_t kAmplPhase = 332;
constexpr std::int32_t kImageFile = 333;
constexpr std::int32_t kUnknown = 334;
}  // namespace datatype

// The code of a name (a soft-channel keyword, else the table's names, else 334); with a list,
// "Aux" follows the file's "Aux channel" and "Ampl/Phase" the list's "Scan line".
std::int32_t DataTypeFromName(const char* name, parmlist* list);
// The keyword's name below 324, else the table's; null for an unknown code.
const char* DataTypeName(std::int32_t code);

// The old-form data type ("Image data", label "Data type"): a code, and a name read from a file
// that is resolved on first use; a name nothing knows stays 334 and is written back as read.
class DataTypeParm : public parm_select {
public:
    explicit DataTypeParm(pi_list* list);
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    bool SaveState(char*& cursor, const char* end) override;
    bool RestoreState(const char*& cursor, const char* end) override;
    void DumpLine(char* buffer) override;
    std::int32_t get_value() override;
    void set_value(std::int32_t code) override;
    std::int32_t AsLong() override { return get_value(); }
    const std::string& PendingName() const { return pending_; }

private:
    std::string pending_;
};

// "Z scale" (0x201c): a real with its own units text (up to 80 characters) and a count range.
// Written "%g %s (%g)"; the old four-number form goes to the list's "Z scale old".
class ZScaleParm : public parm_float {
public:
    explicit ZScaleParm(pi_list* list);
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    bool SaveState(char*& cursor, const char* end) override;
    bool RestoreState(const char*& cursor, const char* end) override;
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
    void UnitsText(char* buffer, int selector) override;
    int UnitsIndex(int selector) override;
    float CountRange() const { return counts_; }
    const char* OwnUnits() const { return units_; }

private:
    void TakeUnitsText();
    float counts_ = 65535;
    char units_[81] = "Zun";
};

// "Z scale old" (0x201d) and "Z scale off" (0x201e): the three ranges of the old four-number
// form (height, deflection or current, any other), answered by the list's data type; never
// written back.
class ZScaleOldParm : public parm_float {
public:
    ZScaleOldParm(pi_list* list, bool off = false);
    void ReadValue(const char*& cursor) override;
    float get_value(int selector) override;
    void Format(char* valueText, int selector, char* unitsText, char* labelText) override;
    // The range for a data-type code; the scan list's own entry selects fewer.
    float RangeFor(std::int32_t code, bool scanListForm) const;
    bool IsOff() const { return off_; }

private:
    float ranges_[3] = {};
    bool off_ = false;
};

// The old Z-scale entries that convert counts through the file's hardware entries. Height, and
// deflection and amplitude while they convert through the input attenuation, keep their
// physical range when that hardware scale changes: the count range follows it.
class ZScaleHwParm : public parm_float {
public:
    enum class Signal {
        Height,
        AuxA,
        AuxB,
        AuxC,
        AuxD,
        Current,
        Defl,
        Ampl,
        Phase,
        Freq,
        Pot,
        Thermal
    };
    ZScaleHwParm(pi_list* list, Signal signal);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
    Signal Kind() const { return signal_; }
    // Deflection and amplitude convert through the scan list's input attenuation (amplitude
    // always, deflection in contact mode); otherwise through "In2 max" and an aux input.
    bool AttenuationPath();

private:
    // Physical units per count in the units index (0 when it cannot convert).
    double PerCount(int units);
    // The units index of a display kind, chosen by the signal and the value's size and stored
    // for that kind.
    int DisplayUnits(int selector);
    int AuxDisplayUnits();
    // A requested units index as a display kind (an aux entry's own indices count as theirs).
    int Resolve(int selector);
    // Units an entry other than an aux one converts its counts into.
    bool Converts(int units) const;
    double Hardware(const char* key, bool controller, int units);
    // The volts per count the count range is kept against; 0 where none applies.
    double HardwareScale();
    // Rescales the counts to a changed hardware scale (or remembers the first one seen).
    void FollowHardwareScale();
    bool IsAux() const { return signal_ >= Signal::AuxA && signal_ <= Signal::AuxD; }
    int AuxIndex() const { return static_cast<int>(signal_) - static_cast<int>(Signal::AuxA); }
    data_plist* List() const;
    Signal signal_;
    double remembered_ = 0;
};

// "Z magnify image" (old image lists) and "Z magnify lines" (line list): a factor over the
// list's Z scale.
class ZMagnifyParm : public parm_float {
public:
    ZMagnifyParm(pi_list* list, bool lines);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
    void UnitsText(char* buffer, int selector) override;

private:
    parm_float* ZScale() const;
    bool lines_;
};

// The old scan list's "Image data" and "Z scale old": these classes under the old list's tag
// texts (installed into the old scan list's builder).
parm* MakeOldScanImageData(pi_list* list);
parm* MakeOldScanZScale(pi_list* list);
