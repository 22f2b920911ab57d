#include "PC/plists/datalist.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadiparm.h"
#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/listkinds.h"
#include "PC/plists/datatypes.h"
#include "PC/plists/imagelist.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/heap.h"
#include "System/servicetrace.h"

using plrows::Knob;
using plrows::Row;
using plrows::Type;

namespace {

const char* const kDataTypes[] = {"STM",     "AFM",   "ECSTM",   "ECAFM",   "STSPIV",
                                  "STSPIS",  "FORCE", "SCPAFM",  "SCPSTM",  "HISTOGRAM",
                                  "BEARING", "TIP",   "SECTION", "PROFILE", nullptr};
const char* const kUpDown[] = {"Up", "Down", nullptr};
const char* const kStageTypes[] = {"N/A", "Strata Wren", "Strata Lark", "Strata Vireo", nullptr};

constexpr Knob kCount{.incr = 1};
constexpr Knob kStage{.rate = 0.1f, .minStep = 1};

const Row kBaseRows[] = {
    {0x2000, Type::Integer, "Data offset", nullptr, 1, 0, 2147483647.0, 0, kCount},
    {0x2001, Type::Integer, "Data length", nullptr, 1, 0, 2147483647.0, 0, kCount},
    {0x2002, Type::Integer, "Bytes/pixel", "Bytes per pixel", 1, 0, 2147483647.0, 2, kCount},
    // The file list's entry class: the data context the block was made in, by its name.
    {0x2003,
     Type::Choice,
     "Start context",
     nullptr,
     1,
     0,
     0,
     0,
     {},
     nullptr,
     80,
     "",
     &plrows::Make<StartContextParm>},
    {0x2004, Type::Choice, "Data type", nullptr, 1, 0, 0, 0, {}, kDataTypes},
    {0x2005, Type::Integer, "Do zoffder", nullptr, 1, 0, 65536, 0},
    {0x2006, Type::Text, "Note", nullptr, 1, 0, 0, 0, {}, nullptr, 80},
    {0x2007,
     Type::Real,
     "Plane fit",
     nullptr,
     1,
     0,
     0,
     0,
     {},
     nullptr,
     80,
     "",
     &plrows::Make<PlaneFitParm>},
    {0x2008, Type::Choice, "Frame direction", nullptr, 1, 0, 0, 0, {}, kUpDown},
    {0x2009, Type::Real, "Stage X", nullptr, 5, -8000000, 8000000, 0, kStage},
    {0x200a, Type::Real, "Stage Y", nullptr, 5, -8000000, 8000000, 0, kStage},
    {0x200b, Type::Choice, "Stage type", nullptr, 1, 0, 0, 0, {}, kStageTypes},
    {0x200c, Type::Real, "Profile length", nullptr, 5, -8000000, 8000000, 0, kStage},
    {0x200d, Type::Real, "Profile speed [um/s]", nullptr, 1, -8000000, 8000000, 0, kStage},
};

const plrows::AccessorTag kAccessors[] = {
#define QUILL_DATA_ACCESSOR(name, tag, abort) {#name, tag},
    QUILL_DATA_ACCESSORS(QUILL_DATA_ACCESSOR)
#undef QUILL_DATA_ACCESSOR
};

const char* const kZNames[] = {"Z scale", "Z magnify", "Z offset", "FV scale", "Volume offset"};

// A case-blind walk of another list for a plain line's key.
parm* FindIgnoringCase(parmlist* list, const char* tag) {
    if (list == nullptr || tag == nullptr) return nullptr;
    for (pi_list::Iter it(*list); it.Parm() != nullptr; it.Next()) {
        const char* t = it.Parm()->Tag();
        if (t != nullptr && strcasecmp(t, tag) == 0 && it.Parm()->DynamicIndex() == 0)
            return it.Parm();
    }
    return nullptr;
}

ListSet* FileOf(const parmlist* list) { return dynamic_cast<ListSet*>(list->Parent()); }

}  // namespace

// ---- the plane record ------------------------------------------------------------------------

PlaneFitParm::PlaneFitParm(pi_list* list) : parm(list) {}

bool PlaneFitParm::WriteValue(char*& cursor, const char* end) {
    char text[128];
    std::snprintf(text, sizeof text, "%g %g %g %hd", plane_.slopeX, plane_.slopeY, plane_.offset,
                  static_cast<short>(plane_.order));
    const std::size_t n = std::strlen(text);
    if (end - cursor <= static_cast<std::ptrdiff_t>(n)) return false;
    std::memcpy(cursor, text, n + 1);
    cursor += n;
    return true;
}

void PlaneFitParm::ReadValue(const char*& cursor) {
    int p[4] = {};
    short flag = 0;
    int used = 0;
    if (std::sscanf(cursor, "%d%d%d%d%hd%n", &p[0], &p[1], &p[2], &p[3], &flag, &used) == 5 &&
        std::strpbrk(std::string(cursor, static_cast<std::size_t>(used)).c_str(), ".eE") ==
            nullptr) {
        // Four corner values; the sums are taken in 64 bits so that no text overflows them.
        const std::int64_t c0 = p[0], c1 = p[1], c2 = p[2], c3 = p[3];
        plane_.slopeX = static_cast<double>(c1 - c0 + c3 - c2);
        plane_.slopeY = static_cast<double>(c2 - c0 + c3 - c1);
        plane_.offset = static_cast<double>((c0 + c1 + c2 + c3) / 4);
        plane_.order = flag != 0 ? 2 : 0;
        cursor += used;
    } else {
        double x = 0, y = 0, o = 0;
        flag = 0;
        used = 0;
        if (std::sscanf(cursor, "%lf%lf%lf%hd%n", &x, &y, &o, &flag, &used) == 4) {
            plane_ = Plane{x, y, o, flag};
            cursor += used;
        }
    }
    MarkSet(true);
}

bool PlaneFitParm::SaveState(char*& cursor, const char* end) {
    constexpr std::size_t kRecord = 32;
    if (end - cursor < static_cast<std::ptrdiff_t>(kRecord + kBaseRecordSize)) return false;
    std::memcpy(cursor, &plane_.slopeX, 8);
    std::memcpy(cursor + 8, &plane_.slopeY, 8);
    std::memcpy(cursor + 16, &plane_.offset, 8);
    std::memcpy(cursor + 24, &plane_.order, 4);
    std::memset(cursor + 28, 0, 4);
    cursor += kRecord;
    return SaveBase(cursor, end);
}

bool PlaneFitParm::RestoreState(const char*& cursor, const char* end) {
    constexpr std::size_t kRecord = 32;
    if (end - cursor < static_cast<std::ptrdiff_t>(kRecord + kBaseRecordSize)) return false;
    Plane p;
    std::memcpy(&p.slopeX, cursor, 8);
    std::memcpy(&p.slopeY, cursor + 8, 8);
    std::memcpy(&p.offset, cursor + 16, 8);
    std::memcpy(&p.order, cursor + 24, 4);
    const char* c = cursor + kRecord;
    if (!RestoreBase(c, end)) return false;
    plane_ = p;
    cursor = c;
    return true;
}

void PlaneFitParm::SetRaw(const Plane& plane) {
    plane_ = plane;
    MarkChanged(1);
}

double PlaneFitParm::OffsetIn(int selector, int& units) {
    units = 1;
    auto* list = dynamic_cast<data_plist*>(OwningList());
    parm* z = list != nullptr ? list->ZScaleOrNull() : nullptr;
    auto* zf = dynamic_cast<parm_float*>(z);
    if (zf == nullptr) return 0;
    units = zf->UnitsIndex(3);
    const double counts = zf->get_value(4);
    if (!(counts > 0.001)) return 0;
    return zf->get_value(selector == 2 || selector == 3 ? units : selector) * plane_.offset /
           counts;
}

void PlaneFitParm::Format(char* valueText, int selector, char* unitsText, char* labelText) {
    int units = 1;
    const double v = OffsetIn(selector, units);
    int decimals = v == 0 ? 3 : static_cast<int>(3.999999 - std::log10(std::fabs(v)));
    if (decimals < 3) decimals = 3;
    if (decimals > 6) decimals = 6;
    if (valueText != nullptr) std::snprintf(valueText, kParmTextSize, "%.*f", decimals, v);
    if (unitsText != nullptr) std::snprintf(unitsText, kParmTextSize, "%s", UnitsName(units));
    if (labelText != nullptr) std::snprintf(labelText, kParmTextSize, "%s", "Offset");
}

void PlaneFitParm::DumpLine(char* buffer) {
    int units = 1;
    const double v = OffsetIn(3, units);
    std::snprintf(buffer, kParmTextSize, "%-19s%8.1f %s        ", "Offset", v, UnitsName(units));
}

// ---- the data adapter ------------------------------------------------------------------------

int DataAdapter::Adapt(void*, int) {
    ServiceNoteOnce("DataAdapter::Adapt",
                    "DataAdapter: data blocks are not plane-fitted here yet (variant %d)\n",
                    variant_);
    (void)list_;
    return 0;
}

int DataAdapter::Process(int) {
    ServiceNoteOnce("DataAdapter::Process",
                    "DataAdapter: data blocks are not processed here yet (variant %d)\n", variant_);
    return 0;
}

// ---- data_plist --------------------------------------------------------------------------------

data_plist::data_plist(parmlist* parent, std::int32_t kind) : parmlist(parent) { SetKind(kind); }

data_plist::~data_plist() = default;
legacy_data_plist::~legacy_data_plist() = default;

std::span<const Row> data_plist::BaseRows() { return kBaseRows; }
std::span<const plrows::AccessorTag> data_plist::Accessors() { return kAccessors; }

parmlist* data_plist::FileScanList() const {
    ListSet* file = FileOf(this);
    return file != nullptr ? file->ListOfCategory(6) : nullptr;
}

parmlist* data_plist::FileMicroscopeList() const {
    ListSet* file = FileOf(this);
    return file != nullptr ? file->ListOfCategory(5) : nullptr;
}

parmlist* data_plist::FileControllerList() const {
    ListSet* file = FileOf(this);
    return file != nullptr ? file->ListOfCategory(3) : nullptr;
}

parm* data_plist::find(const char* tag, std::int32_t index) {
    if (parm* p = parmlist::find(tag, index)) return p;
    if (parmlist* scan = FileScanList())
        if (parm* p = scan->find(tag, index)) return p;
    if (parmlist* micro = FileMicroscopeList()) return micro->find(tag, index);
    return nullptr;
}

parm* data_plist::FindForRead(const char* tag) {
    if (parm* p = FindIgnoringCase(FileScanList(), tag)) return p;
    return FindIgnoringCase(FileMicroscopeList(), tag);
}

std::int32_t data_plist::DynamicTag(const char* tag) {
    if (tag == nullptr) return 0;
    if (const int soft = DadiSoftId(tag); soft != 0) return kSoftChannelTagBase + soft;
    for (int i = 0; i < 5; ++i)
        if (std::strcmp(tag, kZNames[i]) == 0) return kTagZScale + i;
    return 0;
}

void data_plist::InitParms() {
    parmlist::InitParms();
    plrows::BuildRows(*this, kBaseRows);
}

void data_plist::MakeAdapter(int variant) {
    adapter_ = std::make_unique<DataAdapter>(this, variant);
}

int data_plist::AdaptData(void* data, int mode) {
    return adapter_ != nullptr ? adapter_->Adapt(data, mode) : 0;
}

int data_plist::ProcessData(int argument) {
    return adapter_ != nullptr ? adapter_->Process(argument) : 1;
}

void data_plist::SetAdapterContext(void* context) {
    if (adapter_ != nullptr) adapter_->SetContext(context);
}

void data_plist::RekeyZScales() {
    for (int i = 0; i < 5; ++i) {
        const std::size_t n = std::strlen(kZNames[i]);
        for (Iter it(*this); it.Parm() != nullptr; it.Next()) {
            parm* p = it.Parm();
            const char* key = p->Tag();
            if (key == nullptr || std::strncmp(key, kZNames[i], n) != 0) continue;
            if (it.Tag() >= kTagZScale && it.Tag() <= kTagVolumeOffset) continue;
            p->SetTagText(kZNames[i]);
            it.SetTag(kTagZScale + i);
        }
    }
}

std::string data_plist::Summary() {
    if (Pequip != nullptr && Pequip->microscope()->get_value() == 19)
        return "Quill Ostrand Series\nLong Range Profiler";
    return "Ostrand Corvane";
}

parm* data_plist::z_scale() {
    parm* p = ZScaleOrNull();
    if (p == nullptr) sys_abort("data_plist::z_scale(): No zscale pointer!");
    return p;
}

parm* data_plist::z_offset() {
    parm* p = search(kTagZOffset, false);
    if (p == nullptr) sys_abort("data_plist::z_offset(): No zoffset pointer!");
    return p;
}

parm* data_plist::z_scale_volume() {
    parm* p = search(kTagFVScale, false);
    if (p == nullptr) p = search(0x202b, false);
    if (p == nullptr) sys_abort("data_plist::z_scale_volume(): No FV scale pointer!");
    return p;
}

parm* data_plist::volume_offset() {
    parm* p = search(kTagVolumeOffset, false);
    if (p == nullptr) sys_abort("data_plist::volume_offset(): No FV offset pointer!");
    return p;
}

bool data_plist::IsSquare() { return samps_line()->AsLong() == number_of_lines()->AsLong(); }

bool data_plist::IsValidSquare() {
    return valid_data_len_x()->AsLong() == valid_data_len_y()->AsLong();
}

#define QUILL_DATA_ACCESSOR(name, tag, abort) \
    parm* data_plist::name() { return search(tag, abort); }
QUILL_DATA_ACCESSORS(QUILL_DATA_ACCESSOR)
#undef QUILL_DATA_ACCESSOR

// ---- the signal-bound entries ------------------------------------------------------------------

namespace {

// The "Image Data" selection: the main or interleave group's "Image Data" item by the block's
// scan line, holding a Z scale and a Z offset per channel; a search for the Z scale or Z offset
// tag gets the selected channel's.
class DataChannelSelect : public DadiParmSwitchSelect {
public:
    DataChannelSelect(DadiElt* main, DadiElt* inter, parm_select* scanLine)
        : DadiParmSwitchSelect(main, inter, scanLine) {
        SetTagText("Image Data");
    }
    parm* Resolve(std::int32_t tag, int) override {
        if (tag < data_plist::kTagZScale || tag > data_plist::kTagVolumeOffset ||
            tag == data_plist::kTagZMagnify)
            return nullptr;
        return AssociatedParm(tag, -1);
    }
};

// "Z magnify" of the signal-bound lists: a factor over the selected channel's Z scale.
class DadiZMagnify : public ParmValue {
public:
    explicit DadiZMagnify(pi_list* list) : ParmValue("Z magnify", nullptr, list) {
        SetNumber(1.0, "");
    }
};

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

}  // namespace

void data_plist::BindChannelScales(DadiParmSelect& select, std::int32_t scaleTag,
                                   const char* scaleName, std::int32_t offsetTag,
                                   const char* offsetName) {
    for (DadiUserIOIter it(mainGroup_, 6); it; it.Next()) {
        DadiIO* io = it.CurrentIO();
        if (io == nullptr) continue;
        DadiElt* first = it.FirstSameName();
        const int key = first != nullptr ? first->SerialNo() : io->SerialNo();
        DadiElt* mainItem = io->Counterpart(mainGroup_);
        DadiElt* interItem = io->Counterpart(interGroup_);
        const int serials[2] = {mainItem != nullptr ? mainItem->SerialNo() : io->SerialNo(),
                                interItem != nullptr ? interItem->SerialNo() : io->SerialNo()};
        parm* scale = select.AssociatedParm(scaleTag, key);
        if (scale == nullptr) {
            scale = InsertOwned(*this, -1, new (Near(this)) DadiParmScale(io, scaleName, nullptr));
            select.AddAssociation(scaleTag, key, scale);
        }
        parm* offset = select.AssociatedParm(offsetTag, key);
        if (offset == nullptr) {
            offset =
                InsertOwned(*this, -1, new (Near(this)) DadiParmOffset(io, offsetName, nullptr));
            select.AddAssociation(offsetTag, key, offset);
        }
        for (int serial : serials) {
            select.AddAssociation(scaleTag, serial, scale);
            select.AddAssociation(offsetTag, serial, offset);
        }
    }
}

void data_plist::InitDadiParms() {
    auto* line = dynamic_cast<parm_select*>(search(0x2012, false));
    if (line == nullptr) {
        parmlist* scan = FileScanList();
        line = dynamic_cast<parm_select*>(scan != nullptr ? scan->search(0x2000, true) : nullptr);
        if (line == nullptr)
            sys_abortf("parmlist::search: Didn't find @%08X, in %s", 0x2000u, "Dadi scan list");
    }
    DadiElt* item = DadiGetElt(softImageData);
    DadiElt* main = item != nullptr ? item->Counterpart(mainGroup_) : nullptr;
    DadiElt* inter = item != nullptr ? item->Counterpart(interGroup_) : nullptr;
    if (main == nullptr || inter == nullptr) {
        Debug(
            "data_plist::InitDadiParms: the signal configuration has no \"Image Data\" in its "
            "image groups; the list has no channel selection\n");
        return;
    }
    auto* select =
        InsertOwned(*this, kTagImageData, new (Near(this)) DataChannelSelect(main, inter, line));
    main->BindParm(select);
    inter->BindParm(select);
    InsertOwned(*this, kTagZMagnify, new (Near(this)) DadiZMagnify(this));
    pi_insert(kTagZScale, select, true);
    pi_insert(kTagZOffset, select, true);

    BindChannelScales(*select, kTagZScale, "Z scale", kTagZOffset, "Z offset");
}
