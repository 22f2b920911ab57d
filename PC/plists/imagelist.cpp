#include "PC/plists/imagelist.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "PC/datafiles/captureset.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/meas.h"
#include "PC/params/systemplist.h"
#include "PC/params/units.h"
#include "PC/plists/datatypes.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/listset.h"
#include "PC/plists/scannerxy.h"
#include "PC/realtime/capturedplane.h"
#include "PC/realtime/datacontext.h"
#include "System/debug.h"
#include "System/fatal.h"

using plrows::Knob;
using plrows::Row;
using plrows::Type;

namespace {

bool Emit(char*& cursor, const char* end, const char* text) {
    const std::size_t n = std::strlen(text);
    if (end - cursor <= static_cast<std::ptrdiff_t>(n)) return false;
    std::memcpy(cursor, text, n + 1);
    cursor += n;
    return true;
}

parm* FindKey(parmlist* list, const char* key) {
    if (list == nullptr) return nullptr;
    for (pi_list::Iter it(*list); it.Parm() != nullptr; it.Next()) {
        const char* t = it.Parm()->Tag();
        if (t != nullptr && strcasecmp(t, key) == 0) return it.Parm();
    }
    return nullptr;
}

// ---- entry classes with behaviour ----

// "Scan size": a size with its own units text, written "%g %g %s"; a bare number is a hardware
// value converted through the file's "X max" and X sensitivity on first use.
class ScanSizeParm : public parm_float {
public:
    explicit ScanSizeParm(pi_list* list) : parm_float(list) { unitsA_ = unitsB_ = 2; }

    bool WriteValue(char*& cursor, const char* end) override {
        const double v = get_value(1);
        char text[160];
        std::snprintf(text, sizeof text, "%g %g %s", v, v, UnitsTextOf(3));
        return Emit(cursor, end, text);
    }

    void ReadValue(const char*& cursor) override {
        float x = 0, y = 0;
        char units[81] = "";
        int used = 0;
        if (std::sscanf(cursor, "%f %f %79s%n", &x, &y, units, &used) == 3 ||
            (used = 0, std::sscanf(cursor, "%f %79s%n", &x, units, &used) == 2)) {
            value_ = x;
            TakeUnits(units);
        } else if (used = 0, std::sscanf(cursor, "%f%n", &x, &used) == 1) {
            value_ = x;
            refresh_ = true;
        }
        cursor += used;
        MarkSet(true);
    }

    float get_value(int u) override {
        if (refresh_) Convert();
        const int held = unitsA_;
        if (u == 6 && held == 5) return value_ * 1000;
        if (u == 5 && held == 6) return value_ / 1000;
        return value_;
    }

    void set_value(float v, int u, int clamp) override {
        if (u == 5 && unitsA_ == 6) v *= 1000;
        if (u == 6 && unitsA_ == 5) v /= 1000;
        parm_float::set_value(v, 1, clamp);
    }

    void UnitsText(char* buffer, int selector) override {
        std::snprintf(buffer, kParmTextSize, "%s", UnitsTextOf(selector));
    }

private:
    const char* UnitsTextOf(int selector) {
        const int index = selector == 2 || selector == 3 ? UnitsIndex(selector) : selector;
        return index == 2 ? own_ : UnitsName(index);
    }

    void TakeUnits(const char* units) {
        std::snprintf(own_, sizeof own_, "%s", units);
        int index = 0;
        for (int i = 5; i < kUnitsNameCount && index == 0; ++i)
            if (std::strcmp(UnitsName(i), units) == 0) index = i;
        if (index == 6 && value_ >= 1000)
            value_ /= 1000, index = 5;
        else if (index == 5 && value_ < 1)
            value_ *= 1000, index = 6;
        unitsA_ = unitsB_ = index != 0 ? index : 2;
    }

    // Counts times the file's X max (V/lsb) give the drive in volts; the microscope list's
    // "X derate" turns it into nm with the X sensitivity and its derating.
    void Convert() {
        refresh_ = false;
        auto* list = dynamic_cast<data_plist*>(OwningList());
        auto* xmax = dynamic_cast<parm_float*>(
            FindKey(list != nullptr ? list->FileControllerList() : nullptr, "X max"));
        auto* derate = dynamic_cast<FastDerateParm*>(
            FindKey(list != nullptr ? list->FileMicroscopeList() : nullptr, "X derate"));
        if (xmax == nullptr || derate == nullptr) {
            Debug(
                "Scan size: the file has no \"X max\" or \"X derate\"; the size %g stays in its "
                "own units\n",
                static_cast<double>(value_));
            return;
        }
        double nm = derate->NmFor(value_ * xmax->get_value(39));
        int index = 6;
        if (nm >= 1000) nm /= 1000, index = 5;
        value_ = static_cast<float>(nm);
        unitsA_ = unitsB_ = index;
    }

    char own_[81] = "Xun";
};

// "Highpass", "Lowpass": 0 shows as "Off"; set only in units 1 and 2.
class FilterParm : public parm_long {
public:
    explicit FilterParm(pi_list* list) : parm_long(list) {}
    std::int32_t get_value(int u) override {
        if (u < 1 || u > 4) UnimplementedUnits(u);
        return parm_long::get_value(1);
    }
    void set_value(std::int32_t v, int u, int clamp) override {
        if (u != 1 && u != 2) UnimplementedUnits(u);
        parm_long::set_value(v, 1, clamp);
    }
    void FormatValue(char* buffer, std::int32_t v) override {
        if (v <= 0)
            std::snprintf(buffer, kParmTextSize, "Off");
        else
            parm_long::FormatValue(buffer, v);
    }
};

bool HsgEnabled() { return Psystem != nullptr && Psystem->hsg()->get_value() == 1; }

// "Offline planefit": "HSG" only with the system's HSG, "Captured" only with a captured plane.
class OfflinePlanefitParm : public parm_select {
public:
    explicit OfflinePlanefitParm(pi_list* list) : parm_select(list) {}
    void set_value(std::int32_t index) override {
        if (index == 4 && !HsgEnabled()) index = 3;
        if (index == 3 && !CapturedPlaneValid()) index = 2;
        parm_select::set_value(index);
    }
    // The knob passes over the items the instrument cannot give; the 16-bit step count's sign
    // bit is the direction.
    void TempStep(std::int32_t steps) override {
        parm_select::TempStep(steps);
        if ((static_cast<std::uint16_t>(steps) & 0x8000) != 0) {
            if (tempIndex_ == 4 && !HsgEnabled()) tempIndex_ = 3;
            if (tempIndex_ == 3 && !CapturedPlaneValid()) tempIndex_ = 2;
        } else {
            if (tempIndex_ == 3 && !CapturedPlaneValid()) tempIndex_ = 4;
            if (tempIndex_ == 4 && !HsgEnabled()) tempIndex_ = 0;
        }
    }
    void ReadValue(const char*& cursor) override {
        if (std::strncmp(cursor, "Disabled", 8) == 0) {
            index_ = 1;
            cursor += std::strlen(cursor);
            MarkSet(true);
            return;
        }
        parm_select::ReadValue(cursor);
    }
};

// Tip-width correction factors: held in nm, shown in µm above 1000 nm.
class TipFactorParm : public parm_float {
public:
    explicit TipFactorParm(pi_list* list) : parm_float(list) {}
    float get_value(int u) override {
        if (u == 1 || u == 6) return value_;
        if (u == 5) return value_ / 1000;
        if (u == 2 || u == 3) {
            const bool micro = value_ > 1000;
            SetUnitsIndex(micro ? 5 : 6, 2);
            SetUnitsIndex(micro ? 5 : 6, 3);
            return micro ? value_ / 1000 : value_;
        }
        UnimplementedUnits(u);
    }
    void set_value(float v, int u, int clamp) override {
        if (u == 2) u = UnitsIndex(2);
        if (u == 5)
            v *= 1000;
        else if (u != 1 && u != 6)
            UnimplementedUnits(u);
        parm_float::set_value(v, 1, clamp);
    }
};

bool InterleaveOff() { return scanparm::DadiModeSelected(softInterleaveOffMode); }

// "Scan line": with interleave off in the signal configuration every image is a main one, so an
// older header's stored "Interleave" is not believed; a header of dynamic lists says what it was.
class ScanLineParm : public parm_select {
public:
    explicit ScanLineParm(pi_list* list) : parm_select(list) {}
    std::int32_t get_value() override {
        auto* list = dynamic_cast<parmlist*>(OwningList());
        auto* file = dynamic_cast<ListSet*>(list != nullptr ? list->Parent() : nullptr);
        if ((file == nullptr || !file->DynamicChildren()) && InterleaveOff()) return 0;
        return parm_select::get_value();
    }
    bool HasValue() const override { return !InterleaveOff(); }
};

class ImageSampsParm : public pixel_count_base {
public:
    explicit ImageSampsParm(pi_list* list) : pixel_count_base(list) {}
};

class ImageAspectParm : public aspect_ratio_base {
public:
    explicit ImageAspectParm(pi_list* list) : aspect_ratio_base(list) {}
};

parm* MakeZScaleHeight(pi_list* l) {
    return new (Near(l)) ZScaleHwParm(l, ZScaleHwParm::Signal::Height);
}
template <ZScaleHwParm::Signal S>
parm* MakeZScaleHw(pi_list* l) {
    return new (Near(l)) ZScaleHwParm(l, S);
}
parm* MakeZScaleOld(pi_list* l) { return new (Near(l)) ZScaleOldParm(l, false); }
parm* MakeZScaleOff(pi_list* l) { return new (Near(l)) ZScaleOldParm(l, true); }
parm* MakeZMagnifyImage(pi_list* l) { return new (Near(l)) ZMagnifyParm(l, false); }
parm* MakeZMagnifyLines(pi_list* l) { return new (Near(l)) ZMagnifyParm(l, true); }

const char* const kMainInterleave[] = {"Main", "Interleave", nullptr};
const char* const kTraceRetrace[] = {"Trace", "Retrace", nullptr};
const char* const kRealtimePlanefit[] = {"None",  "Offset",   "Line", "AC",
                                         "Frame", "Captured", nullptr};
const char* const kOfflinePlanefit[] = {"None", "Offset", "Full", "Captured", "HSG", nullptr};

constexpr Knob kFilterKnob{.incr = 1, .minStep = 1, .divider = 100, .quantum = 1};
constexpr Knob kSizeKnob{.rate = 0.1f, .minStep = 20};

const Row kImageRows[] = {
    {0x200e,
     Type::Integer,
     "Samps/line",
     "Number of samples",
     1,
     128,
     512,
     512,
     {.divider = 50},
     nullptr,
     80,
     "",
     &plrows::Make<ImageSampsParm>},
    {0x200f,
     Type::Integer,
     "Number of lines",
     nullptr,
     1,
     4,
     512,
     512,
     {.divider = 50},
     nullptr,
     80,
     "",
     &plrows::Make<ImageSampsParm>},
    {0x2010,
     Type::Choice,
     "Aspect ratio",
     nullptr,
     1,
     0,
     0,
     0,
     {},
     nullptr,
     80,
     "",
     &plrows::Make<ImageAspectParm>},
    {0x2011, Type::Real, "Scan size", nullptr, 2, 0, 1000000000, 0, kSizeKnob, nullptr, 80, "",
     &plrows::Make<ScanSizeParm>},
    {0x2012,
     Type::Choice,
     "Scan line",
     nullptr,
     1,
     0,
     0,
     0,
     {},
     kMainInterleave,
     80,
     "",
     &plrows::Make<ScanLineParm>},
    {0x2013, Type::Choice, "Line direction", nullptr, 1, 0, 0, 0, {}, kTraceRetrace},
    {0x2014, Type::Integer, "Highpass", "Highpass filter", 1, 0, 9, 0, kFilterKnob, nullptr, 80, "",
     &plrows::Make<FilterParm>},
    {0x2015, Type::Integer, "Lowpass", "Lowpass filter", 1, 0, 9, 0, kFilterKnob, nullptr, 80, "",
     &plrows::Make<FilterParm>},
    {0x2016, Type::Choice, "Realtime planefit", nullptr, 1, 0, 0, 2, {}, kRealtimePlanefit},
    {0x2017,
     Type::Choice,
     "Offline planefit",
     nullptr,
     1,
     0,
     0,
     2,
     {},
     kOfflinePlanefit,
     80,
     "",
     &plrows::Make<OfflinePlanefitParm>},
    {0x2018, Type::Integer, "Valid data start X", nullptr, 1, 0, 65536, 0},
    {0x2019, Type::Integer, "Valid data start Y", nullptr, 1, 0, 65536, 0},
    {0x201a, Type::Integer, "Valid data len X", nullptr, 1, 0, 65536, 0},
    {0x201b, Type::Integer, "Valid data len Y", nullptr, 1, 0, 65536, 0},
    {0x2035,
     Type::Real,
     "Tip x width correction factor",
     nullptr,
     6,
     0,
     1000,
     1,
     {},
     nullptr,
     80,
     "",
     &plrows::Make<TipFactorParm>},
    {0x2036,
     Type::Real,
     "Tip y width correction factor",
     nullptr,
     6,
     0,
     1000,
     1,
     {},
     nullptr,
     80,
     "",
     &plrows::Make<TipFactorParm>},
    {0x2037,
     Type::Real,
     "Tip x width correction factor sigma",
     nullptr,
     6,
     0,
     1000,
     1,
     {},
     nullptr,
     80,
     "",
     &plrows::Make<TipFactorParm>},
    {0x2038,
     Type::Real,
     "Tip y width correction factor sigma",
     nullptr,
     6,
     0,
     1000,
     1,
     {},
     nullptr,
     80,
     "",
     &plrows::Make<TipFactorParm>},
};

constexpr Knob kRangeKnob{.rate = 0.1f, .minStep = 20};
using S = ZScaleHwParm::Signal;

const Row kOldRows[] = {
    {data_plist::kTagImageData,
     Type::Choice,
     "Image data",
     "Data type",
     1,
     0,
     0,
     93,
     {},
     nullptr,
     80,
     "",
     &plrows::Make<DataTypeParm>},
    {data_plist::kTagZMagnify,
     Type::Real,
     "Z magnify image",
     "Data scale",
     1,
     0.0000152587890625,
     65536,
     1,
     {.rate = 0.01f, .divider = 16},
     nullptr,
     80,
     "",
     &MakeZMagnifyImage},
    {0x201c, Type::Real, "Z scale", "Range", 2, 0, 1000000000, 65536, kRangeKnob, nullptr, 80, "",
     &plrows::Make<ZScaleParm>},
    {0x201d, Type::Real, "Z scale old", "Range", 1, 10, 65535, 0, kRangeKnob, nullptr, 80, "",
     &MakeZScaleOld},
    {0x201e, Type::Real, "Z scale off", "Range", 1, 10, 65535, 0, kRangeKnob, nullptr, 80, "",
     &MakeZScaleOff},
    {0x201f, Type::Real, "Z scale height", "Range", 1, 10, 65535, 0, kRangeKnob, nullptr, 80, "",
     &MakeZScaleHeight},
    {0x2020, Type::Real, "Z scale auxa", "Range", 1, 10, 65535, 0, kRangeKnob, nullptr, 80, "",
     &MakeZScaleHw<S::AuxA>},
    {0x2021, Type::Real, "Z scale auxb", "Range", 1, 10, 65535, 0, kRangeKnob, nullptr, 80, "",
     &MakeZScaleHw<S::AuxB>},
    {0x2022, Type::Real, "Z scale auxc", "Range", 1, 10, 65535, 0, kRangeKnob, nullptr, 80, "",
     &MakeZScaleHw<S::AuxC>},
    {0x2023, Type::Real, "Z scale auxd", "Range", 1, 10, 65535, 0, kRangeKnob, nullptr, 80, "",
     &MakeZScaleHw<S::AuxD>},
    {0x2024, Type::Real, "Z scale current", "Range", 1, 10, 65535, 0, kRangeKnob, nullptr, 80, "",
     &MakeZScaleHw<S::Current>},
    {0x2025, Type::Real, "Z scale defl", "Range", 1, 10, 65535, 0, kRangeKnob, nullptr, 80, "",
     &MakeZScaleHw<S::Defl>},
    {0x2026, Type::Real, "Z scale ampl", "Range", 1, 10, 65535, 0, kRangeKnob, nullptr, 80, "",
     &MakeZScaleHw<S::Ampl>},
    {0x2027, Type::Real, "Z scale phase", "Range", 30, 10, 65535, 0, kRangeKnob, nullptr, 80, "",
     &MakeZScaleHw<S::Phase>},
    {0x2028, Type::Real, "Z scale freq", "Range", 42, 10, 65535, 0, kRangeKnob, nullptr, 80, "",
     &MakeZScaleHw<S::Freq>},
    {0x2029, Type::Real, "Z scale pot", "Range", 22, 10, 65535, 0, kRangeKnob, nullptr, 80, "",
     &MakeZScaleHw<S::Pot>},
    {0x202a, Type::Real, "Z scale thermal", "Range", 22, 10, 65535, 0, kRangeKnob, nullptr, 80, "",
     &MakeZScaleHw<S::Thermal>},
};

const Row kLineRows[] = {
    kImageRows[0],
    {data_plist::kTagZMagnify,
     Type::Real,
     "Z magnify lines",
     nullptr,
     1,
     0.0009765625,
     65535,
     1,
     {.rate = 0.01f},
     nullptr,
     80,
     "",
     &MakeZMagnifyLines},
};

// The old image lists' transfer into the capture set's channel.
void TransferHook(parmlist* list, int channel) {
    if (auto* image = dynamic_cast<dadi_image_plist*>(list)) image->TransferOldImagePlist(channel);
}

}  // namespace

// ---- dadi_image_plist ----------------------------------------------------------------------------

dadi_image_plist::dadi_image_plist(parmlist* parent, std::int32_t kind) : data_plist(parent, kind) {
    SetValidData(kind != 56 && kind != 55);
}

dadi_image_plist::~dadi_image_plist() = default;

std::span<const Row> dadi_image_plist::ImageRows() { return kImageRows; }

void dadi_image_plist::InitExtra() { MakeAdapter(Kind() == 35 ? 0 : 1); }

void dadi_image_plist::InitImageParms() { plrows::BuildRows(*this, kImageRows); }

void dadi_image_plist::InitParms() {
    data_plist::InitParms();
    InitImageParms();
    // Its Z scale and Z offset per channel come back as dynamic parameters.
    SetNextDynamicTag(kFirstDynamicTag + 0x4000);
}

void dadi_image_plist::InitParmsRealtime() {
    InitParms();
    InitDadiParms();
    ShareScanEntries();
}

void dadi_image_plist::ShareScanEntries() {
    parmlist* scan = FileScanList();
    if (scan == nullptr)
        sys_abortf("parmlist::search: Didn't find @%08X, in %s", 0x2008u, "File list");
    static const std::int32_t pairs[4][2] = {
        {0x200e, 0x2008}, {0x200f, 0x2009}, {0x2011, 0x2003}, {0x2010, 0x200b}};
    for (const auto& pair : pairs) pi_replace(pair[0], pair[0], scan->search(pair[1], true));
}

int dadi_image_plist::ReadText(const char*& cursor, const char* start, const char* end) {
    const int result = data_plist::ReadText(cursor, start, end);
    if (result != 0 || Kind() == 34 || Kind() == 55) return result;
    if (!HasZScale()) {
        Debug("%s: the section has no \"Z scale\" entry; the file cannot be shown\n", KindName());
        return 1;
    }
    return 0;
}

namespace {

void AddDumpLine(std::string& text, parm* p) {
    if (p == nullptr) return;
    char line[kParmTextSize];
    p->DumpLine(line);
    text += '\n';
    text += line;
}

}  // namespace

std::string dadi_image_plist::ImageSummary() {
    std::string text = data_plist::Summary();
    AddDumpLine(text, search(0x2011, false));
    // A file without its scan list, or a scan list without "Scan rate", has no scan-rate line;
    // the debug log says which was missing.
    constexpr std::int32_t kTagScanRate = 0x200e;
    parmlist* scan = FileScanList();
    parm* rate = scan != nullptr ? scan->search(kTagScanRate, false) : nullptr;
    if (rate != nullptr)
        AddDumpLine(text, rate);
    else if (scan != nullptr)
        Debug("parmlist::search: Didn't find @%08X, in %s\n", static_cast<unsigned>(kTagScanRate),
              scan->KindName());
    else
        Debug("%s: the file has no scan list; the summary has no scan-rate line\n", KindName());
    AddDumpLine(text, search(0x200e, false));
    AddDumpLine(text, search(kTagImageData, false));
    AddDumpLine(text, search(kTagZMagnify, false));
    return text;
}

std::string dadi_image_plist::Summary() {
    std::string text = ImageSummary();
    // Instruments with a motorised stage say where the image was engaged.
    if (Pequip != nullptr && Pequip->MicroscopeAtLeast5()) {
        parmlist* file = Parent();
        for (std::int32_t tag : {kTagFileEngageX, kTagFileEngageY})
            AddDumpLine(text, file != nullptr ? file->search(tag, false) : nullptr);
    }
    return text;
}

void dadi_image_plist::TransferOldImagePlist(int) {}

// ---- old_image_plist -----------------------------------------------------------------------------

old_image_plist::old_image_plist(parmlist* parent, std::int32_t kind)
    : dadi_image_plist(parent, 35) {
    SetKind(kind);
    SetValidData(kind != 55);
}

old_image_plist::~old_image_plist() = default;

std::span<const Row> old_image_plist::OldRows() { return kOldRows; }

void old_image_plist::InitExtra() { MakeAdapter(Kind() == 34 ? 2 : 3); }

std::string old_image_plist::Summary() { return ImageSummary(); }

void old_image_plist::InitParms() {
    data_plist::InitParms();
    InitImageParms();
    plrows::BuildRows(*this, kOldRows);
    // The aux ranges take their units from their input's sensitivity when first shown; until
    // then each kind's index is the kind itself.
    for (std::int32_t tag = 0x2020; tag <= 0x2023; ++tag) {
        parm* aux = search(tag, true);
        aux->SetUnitsIndex(2, 2);
        aux->SetUnitsIndex(3, 3);
    }
}

parm* old_image_plist::ZScaleOrNull() {
    if (Kind() == 35) return search(kTagZScale, false);
    ListSet* file = dynamic_cast<ListSet*>(Parent());
    if (file != nullptr && file->DynamicChildren()) return search(0x201c, false);
    auto* type = dynamic_cast<DataTypeParm*>(search(kTagImageData, false));
    return type != nullptr ? z_scale_for_type(type->get_value()) : nullptr;
}

parm* old_image_plist::z_scale() {
    parm* p = ZScaleOrNull();
    if (p == nullptr) sys_abort("data_plist::z_scale(): No zscale pointer!");
    return p;
}

parm* old_image_plist::stored_z_scale() { return search(0x201c, true); }

parm* old_image_plist::type_z_scale() {
    auto* type = dynamic_cast<DataTypeParm*>(search(kTagImageData, false));
    return z_scale_for_type(type != nullptr ? type->get_value() : datatype::kOff);
}

parm* old_image_plist::z_scale_for_type(std::int32_t code) {
    using namespace datatype;
    std::int32_t tag = 0;
    switch (code) {
    case kHeight: tag = 0x201f; break;
    case kDeflection: tag = 0x2025; break;
    case kAmplitude: tag = 0x2026; break;
    case kFrequency: tag = 0x2028; break;
    case kPhase: tag = 0x2027; break;
    case kCurrent: tag = 0x2024; break;
    case kLateral:
    case kAuxA: tag = 0x2020; break;
    case kPotential: tag = 0x2029; break;
    case kThermal: tag = 0x202a; break;
    case kAuxA + 1: tag = 0x2021; break;
    case kAuxA + 2: tag = 0x2022; break;
    case kAuxD: tag = 0x2023; break;
    default:
        Debug("old zscale not found\n");
        tag = 0x201e;
        break;
    }
    return search(tag, false);
}

int old_image_plist::ReadText(const char*& cursor, const char* start, const char* end) {
    const int result = data_plist::ReadText(cursor, start, end);
    if (result != 0) return result;
    return Complete() ? 0 : 1;
}

bool old_image_plist::Complete() {
    parmlist* scan = FileScanList();
    auto needed = [&](std::int32_t tag, const char* name) -> parm* {
        parm* p = scan != nullptr ? scan->search(tag, false) : nullptr;
        if (p == nullptr)
            Debug("%s: the file has no scan list entry \"%s\" to complete the section with\n",
                  KindName(), name);
        return p;
    };
    auto* type = dynamic_cast<DataTypeParm*>(search(kTagImageData, false));
    if (type == nullptr) return false;
    if (!type->IsSet()) {
        parm* scanType = needed(0x205b, "Image data");
        if (scanType == nullptr) return false;
        type->set_value(scanType->AsLong());
    }
    if (type->get_value() == datatype::kOff) return true;

    parm* z = ZScaleOrNull();
    auto* zf = dynamic_cast<parm_float*>(z);
    if (zf != nullptr && !zf->IsSet()) {
        auto* t = dynamic_cast<parm_float*>(type_z_scale());
        if (t != nullptr && !t->IsSet()) {
            auto* source = dynamic_cast<ZScaleOldParm*>(search(0x201d, false));
            const bool own = source != nullptr && source->IsSet();
            parm* scanOld = own ? nullptr : needed(0x205c, "Z scale old");
            if (!own && scanOld == nullptr) return false;
            parm* mode = needed(0x2061, "AFM mode");
            if (mode == nullptr) return false;
            if (mode->AsLong() == 1) {
                if (type->get_value() == datatype::kDeflection)
                    type->set_value(datatype::kAmplitude);
                else if (type->get_value() == datatype::kAuxA)
                    type->set_value(datatype::kDeflection);
            }
            auto* s = dynamic_cast<parm_float*>(own ? source : scanOld);
            if (s != nullptr) t->set_value(s->get_value(4), 4, 1);
        }
        // In a section of an older file Z and T are the same entry.
        if (t != nullptr && zf != t) {
            (void)t->get_value(3);
            zf->SetUnitsIndex(t->UnitsIndex(3), 2);
            zf->set_value(t->get_value(zf->UnitsIndex(2)), zf->UnitsIndex(2), 1);
            zf->set_value(t->get_value(4), 4, 1);
        }
    }
    if (parm* dir = search(0x2013, false); dir != nullptr && !dir->IsSet()) {
        parm* scanDir = needed(0x205d, "Line direction");
        if (scanDir == nullptr) return false;
        static_cast<parm_select*>(dir)->set_value(scanDir->AsLong());
    }
    for (const auto& pair : {std::pair{0x2014, 0x2071}, std::pair{0x2015, 0x2072}}) {
        auto* own = dynamic_cast<parm_long*>(search(pair.first, false));
        parm* from = scan != nullptr ? scan->search(pair.second, false) : nullptr;
        if (own != nullptr && !own->IsSet() && from != nullptr)
            own->set_value(from->AsLong(), 1, 1);
    }
    auto* lines = dynamic_cast<parm_long*>(search(0x200f, false));
    auto* samps = dynamic_cast<parm_long*>(search(0x200e, false));
    if (lines != nullptr && samps != nullptr && !lines->IsSet())
        lines->set_value(samps->get_value(1), 1, 1);
    return true;
}

void old_image_plist::TransferOldImagePlist(int channel) {
    if (DataContext::IsOffline())
        sys_abort("old_image_plist::TransferOldImagePlist(): can't convert lists in offline");
    auto* live =
        channel >= 0 && channel < 3 ? dynamic_cast<data_plist*>(CaptureDataList(channel)) : nullptr;
    if (live == nullptr) {
        Debug(
            "old_image_plist::TransferOldImagePlist(): no live image list %d; nothing "
            "converted\n",
            channel);
        return;
    }
    auto* type = dynamic_cast<DataTypeParm*>(search(kTagImageData, false));
    const std::int32_t code = type != nullptr ? type->get_value() : datatype::kOff;
    if (auto* select = dynamic_cast<parm_select*>(live->search(kTagImageData, false)))
        select->set_value(code);
    DadiUpdateModes();
    if (code == datatype::kOff) return;
    parm* from = ZScaleOrNull();
    parm* to = live->ZScaleOrNull();
    if (from == nullptr || to == nullptr) return;
    to->Set(from->Get(Units(code == datatype::kCurrent ? "nA" : "V")));
}

// ---- line_plist ----------------------------------------------------------------------------------

line_plist::line_plist(parmlist* parent, std::int32_t kind) : data_plist(parent, kind) {}
line_plist::~line_plist() = default;

void line_plist::InitParms() {
    data_plist::InitParms();
    plrows::BuildRows(*this, kLineRows);
}

// ---- SampsLineTwoParm ----------------------------------------------------------------------------

bool SampsLineTwoParm::WriteValue(char*& cursor, const char* end) {
    char text[64];
    std::snprintf(text, sizeof text, "%ld %ld", static_cast<long>(value_),
                  static_cast<long>(second_));
    return Emit(cursor, end, text);
}

void SampsLineTwoParm::ReadValue(const char*& cursor) {
    long a = 0, b = 0;
    int used = 0;
    if (std::sscanf(cursor, "%ld%ld%n", &a, &b, &used) == 2) {
        value_ = static_cast<std::int32_t>(a);
        second_ = static_cast<std::int32_t>(b);
        cursor += used;
    }
    MarkSet(true);
}

void InstallOldImageTransfer() { SetOldImageTransfer(&TransferHook); }
