#include "PC/datafiles/legacyheader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PC/datafiles/datahooks.h"
#include "PC/datafiles/headerlists.h"
#include "PC/offline/squareimage.h"
#include "PC/params/listkinds.h"
#include "PC/params/listset.h"
#include "PC/params/meas.h"
#include "PC/plists/ibmlists.h"
#include "PC/plists/imagelist.h"
#include "PC/plists/rows.h"
#include "System/debug.h"
#include "System/heap.h"

namespace {

using plrows::Row;
using plrows::Type;

// ---- reading the header text ----

enum class Conv { Short, Long, Float, Text };
enum class Field {
    Discard,
    Type,
    Microscope,  // versions 1 and 2: non-zero means not convertible
    Flags,       // versions 3 and 4
    Samples,
    SignalFlag,
    HeightFlag,
    ScanSize,
    ZScale,
    ZSensitivity,
    XSensitivity,
    XyRatio,
    Date,
    Note,
    Current,
    Bias,
    ScanRate,
    IntegralGain,
    ProportionalGain,
};

struct Slot {
    int position;
    Conv conv;
    Field field;
};

// Only the positions that carry a field; the others are passed over by the count of "=".
const Slot kV0[] = {{5, Conv::Short, Field::Samples},       {6, Conv::Float, Field::ScanSize},
                    {7, Conv::Float, Field::ZScale},        {9, Conv::Float, Field::ZSensitivity},
                    {10, Conv::Float, Field::XSensitivity}, {11, Conv::Float, Field::Current},
                    {12, Conv::Float, Field::Bias},         {13, Conv::Text, Field::Date},
                    {14, Conv::Text, Field::Note}};
const Slot kV1[] = {{1, Conv::Short, Field::Microscope},    {2, Conv::Short, Field::Samples},
                    {3, Conv::Short, Field::SignalFlag},    {4, Conv::Short, Field::HeightFlag},
                    {5, Conv::Float, Field::ScanSize},      {6, Conv::Float, Field::ZScale},
                    {11, Conv::Float, Field::ZSensitivity}, {13, Conv::Float, Field::XSensitivity},
                    {14, Conv::Text, Field::Date},          {15, Conv::Text, Field::Note},
                    {16, Conv::Float, Field::Current},      {17, Conv::Float, Field::Bias},
                    {20, Conv::Float, Field::ScanRate}};
const Slot kV2[] = {{2, Conv::Short, Field::Microscope},
                    {3, Conv::Short, Field::Samples},
                    {4, Conv::Short, Field::SignalFlag},
                    {5, Conv::Short, Field::HeightFlag},
                    {6, Conv::Float, Field::ScanSize},
                    {7, Conv::Float, Field::ZScale},
                    {9, Conv::Float, Field::ZSensitivity},
                    {11, Conv::Float, Field::XSensitivity},
                    {12, Conv::Text, Field::Date},
                    {13, Conv::Text, Field::Note},
                    {14, Conv::Float, Field::Current},
                    {15, Conv::Float, Field::Bias},
                    {18, Conv::Float, Field::ScanRate},
                    {21, Conv::Float, Field::IntegralGain},
                    {22, Conv::Float, Field::ProportionalGain}};
const Slot kV3[] = {
    {2, Conv::Short, Field::Flags},         {3, Conv::Short, Field::Samples},
    {4, Conv::Short, Field::SignalFlag},    {5, Conv::Short, Field::HeightFlag},
    {6, Conv::Float, Field::ScanSize},      {7, Conv::Float, Field::ZScale},
    {9, Conv::Float, Field::ZSensitivity},  {12, Conv::Text, Field::Date},
    {13, Conv::Text, Field::Note},          {14, Conv::Float, Field::Current},
    {15, Conv::Float, Field::Bias},         {18, Conv::Float, Field::ScanRate},
    {21, Conv::Float, Field::IntegralGain}, {22, Conv::Float, Field::ProportionalGain},
    {30, Conv::Float, Field::XSensitivity}, {31, Conv::Float, Field::XyRatio}};
const Slot kV4[] = {
    {2, Conv::Long, Field::Flags},          {3, Conv::Long, Field::Samples},
    {4, Conv::Long, Field::SignalFlag},     {5, Conv::Long, Field::HeightFlag},
    {6, Conv::Float, Field::ScanSize},      {7, Conv::Float, Field::ZScale},
    {9, Conv::Float, Field::ZSensitivity},  {12, Conv::Text, Field::Date},
    {13, Conv::Text, Field::Note},          {19, Conv::Float, Field::Current},
    {20, Conv::Float, Field::Bias},         {23, Conv::Float, Field::ScanRate},
    {26, Conv::Float, Field::IntegralGain}, {27, Conv::Float, Field::ProportionalGain},
    {35, Conv::Float, Field::XSensitivity}, {36, Conv::Float, Field::XyRatio}};
// Versions 5 and 7 share the positions of their fields.
const Slot kV5[] = {
    {2, Conv::Short, Field::Type},          {5, Conv::Short, Field::Samples},
    {6, Conv::Short, Field::SignalFlag},    {7, Conv::Short, Field::HeightFlag},
    {8, Conv::Float, Field::ScanSize},      {9, Conv::Float, Field::ZScale},
    {11, Conv::Float, Field::ZSensitivity}, {14, Conv::Text, Field::Date},
    {15, Conv::Text, Field::Note},          {16, Conv::Float, Field::Current},
    {17, Conv::Float, Field::Bias},         {20, Conv::Float, Field::ScanRate},
    {23, Conv::Float, Field::IntegralGain}, {24, Conv::Float, Field::ProportionalGain},
    {31, Conv::Float, Field::XSensitivity}, {32, Conv::Float, Field::XyRatio}};
const Slot kV6[] = {
    {2, Conv::Long, Field::Type},           {5, Conv::Long, Field::Samples},
    {6, Conv::Long, Field::SignalFlag},     {7, Conv::Long, Field::HeightFlag},
    {8, Conv::Float, Field::ScanSize},      {9, Conv::Float, Field::ZScale},
    {11, Conv::Float, Field::ZSensitivity}, {14, Conv::Text, Field::Date},
    {15, Conv::Text, Field::Note},          {24, Conv::Float, Field::Current},
    {25, Conv::Float, Field::Bias},         {28, Conv::Float, Field::ScanRate},
    {31, Conv::Float, Field::IntegralGain}, {32, Conv::Float, Field::ProportionalGain},
    {39, Conv::Float, Field::XSensitivity}, {40, Conv::Float, Field::XyRatio}};
const Slot kV8[] = {
    {2, Conv::Long, Field::Type},           {5, Conv::Long, Field::Samples},
    {6, Conv::Long, Field::SignalFlag},     {7, Conv::Long, Field::HeightFlag},
    {8, Conv::Float, Field::ScanSize},      {9, Conv::Float, Field::ZScale},
    {11, Conv::Float, Field::ZSensitivity}, {14, Conv::Text, Field::Date},
    {15, Conv::Text, Field::Note},          {33, Conv::Float, Field::Current},
    {34, Conv::Float, Field::Bias},         {37, Conv::Float, Field::ScanRate},
    {40, Conv::Float, Field::IntegralGain}, {41, Conv::Float, Field::ProportionalGain},
    {48, Conv::Float, Field::XSensitivity}, {49, Conv::Float, Field::XyRatio}};

std::span<const Slot> LayoutOf(int version) {
    switch (version) {
    case 0: return kV0;
    case 1: return kV1;
    case 2: return kV2;
    case 3: return kV3;
    case 4: return kV4;
    case 5:
    case 7: return kV5;
    case 6: return kV6;
    case 8: return kV8;
    default: return {};
    }
}

// The text after the k-th "=" (k from 1), or null when the header has fewer.
const char* Position(const char* text, int k) {
    const char* p = text;
    for (int i = 0; i < k; ++i) {
        p = std::strchr(p, '=');
        if (p == nullptr) return nullptr;
        ++p;
    }
    return p;
}

const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') ++p;
    return p;
}

// A 32-bit integer as a scanf "%d" gives it; false when no digits follow.
bool ReadInteger(const char* p, std::int32_t& out) {
    p = SkipBlanks(p);
    char* end = nullptr;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p) return false;
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
    return true;
}

bool ReadFloat(const char* p, float& out) {
    p = SkipBlanks(p);
    char* end = nullptr;
    const float v = std::strtof(p, &end);
    if (end == p) return false;
    out = v;
    return true;
}

// From the first non-blank character to the end of the line, cut to the field.
void ReadText(const char* p, char* field, std::size_t size) {
    while (*p == ' ' || *p == '\t') ++p;
    std::size_t n = 0;
    while (p[n] != '\0' && p[n] != '\r' && p[n] != '\n' && n + 1 < size) ++n;
    std::memcpy(field, p, n);
    field[n] = '\0';
}

struct Raw {
    std::int32_t microscope = 0;
    std::int32_t flags = 0;
};

void Store(LegacyHeader& h, Raw& raw, const Slot& slot, const char* p) {
    if (slot.conv == Conv::Text) {
        if (slot.field == Field::Date) ReadText(p, h.date, sizeof h.date);
        if (slot.field == Field::Note) ReadText(p, h.note, sizeof h.note);
        return;
    }
    if (slot.conv == Conv::Float) {
        float v = 0;
        if (!ReadFloat(p, v)) return;
        switch (slot.field) {
        case Field::ScanSize: h.scanSize = v; break;
        case Field::ZScale: h.zScale = v; break;
        case Field::ZSensitivity: h.zSensitivity = v; break;
        case Field::XSensitivity: h.xSensitivity = v; break;
        case Field::XyRatio: h.xyRatio = v; break;
        case Field::Current: h.current = v; break;
        case Field::Bias: h.bias = v; break;
        case Field::ScanRate: h.scanRate = v; break;
        case Field::IntegralGain: h.integralGain = v; break;
        case Field::ProportionalGain: h.proportionalGain = v; break;
        default: break;
        }
        return;
    }
    std::int32_t v = 0;
    if (!ReadInteger(p, v)) return;
    // A 16-bit conversion keeps the low half; the 8-bit flags keep their low byte.
    if (slot.conv == Conv::Short) v = static_cast<std::int16_t>(v);
    switch (slot.field) {
    case Field::Type: h.type = static_cast<std::int16_t>(v); break;
    case Field::Microscope: raw.microscope = v; break;
    case Field::Flags: raw.flags = v; break;
    case Field::Samples: h.samples = static_cast<std::int16_t>(v); break;
    case Field::SignalFlag: h.signalFlag = static_cast<std::int8_t>(v); break;
    case Field::HeightFlag: h.heightFlag = static_cast<std::int8_t>(v); break;
    default: break;
    }
}

// Version 0 ends with a line of four entries whose last two are the flags; a missing or short
// line means height data.
void ReadVersion0Flags(const char* text, LegacyHeader& h) {
    h.signalFlag = 0;
    h.heightFlag = 1;
    float a = 0, b = 0;
    std::int32_t s = 0, t = 0;
    const char* p15 = Position(text, 15);
    const char* p16 = Position(text, 16);
    const char* p17 = Position(text, 17);
    const char* p18 = Position(text, 18);
    if (p15 == nullptr || p16 == nullptr || p17 == nullptr || p18 == nullptr) return;
    if (!ReadFloat(p15, a) || !ReadFloat(p16, b) || !ReadInteger(p17, s) || !ReadInteger(p18, t))
        return;
    h.signalFlag = static_cast<std::int8_t>(s);
    h.heightFlag = static_cast<std::int8_t>(t);
}

void ScaleAngstrom(LegacyHeader& h) {
    h.scanSize *= 0.1f;
    if (h.signalFlag == 0 || h.heightFlag != 0) h.zScale *= 0.1f;
}

std::int16_t TypeOfFlags(std::int32_t f, bool ecAfm) {
    if ((f & 7) != 0) return 1;
    if ((f & 0x10) != 0) return 2;
    if (ecAfm && (f & 0x20) != 0) return 3;
    return 0;
}

// ---- the lists ----

constexpr std::int32_t kScanListKind = 5;
constexpr std::int32_t kMicroscopeKind = 3;
constexpr std::int32_t kControllerKind = 2;
constexpr std::int32_t kEquipmentKind = 72;
constexpr std::int32_t kLegacyFileKind = 23;
constexpr std::int32_t kContextOffline = 4;
constexpr std::int32_t kHeaderBytes = 2048;
constexpr int kUnitsMicrons = 5;
constexpr int kUnitsNm = 6;
constexpr int kUnitsNn = 9;
constexpr int kUnitsNa = 14;

parmlist* NewList(std::int32_t kind, heap* h, parmlist* parent) {
    parmlist* list = MakeListOfKind(kind, h, parent);
    if (list == nullptr) return nullptr;
    list->InitExtra();
    list->InitParms();
    return list;
}

parm* Find(parmlist* list, const char* name) {
    return list != nullptr ? list->find(name, 0) : nullptr;
}

// Writes a value, in the given units or the parameter's own, clamped when asked.
void Put(parmlist* list, const char* name, double value, const char* units, bool clamp) {
    parm* p = Find(list, name);
    if (p == nullptr) {
        Debug("legacy header: %s has no \"%s\"\n", list != nullptr ? list->KindName() : "-", name);
        return;
    }
    if (units != nullptr)
        p->Set(Meas(value, units));
    else if (p->Type() == 2)
        p->SetFloat(static_cast<float>(value));
    else
        p->SetLong(static_cast<std::int32_t>(value));
    if (clamp) p->CheckLimits();
}

void PutUnits(parm* p, int units) {
    if (p == nullptr) return;
    p->SetUnitsIndex(units, 2);
    p->SetUnitsIndex(units, 3);
}

void ClearPlane(parm* p, std::int32_t state) {
    if (auto* plane = dynamic_cast<PlaneFitParm*>(p)) {
        PlaneFitParm::Plane fit;
        fit.order = state;
        plane->SetRaw(fit);
    }
}

// The entries of the legacy image list that the image list's family does not build already.
const Row kLegacyRows[] = {
    {0x202c, Type::Integer, "X start offset image", nullptr, 1, 0, 65536, 0},
    {0x202d, Type::Integer, "X end offset image", nullptr, 1, 0, 65536, 0},
    {0x202e, Type::Integer, "Graph function", nullptr, 1, 0, 65536, 0},
    {0x202f, Type::Integer, "Smoothing filter", nullptr, 1, 0, 65536, 0},
    {0x2030, Type::Integer, "Scope coupling", nullptr, 1, 0, 65536, 0},
};

// The insertion order of the list's entries, by tag.
constexpr std::int32_t kOrder[] = {0x2000,
                                   0x2001,
                                   0x2003,
                                   0x2004,
                                   0x2002,
                                   0x200e,
                                   0x200f,
                                   0x2010,
                                   data_plist::kTagZScale,
                                   data_plist::kTagImageData,
                                   data_plist::kTagZMagnify,
                                   0x2011,
                                   0x202c,
                                   0x202d,
                                   0x2006,
                                   0x202e,
                                   0x202f,
                                   0x2030,
                                   0x2007,
                                   0x2008,
                                   0x2018,
                                   0x2019,
                                   0x201a,
                                   0x201b,
                                   0x2012,
                                   0x2013};

const Row* RowOfTag(std::int32_t tag) {
    // Sizes, "Z scale" and "Z magnify" as the profile image list has them: any square size, one
    // Z scale.
    for (const Row& r : ibm_image_plist::ProfileRows())
        if (r.tag == tag) return &r;
    for (const Row& r : data_plist::BaseRows())
        if (r.tag == tag) return &r;
    for (const Row& r : dadi_image_plist::ImageRows())
        if (r.tag == tag) return &r;
    for (const Row& r : kLegacyRows)
        if (r.tag == tag) return &r;
    return nullptr;
}

const std::vector<Row>& LegacyImageRows() {
    static const std::vector<Row> rows = [] {
        std::vector<Row> out;
        for (std::int32_t tag : kOrder) {
            const Row* r = RowOfTag(tag);
            if (r == nullptr) continue;
            Row row = *r;
            if (tag == data_plist::kTagZMagnify) row.key = "Z magnify image";
            if (tag == 0x200e) row.make = &plrows::Make<SampsLineTwoParm>;
            out.push_back(row);
        }
        return out;
    }();
    return rows;
}

parmlist* MakeLegacyImage(std::int32_t, heap* h, parmlist* parent) {
    return plrows::NewList<legacy_image_plist>(h, parent);
}

std::int64_t Number(parmlist* list, std::int32_t tag) {
    parm* p = list->search(tag, false);
    return p != nullptr ? p->AsLong() : 0;
}

void SetNumber(parmlist* list, std::int32_t tag, std::int64_t value) {
    if (parm* p = list->search(tag, false)) {
        p->SetLong(static_cast<std::int32_t>(value));
        p->CheckLimits();
    }
}

// "Samps/line" with its second count, and "Number of lines": the side of the square.
void SetSide(parmlist* image, std::int64_t side) {
    if (auto* two = dynamic_cast<SampsLineTwoParm*>(image->search(0x200e, false))) {
        char text[48];
        std::snprintf(text, sizeof text, "%lld %lld", static_cast<long long>(side),
                      static_cast<long long>(side));
        const char* c = text;
        two->ReadValue(c);
    }
    SetNumber(image, 0x200e, side);
    SetNumber(image, 0x200f, side);
}

}  // namespace

// ---- header ----

std::int16_t LegacyHeaderVersion(const char* text) {
    const char* p = SkipBlanks(text);
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)) == 0) ++p;
    std::int32_t v = 0;
    if (!ReadInteger(p, v)) return 0;
    return static_cast<std::int16_t>(v);
}

bool ParseLegacyHeader(const char* text, int version, LegacyHeader& h) {
    const std::span<const Slot> layout = LayoutOf(version);
    if (layout.empty()) return false;
    h = LegacyHeader{};
    Raw raw;
    for (const Slot& slot : layout)
        if (const char* p = Position(text, slot.position)) Store(h, raw, slot, p);
    switch (version) {
    case 0:
        ReadVersion0Flags(text, h);
        h.type = 0;
        h.scanRate = 0;
        h.integralGain = h.proportionalGain = 0;
        h.xyRatio = 1;
        ScaleAngstrom(h);
        break;
    case 1:
        h.type = raw.microscope != 0 ? 1 : 0;
        h.integralGain = h.proportionalGain = 0;
        h.xyRatio = 1;
        ScaleAngstrom(h);
        break;
    case 2:
        h.type = raw.microscope != 0 ? 1 : 0;
        h.xyRatio = 1;
        break;
    case 3: h.type = TypeOfFlags(raw.flags, false); break;
    case 4: h.type = TypeOfFlags(raw.flags, true); break;
    default: break;
    }
    return true;
}

ListSet* BuildLegacyLists(heap* h, const LegacyHeader& rec) {
    if (rec.type != 0 && rec.type != 2 && rec.type != 3 && rec.type != 4) return nullptr;
    if (h != nullptr) h->Reset();
    auto* set = dynamic_cast<ListSet*>(NewList(kLegacyFileKind, h, nullptr));
    if (set == nullptr) return nullptr;
    parmlist* scan = NewList(kScanListKind, h, set);
    parmlist* micro = NewList(kMicroscopeKind, h, set);
    parmlist* ctrl = NewList(kControllerKind, h, set);
    parmlist* image = plrows::NewList<legacy_image_plist>(h, set);
    image->InitExtra();
    image->InitParms();
    parmlist* equip = NewList(kEquipmentKind, h, set);
    for (parmlist* list : {scan, micro, ctrl, image, equip})
        if (list != nullptr) set->Place(list);

    for (const char* name : {"X max", "Y max", "Z max"}) Put(ctrl, name, 220, "V", true);
    Put(ctrl, "Bias max", 10, "V", true);
    Put(ctrl, "In1 max", 5, "V", true);

    if (rec.type == 0 || rec.type == 3) Put(micro, "In sensitivity", 10, nullptr, false);
    if (rec.type == 2) Put(micro, "In sensitivity", 1, nullptr, false);
    Put(micro, "Z sensitivity", rec.zSensitivity / 10.0, "nm/V", true);
    Put(micro, "Piezo cal", 220, "V", true);
    Put(micro, "X sensitivity", rec.xSensitivity / 10.0, "nm/V", true);
    Put(micro, "Y sensitivity", rec.xSensitivity / rec.xyRatio / 10.0, "nm/V", true);
    Put(micro, "In polarity", 0, nullptr, false);

    set->data_length()->SetLong(kHeaderBytes);
    set->data_length()->CheckLimits();
    set->date()->SetString(rec.date);
    set->start_context()->SetLong(kContextOffline);

    const std::int32_t dataType = rec.type == 0 ? 0 : rec.type == 2 ? 1 : rec.type == 3 ? 2 : 3;
    const auto samples = static_cast<std::int64_t>(rec.samples);
    Put(image, "Data offset", kHeaderBytes, nullptr, true);
    Put(image, "Data length", static_cast<double>(samples * samples * 2), nullptr, true);
    Put(image, "Start context", kContextOffline, nullptr, false);
    Put(image, "Data type", dataType, nullptr, false);
    Put(image, "Bytes/pixel", 2, nullptr, true);
    SetSide(image, samples);
    if (parm* z = image->search(data_plist::kTagZScale, false)) {
        z->SetFloat(rec.zScale * 4);
        const bool height = rec.signalFlag == 0 || rec.heightFlag != 0;
        const bool current = rec.type == 0 || rec.type == 3;
        PutUnits(z, height ? kUnitsNm : current ? kUnitsNa : kUnitsNn);
    }
    Put(image, "Z magnify image", 0.25, nullptr, true);
    if (parm* size = image->search(0x2011, false)) {
        const bool microns = rec.scanSize >= 1000;
        PutUnits(size, microns ? kUnitsMicrons : kUnitsNm);
        size->SetFloat(microns ? rec.scanSize * 0.001f : rec.scanSize);
    }
    if (parm* note = image->search(0x2006, false)) note->SetString(rec.note);
    ClearPlane(image->search(0x2007, false), 0);

    Put(scan, "Bias", rec.bias, "mV", true);
    const bool afm = dataType == 1 || dataType == 3;
    if (afm)
        Put(scan, "Offset", 0, nullptr, true);
    else
        Put(scan, "Offset", rec.current, "nA", true);
    Put(scan, "Scan rate", rec.scanRate, "Hz", true);
    Put(scan, "Int. gain", rec.integralGain, nullptr, true);
    Put(scan, "Prop. gain", rec.proportionalGain, nullptr, true);
    return set;
}

ListSet* ReadLegacyHeader(heap* h, char* buffer) {
    if (!IsLegacyHeader(buffer, buffer != nullptr ? std::strlen(buffer) : 0)) return nullptr;
    const int version = LegacyHeaderVersion(buffer);
    LegacyHeader rec;
    if (!ParseLegacyHeader(buffer, version, rec)) return nullptr;
    return BuildLegacyLists(h, rec);
}

// ---- the image list ----

legacy_image_plist::legacy_image_plist(parmlist* parent) : data_plist(parent, kKind) {}
legacy_image_plist::~legacy_image_plist() = default;

void legacy_image_plist::InitParms() {
    parmlist::InitParms();
    plrows::BuildRows(*this, LegacyImageRows());
}

void InstallLegacyImageKind() { SetListMaker(legacy_image_plist::kKind, &MakeLegacyImage); }

void InstallLegacyHeaders() {
    InstallLegacyImageKind();
    SetLegacyConverters(&ReadLegacyHeader, &FixLegacyImage);
}

// ---- repairs ----

bool WindowFitsBlock(const SquareWindow& w, std::size_t blockSamples) {
    if (w.samples < 1 || w.x0 < 0 || w.y0 < 0 || w.lx < 1 || w.ly < 1) return false;
    if (w.lx > w.samples || w.ly > w.samples) return false;
    // The old files store the window's rows at a stride of lx samples.
    const auto room = static_cast<std::int64_t>(blockSamples);
    const std::int64_t rows = w.y0 + w.ly;
    if (rows > room / w.lx + 1) return false;
    return (rows - 1) * w.lx + w.x0 + w.lx <= room;
}

int CentreInSquare(std::vector<std::int16_t>& block, SquareWindow& w) {
    const std::int64_t n = w.samples;
    if (w.lx == n && w.ly == n) return 1;
    if (!WindowFitsBlock(w, block.size())) {
        Debug("non-square data doesn't fit in new square\n");
        return 2;
    }
    const std::int64_t ox = n / 2 - w.lx / 2;
    const std::int64_t oy = n / 2 - w.ly / 2;
    std::vector<std::int16_t> square(static_cast<std::size_t>(n * n), 0);
    for (std::int64_t r = 0; r < w.ly; ++r) {
        const auto from = block.begin() + (w.y0 + r) * w.lx + w.x0;
        std::copy(from, from + w.lx, square.begin() + (oy + r) * n + ox);
    }
    block = std::move(square);
    w.x0 = ox;
    w.y0 = oy;
    return 0;
}

int LegacySquareSide(int samples) {
    if (samples <= 128) return 128;
    if (samples <= 256) return 256;
    return 512;
}

int FixLegacyImage(parmlist* list, std::vector<std::int16_t>& block) {
    auto* plane = dynamic_cast<PlaneFitParm*>(list->search(0x2007, false));
    if (plane == nullptr || plane->Value().order != 0) return 1;
    const std::int64_t n = Number(list, 0x200e);
    if (n < 1 || n > 65536 || static_cast<std::uint64_t>(n * n) > block.size()) {
        Debug("parms imply read past end of buffer\n");
        return 2;
    }
    const int m = LegacySquareSide(static_cast<int>(n));
    const std::vector<std::int16_t> copy(block.begin(), block.begin() + n * n);
    block.assign(static_cast<std::size_t>(m) * static_cast<std::size_t>(m), 0);
    ResizeSquareImage(block.data(), copy.data(), m, static_cast<int>(n));
    SetSide(list, m);
    ClearPlane(plane, 2);
    return 1;
}
