// What the force list's parameter classes read outside themselves: their own list's other
// entries, the scan list and data lists of its header set, and the Z elements of the signal
// configuration. Every reader answers "not there" (null, -1 or 0) instead of failing, so that a
// list read from a file, which holds no bound entries, converts what it can.
//
// Terms of the ramp: S the ramp size of the selected ramp channel in V, P the sample period in
// µs, N the samples per ramp, T = 2 P N 1e-6 s the time of one extend-and-retract ramp at one
// sample per period.
#pragma once
#include <cstdint>

class dadi_force_plist;
class DadiIO;
class parm;
class parm_float;
class parm_long;
class parm_select;
class parmlist;

namespace forceterms {

// Units indices of the units table.
constexpr int uNone = 1;
constexpr int uCounts = 4;
constexpr int uMicron = 5;
constexpr int uNm = 6;
constexpr int uVolt = 22;
constexpr int uVoltPerSecond = 27;
constexpr int uDegree = 30;
constexpr int uSecond = 32;
constexpr int uMicroSecond = 33;
constexpr int uNmPerVolt = 34;
constexpr int uHertz = 42;
constexpr int uOne = 46;
constexpr int uKiloHertz = 50;
constexpr int uNmPerSecond = 52;
constexpr int uMicronPerSecond = 53;
constexpr int uMilliSecond = 71;

// Tags of the scan list's parameters read here.
constexpr std::int32_t kScanParameterSelect = 0x2000;
constexpr std::int32_t kScanOperatingMode = 0x2001;
constexpr std::int32_t kScanXOffset = 0x2004;
constexpr std::int32_t kScanYOffset = 0x2005;
constexpr std::int32_t kScanSampsLine = 0x2008;
constexpr std::int32_t kScanScanRate = 0x200e;
constexpr std::int32_t kScanUnits = 0x2018;
// "Operating mode" choices.
constexpr std::int32_t kModeForce = 5;
constexpr std::int32_t kModeForceVolume = 6;
// The key a ramp channel selection answers for the Z sweep output.
constexpr std::int32_t kKeyZsweep = 130;

// The force list that holds the parameter (null outside one).
dadi_force_plist* ListOf(const parm& p);
// An entry of that list under the tag, as the type; null without it (or of another type).
parm* Own(const parm& p, std::int32_t tag);
parm_float* OwnReal(const parm& p, std::int32_t tag);
parm_long* OwnInteger(const parm& p, std::int32_t tag);
parm_select* OwnChoice(const parm& p, std::int32_t tag);
// The header set's scan list; null without it.
parmlist* ScanList(const parm& p);
// A scan-list entry; null without it.
parm* ScanEntry(const parm& p, std::int32_t tag);
// The integer value (a choice's index) of a scan-list entry; -1 without it.
std::int32_t ScanValue(const parm& p, std::int32_t tag);
// "Units" of the scan list is "Metric".
bool MetricUnits(const parm& p);

// The ramp channel selection's value (the selected element's key); 0 without the selection.
std::int32_t RampChannel(const parm& p);
bool HasRampChannel(const parm& p);
// The element the ramp channel selects; null without one.
DadiIO* RampElement(const parm& p);
// S in V; 0 without a ramp size.
double RampSizeVolts(const parm& p);
// The ramp size in a units kind; `found` false without one.
double RampSizeIn(const parm& p, int kind, bool& found);
// P in µs; 0 without a sample period.
double SamplePeriodMicros(const parm& p);
// N; 0 without "Samps/line".
std::int32_t Samples(const parm& p);
// T in s; 0 when P or N is missing.
double RampTime(const parm& p);

// Sets the list's "Scan rate" with clamp, in the units kind, to the value.
void SetScanRate(const parm& p, double value, int kind);

// The ramp size of a force image list (its bound "Ramp size", else its Z scan size); null
// without one.
parm_float* ImageListRampSize(parmlist* list);

// The sensitivity of a signal element in nm/V (its soft sensitivity's parameter, else the soft
// sensitivity itself; through its Connect element when it has none); 0 without one.
double ElementNmPerVolt(DadiIO* io);
// The Z sensitivity Zs in nm/V: the Zsize element's, else the Zscan element's; 0 without.
double ZSensitivity();
// The Zsize element's measured value in V (Zv, magnitude); 0 without the element.
double ZSizeVolts();
// The Zsize element's present physical value in nm (Zr); `found` false without it.
double ZSizeNm(bool& found);

// A real parameter's value in a units kind; false without the parameter, or when a measured value
// cannot be read in those units.
bool TryValue(parm_float* p, int kind, double& out);

// Limits a double for a float store: NaN and infinities become the bound on their side.
float ToFloat(double value, float low, float high);

}  // namespace forceterms
