#include "PC/params/listset.h"
#include "PC/plists/forceimage.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "PC/graphics/raster/signal.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadiparm.h"
#include "PC/params/dynparm.h"
#include "PC/params/forcelist.h"
#include "PC/params/listclasses.h"
#include "PC/params/listkinds.h"
#include "PC/plists/datatypes.h"
#include "PC/plists/force.h"
#include "PC/plists/forcecal.h"
#include "PC/plists/forcedisplay.h"
#include "PC/plists/forcetiming.h"
#include "PC/plists/imagelist.h"
#include "PC/plists/sts.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/heap.h"

using plrows::Knob;
using plrows::Row;
using plrows::Type;

namespace {

constexpr int uNone = 1;
constexpr int uNm = 6;
constexpr int uVolt = 22;
constexpr int uNanoAmp = 14;
constexpr int uNanoAmpPerVolt = 41;
constexpr int uPerVolt = 45;
constexpr int uOne = 46;
constexpr int uNewtonPerMetre = 65;
constexpr std::int32_t kKeyZsweep = 130;
constexpr std::int32_t kTagAfmMode = 0x2061;
constexpr std::int32_t kTagForceScanRate = 0x1000;
constexpr std::int32_t kTagForceSamps = 0x1003;
constexpr std::int32_t kTagForceVolumeOffset = 0x101e;
constexpr std::int32_t kTagForceZDirection = 0x1022;

const char* const kDisplayModes[] = {"Normal", "Force",  "Force K", "Indent",
                                     "Ampl",   "Volume", nullptr};
const char* const kCouplings[] = {"DC", "AC", nullptr};
const char* const kGraphFunctions[] = {"i", "dli/dlv", "dli/dv", "di/dv", "log(i)", nullptr};

constexpr Knob kFactorKnob{.rate = 0.01f, .divider = 20};
constexpr Knob kRangeKnob{.rate = 0.1f, .divider = 20};

Row Real(std::int32_t tag, const char* key, const char* label, int units, double value, double min,
         double max, Knob knob, parm* (*make)(pi_list*), std::int32_t digits = 3) {
    return {tag,   Type::Real, key,     label, units, min,  max,
            value, knob,       nullptr, 80,    "",    make, digits};
}

// A row of another list, under this list's tag (and, where given, its own key and class).
Row From(std::span<const Row> rows, std::int32_t tag, std::int32_t newTag,
         const char* key = nullptr, parm* (*make)(pi_list*) = nullptr) {
    for (const Row& row : rows) {
        if (row.tag != tag) continue;
        Row copy = row;
        copy.tag = newTag;
        if (key != nullptr) copy.key = key;
        if (make != nullptr) copy.make = make;
        return copy;
    }
    sys_abortf("force image list: no row of tag %08X to build from", static_cast<unsigned>(tag));
}

Row ForceRow(std::int32_t tag, std::int32_t newTag) {
    return From(dadi_force_plist::Rows(), tag, newTag);
}

Row ImageRow(std::int32_t tag) { return From(dadi_image_plist::ImageRows(), tag, tag); }

Row OldRow(std::int32_t tag, const char* key = nullptr, parm* (*make)(pi_list*) = nullptr) {
    return From(old_image_plist::OldRows(), tag, tag, key, make);
}

// The display and spectroscopy rows that both kinds end with.
std::vector<Row> DisplayRows() {
    return {
        {0x2031, Type::Choice, "Force display mode", "Display mode", uNone, 0, 0, 0,
         Knob{.divider = 100}, kDisplayModes, 80, "", &plrows::Make<ForceDisplayModeParm>},
        Real(0x2032, "Spring constant", nullptr, uNewtonPerMetre, 0.3, 0, 100000,
             Knob{.rate = 0.01f, .minStep = 0.001f, .divider = 1}, nullptr, 4),
        Real(0x2033, "Separation Scale", "Separation scale", uNm, 0, 0, 1000000,
             Knob{.rate = 0.01f, .divider = 1}, &plrows::Make<SeparationScaleParm>),
        Real(0x2034, "Force offset", nullptr, uNm, 0, -32768, 32767, Knob{.incr = 8, .divider = 1},
             &plrows::Make<ForceOffsetParm>),
        Real(0x1034, "Z magnew force", nullptr, uNone, 1, 0.0009765625, 65535, kFactorKnob,
             &plrows::Make<ZMagnewForceParm>),
    };
}

const std::vector<Row>& DadiRows() {
    static const std::vector<Row> rows = [] {
        std::vector<Row> r = {ForceRow(kTagForceSamps, 0x200e), ImageRow(0x2012), ImageRow(0x2016),
                              ImageRow(0x2017), ForceRow(kTagForceZDirection, 0x2013)};
        for (const Row& row : DisplayRows()) r.push_back(row);
        const Row sts[] = {
            {0x2030, Type::Choice, "Scope coupling", nullptr, uNone, 0, 0, 0, {}, kCouplings},
            {0x202f, Type::Integer, "Smoothing filter", nullptr, uNone, 0, 3, 0, Knob{.incr = 1}},
            {0x202e,
             Type::Choice,
             "Graph function",
             nullptr,
             uNone,
             0,
             0,
             0,
             {},
             kGraphFunctions,
             80,
             "",
             &plrows::Make<GraphFunctionParm>},
            Real(0x102f, "STS I range", "STS range", uNanoAmp, 16384, 10, 65535, kRangeKnob,
                 &plrows::Make<StsIRangeParm>),
            Real(0x1031, "STS DLI/DLV range", "STS range", uOne, 10, 0.1, 10000, kRangeKnob,
                 &plrows::Make<StsDliDlvRangeParm>),
            Real(0x1032, "STS DLI/DV range", "STS range", uPerVolt, 10, 0.01, 10000, kRangeKnob,
                 &plrows::Make<StsDliDvRangeParm>),
            Real(0x1033, "STS DI/DV range", "STS range", uNanoAmpPerVolt, 10, 1, 10000, kRangeKnob,
                 &plrows::Make<StsDiDvRangeParm>),
            Real(0x1030, "STS Log(i) range", "STS range", uNanoAmpPerVolt, 10, 0.01, 10000,
                 kRangeKnob, &plrows::Make<StsLogIRangeParm>),
        };
        r.insert(r.end(), std::begin(sts), std::end(sts));
        return r;
    }();
    return rows;
}

const std::vector<Row>& OldForceRows() {
    static const std::vector<Row> rows = [] {
        std::vector<Row> r = {
            ForceRow(kTagForceSamps, 0x200e),
            Real(data_plist::kTagZMagnify, "Z magnify force", nullptr, uNone, 1, 0.0009765625,
                 65535, kFactorKnob, &plrows::Make<ZMagnifyForceParm>),
            OldRow(0x201c),
            Real(force_image_plist::kTagGraphRange, "Graph range", nullptr, uNone, 0, 0, 65536,
                 Knob{.divider = 20}, &plrows::Make<GraphRangeParm>),
            OldRow(0x201e),
            OldRow(0x201f),
            OldRow(0x2025, nullptr, &plrows::Make<DeflScaleForceParm>),
        };
        for (std::int32_t tag :
             {0x2026, 0x2027, 0x2028, 0x2029, 0x202a, 0x2020, 0x2021, 0x2022, 0x2023})
            r.push_back(OldRow(tag));
        Row size = From(force_cal_plist::RampRows(), force_cal_plist::kTagScanSize, 0x2011);
        r.push_back(size);
        r.push_back(ForceRow(kTagForceVolumeOffset, 0x202c));
        r.push_back(Real(0x202d, "Z display", nullptr, uVolt, 1, -32767, 32767,
                         Knob{.rate = 0.1f, .minStep = 1, .divider = 20},
                         &plrows::Make<ZDisplayMarkParm>));
        r.push_back(ForceRow(kTagForceZDirection, 0x2013));
        r.push_back(
            From(old_image_plist::OldRows(), 0x2025, 0x202b, "Volume scale", &MakeVolumeScale));
        r.push_back(OldRow(data_plist::kTagImageData));
        for (const Row& row : DisplayRows()) r.push_back(row);
        return r;
    }();
    return rows;
}

template <class T>
parmlist* MakeList(heap* h, parmlist* parent) {
    return plrows::NewList<T>(h, parent);
}

parmlist* MakeForceImageList(std::int32_t kind, heap* h, parmlist* parent) {
    if (kind == force_image_plist::kKind) return MakeList<force_image_plist>(h, parent);
    return MakeList<dadi_force_image_plist>(h, parent);
}

void AddDumpLine(std::string& text, parm* p) {
    if (p == nullptr) return;
    char line[kParmTextSize];
    p->DumpLine(line);
    text += '\n';
    text += line;
}

template <class P>
P* InsertOwned(parmlist& list, std::int32_t tag, P* p) {
    try {
        list.pi_insert(tag, p, false);
    } catch (...) {
        delete p;
        throw;
    }
    return p;
}

// The Z offset in data counts, truncated; 0 (logged) without one or when a file's offset has no
// hardware scale to give counts.
std::int32_t OffsetCounts(parm* offset, const char* kindName) {
    double counts = 0;
    if (auto* measured = dynamic_cast<ParmValue*>(offset)) {
        Meas m;
        bool ok = false;
        measured->TryReadScaled(m, ok, 0);
        if (ok) counts = m.Value();
        offset = ok ? offset : nullptr;
    } else if (auto* real = dynamic_cast<parm_float*>(offset)) {
        counts = real->get_value(4);
    } else {
        offset = nullptr;
    }
    if (offset == nullptr || !std::isfinite(counts) || std::fabs(counts) > 2147483647.0) {
        Debug("%s: no Z offset in counts; the curve is shown without one\n", kindName);
        return 0;
    }
    return static_cast<std::int32_t>(counts);
}

// The spring constant is kept in N/m and shown as a plain number.
void ShowSpringConstantPlain(parmlist& list) {
    if (parm* k = list.search(dadi_force_image_plist::kTagSpringConstant, false))
        k->SetUnitsIndex(uNone, 3);
}

}  // namespace

// ---- dadi_force_image_plist ----------------------------------------------------------------

dadi_force_image_plist::dadi_force_image_plist(parmlist* parent) : data_plist(parent, kKind) {
    SetByteFlag(0);
    mainGroup_ = 201;
    interGroup_ = 202;
}

dadi_force_image_plist::~dadi_force_image_plist() = default;

std::span<const Row> dadi_force_image_plist::Rows() { return DadiRows(); }

ListSet* dadi_force_image_plist::Set() const { return dynamic_cast<ListSet*>(Parent()); }

parmlist* dadi_force_image_plist::SetForceList() const {
    ListSet* set = Set();
    return set != nullptr ? set->ListOfCategory(7) : nullptr;
}

parmlist* dadi_force_image_plist::SetDataListAt(int index) const {
    ListSet* set = Set();
    return set != nullptr && index >= 0 && index < set->DataListCount() ? set->DataList(index)
                                                                        : nullptr;
}

std::int32_t dadi_force_image_plist::DynamicTag(const char* tag) {
    if (const std::int32_t own = data_plist::DynamicTag(tag); own != 0) return own;
    if (tag == nullptr) return 0;
    for (int i = 0; i < kForceBoundTagCount; ++i)
        if (std::strcmp(tag, force_bound_tag_names[i]) == 0) return kTagBoundBase + i;
    return 0;
}

void dadi_force_image_plist::InitExtra() { MakeAdapter(Kind() == kKind ? 0 : 2); }

void dadi_force_image_plist::InitParms() {
    data_plist::InitParms();
    plrows::BuildRows(*this, DadiRows());
    ShowSpringConstantPlain(*this);
    // Its Z scales, offsets and ramp entries per channel come back as dynamic parameters.
    SetNextDynamicTag(kFirstDynamicTag + 0x4000);
}

void dadi_force_image_plist::InitBoundParms() {
    InitDadiParms();
    auto* select = dynamic_cast<DadiParmSelect*>(search(kTagImageData, false));
    if (select == nullptr) return;
    pi_insert(kTagFVScale, select, true);
    pi_insert(kTagVolumeOffset, select, true);
    BindChannelScales(*select, kTagFVScale, "FV scale", kTagVolumeOffset, "Volume offset");
}

void dadi_force_image_plist::ShareForceEntry(std::int32_t forceTag, std::int32_t tag, bool alias) {
    parmlist* force = CurrentForceParmList();
    parm* shared = force != nullptr ? force->search(forceTag, false) : nullptr;
    if (shared == nullptr) {
        Debug("%s: the current force list has no entry %08X to share under %08X\n", KindName(),
              static_cast<unsigned>(forceTag), static_cast<unsigned>(tag));
        return;
    }
    if (!alias && FindTag(tag) != nullptr) {
        pi_replace(tag, tag, shared);
        return;
    }
    pi_insert(tag, shared, alias);
}

void dadi_force_image_plist::InitParmsRealtime() {
    InitParms();
    InitBoundParms();
    ShareForceEntry(kTagForceSamps, 0x200e, false);
    ShareForceEntry(kTagZDisplay, 0x202d, false);
    ShareForceEntry(kTagZScanSize, kTagZScanSize, false);
    // The ramp channel answers the ramp tags with the selected channel's entries.
    parmlist* force = CurrentForceParmList();
    parm* channel = force != nullptr ? force->FindTag(kTagRampChannel) : nullptr;
    if (channel == nullptr) {
        Debug("%s: the current force list has no ramp channel; no ramp entries shared\n",
              KindName());
        return;
    }
    for (std::int32_t tag :
         {kTagRampSize, kTagRampOffset, kTagRampBegin, kTagRampEnd, kTagZDisplay})
        pi_insert(tag, channel, true);
}

void dadi_force_image_plist::RekeyZScales() {
    data_plist::RekeyZScales();
    for (int i = 0; i < kForceBoundTagCount; ++i) {
        const char* name = force_bound_tag_names[i];
        const std::size_t n = std::strlen(name);
        for (Iter it(*this); it.Parm() != nullptr; it.Next()) {
            parm* p = it.Parm();
            const char* key = p->StoredTagText();
            if (key == nullptr || std::strncmp(key, name, n) != 0) continue;
            if (it.Tag() == kTagBoundBase + i) continue;
            p->SetTagText(name);
            it.SetTag(kTagBoundBase + i);
        }
    }
}

std::string dadi_force_image_plist::Summary() {
    std::string text = data_plist::Summary();
    parmlist* force = SetForceList();
    if (force != nullptr && force->search(kTagRampChannel, false) != nullptr)
        AddDumpLine(text, force->FindTag(kTagRampChannel));
    AddDumpLine(text, ramp_size());
    AddDumpLine(text, force != nullptr ? force->search(kTagForceScanRate, false) : nullptr);
    AddDumpLine(text, search(kTagZMagnewForce, false));
    return text;
}

parm* dadi_force_image_plist::z_offset() { return data_plist::z_offset(); }

parm* dadi_force_image_plist::z_scan_size() { return search(kTagZScanSize, true); }

parm* dadi_force_image_plist::ramp_size() {
    if (parm* ramp = search(kTagRampSize, false)) return ramp;
    return z_scan_size();
}

parm* dadi_force_image_plist::ramp_offset() { return search(kTagRampOffset, true); }
parm* dadi_force_image_plist::ramp_begin() { return search(kTagRampBegin, false); }
parm* dadi_force_image_plist::ramp_end() { return search(kTagRampEnd, false); }
parm* dadi_force_image_plist::z_display() { return search(kTagZDisplay, true); }
parm* dadi_force_image_plist::z_magnew_force() { return search(kTagZMagnewForce, true); }

parm* dadi_force_image_plist::sts_range(int function) {
    if (function < 0 || function >= static_cast<int>(kStsRangeTags.size())) return nullptr;
    return search(kStsRangeTags[static_cast<std::size_t>(function)], false);
}

std::int32_t dadi_force_image_plist::DataTypeCode() {
    auto* type = dynamic_cast<parm_select*>(search(kTagImageData, false));
    return type != nullptr ? type->get_value() : datatype::kOff;
}

parm* dadi_force_image_plist::CurveScale() {
    parm* scale = CurveScaleOrNull();
    if (scale == nullptr)
        sys_abortf("parmlist::search: Didn't find the curve scale, in %s", KindName());
    return scale;
}

parm* dadi_force_image_plist::CurveScaleOrNull() {
    const std::int32_t code = DataTypeCode();
    auto* function = dynamic_cast<parm_select*>(search(kTagGraphFunction, false));
    const auto rangeOf = [&]() -> parm* {
        const std::int32_t g = function != nullptr ? function->get_value() : -1;
        return sts_range(g);
    };
    ListSet* set = Set();
    if (set != nullptr && set->DynamicChildren() && code != datatype::kCurrent) {
        parm* z = ZScaleOrNull();
        if (z == nullptr || z->IsSet()) return z;
        parm* range = rangeOf();
        auto* zf = dynamic_cast<parm_float*>(z);
        auto* rf = dynamic_cast<parm_float*>(range);
        if (zf != nullptr && rf != nullptr) {
            const int units = rf->UnitsIndex(2);
            const double value = rf->get_value(2);
            if (auto* measured = dynamic_cast<ParmValue*>(zf)) {
                // "log" and plain numbers have no units of a measured value.
                const bool plain = units == 8 || units == 46;
                measured->SetRaw(Meas(value, plain ? "" : UnitsName(units)));
            } else {
                zf->SetValueRaw(static_cast<float>(value));
            }
            zf->SetUnitsIndex(units, 2);
            zf->SetUnitsIndex(units, 3);
        }
        return range;
    }
    return code == datatype::kCurrent ? rangeOf() : ZScaleOrNull();
}

void dadi_force_image_plist::ConvertCurve(std::int16_t* destination, const std::int16_t* source,
                                          std::int32_t n, std::int32_t offset, std::int32_t gain,
                                          std::int16_t lower, std::int16_t upper) {
    if (n <= 0 || destination == nullptr || source == nullptr) return;
    sts::CurveSettings s;
    parmlist* force = SetForceList();
    auto* channel = force != nullptr
                        ? dynamic_cast<parm_select*>(force->search(kTagRampChannel, false))
                        : nullptr;
    s.zSweep = channel != nullptr && channel->get_value() == kKeyZsweep;
    s.dcOffset = OffsetCounts(ZOffsetOrNull(), KindName());
    s.function = dynamic_cast<parm_select*>(search(kTagGraphFunction, true))->get_value();
    s.smoothing = search(kTagSmoothing, true)->AsLong();
    s.acCoupling = dynamic_cast<parm_select*>(search(kTagScopeCoupling, true))->get_value() == 1;
    if (IsAfmModeFlag()) {
        ScaleLineToDisplay(destination, source, n, offset, 0, gain, lower, upper);
        return;
    }
    const auto count = static_cast<std::size_t>(n);
    sts::ConvertSamples(s, {destination, count}, {source, count}, gain, lower, upper);
}

// ---- force_image_plist ---------------------------------------------------------------------

force_image_plist::force_image_plist(parmlist* parent) : dadi_force_image_plist(parent) {
    SetKind(kKind);
    SetByteFlag(0);
}

force_image_plist::~force_image_plist() = default;

std::span<const Row> force_image_plist::OldRows() { return OldForceRows(); }

void force_image_plist::InitExtra() { MakeAdapter(2); }

void force_image_plist::BuildOld(bool live) {
    data_plist::InitParms();
    for (const Row& row : OldForceRows()) {
        switch (row.tag) {
        case 0x200e: {
            const Row samples = live ? ImageRow(0x200e) : row;
            plrows::BuildRows(*this, {&samples, 1});
            continue;
        }
        case 0x2011:
            if (live) continue;
            break;
        case 0x202c:
        case 0x202d:
        case 0x2013:
            if (live) {
                const std::int32_t from = row.tag == 0x202c   ? kTagForceVolumeOffset
                                          : row.tag == 0x202d ? kTagZDisplay
                                                              : kTagForceZDirection;
                ShareForceEntry(from, row.tag, false);
                continue;
            }
            break;
        default: break;
        }
        plrows::BuildRows(*this, {&row, 1});
    }
    ShowSpringConstantPlain(*this);
    // The aux ranges take their units from their input's sensitivity when first shown.
    for (std::int32_t tag = 0x2020; tag <= 0x2023; ++tag) {
        parm* aux = search(tag, true);
        aux->SetUnitsIndex(2, 2);
        aux->SetUnitsIndex(3, 3);
    }
}

void force_image_plist::InitParms() {
    BuildOld(false);
    SetNextDynamicTag(kFirstDynamicTag + 0x4000);
}

void force_image_plist::InitParmsRealtime() { BuildOld(true); }

int force_image_plist::ReadText(const char*& cursor, const char* start, const char* end) {
    const int result = data_plist::ReadText(cursor, start, end);
    if (result != 0) return result;
    auto* range = dynamic_cast<parm_float*>(search(kTagGraphRange, false));
    if (range == nullptr || !range->IsSet()) return 0;
    // An older force file's single Z scale: the range of the signal its AFM mode recorded.
    parmlist* scan = FileScanList();
    auto* mode =
        scan != nullptr ? dynamic_cast<parm_select*>(scan->search(kTagAfmMode, false)) : nullptr;
    auto* type = dynamic_cast<parm_select*>(search(kTagImageData, false));
    if (type != nullptr)
        type->set_value(mode != nullptr && mode->get_value() != 0 ? datatype::kAmplitude
                                                                  : datatype::kDeflection);
    if (auto* z = dynamic_cast<parm_float*>(ZScaleOfType(false)))
        z->set_value(range->get_value(1), 1, 0);
    return 0;
}

std::string force_image_plist::Summary() {
    std::string text = data_plist::Summary();
    for (parm* p : SummaryParms()) AddDumpLine(text, p);
    return text;
}

std::array<parm*, 3> force_image_plist::SummaryParms() {
    parmlist* force = SetForceList();
    return {search(0x2011, false),
            force != nullptr ? force->search(kTagForceScanRate, false) : nullptr,
            search(kTagZMagnify, false)};
}

parm* force_image_plist::ZScaleOfType(bool abort) {
    std::int32_t tag = 0;
    switch (DataTypeCode()) {
    case datatype::kHeight: tag = 0x201f; break;
    case datatype::kDeflection: tag = 0x2025; break;
    case datatype::kAmplitude: tag = 0x2026; break;
    case datatype::kFrequency: tag = 0x2028; break;
    case datatype::kPhase: tag = 0x2027; break;
    default: Debug("old zscale not found\n"); return search(0x201c, abort);
    }
    return search(tag, false);
}

parm* force_image_plist::ZScaleOrNull() { return ZScaleOfType(false); }

parm* force_image_plist::z_scale() {
    parm* p = ZScaleOfType(true);
    if (p == nullptr) sys_abort("data_plist::z_scale(): No zscale pointer!");
    return p;
}

parm* force_image_plist::z_offset() { return search(kTagForceOffset, true); }
parm* force_image_plist::ZOffsetOrNull() { return search(kTagForceOffset, false); }
parm* force_image_plist::z_scan_size() { return search(0x2011, true); }
parm* force_image_plist::z_display() { return search(0x202d, true); }

void InstallForceImageKinds() {
    SetListMaker(dadi_force_image_plist::kKind, &MakeForceImageList);
    SetListMaker(force_image_plist::kKind, &MakeForceImageList);
}
