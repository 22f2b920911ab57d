#include "PC/params/listclasses.h"

#include <cstdlib>

#include "PC/params/equipplist.h"
#include "PC/params/hwlimits.h"
#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "PC/params/parm.h"
#include "PC/params/scannerxy.h"
#include "PC/params/systemplist.h"
#include "System/heap.h"

namespace {

// A 32-bit word written in decimal or with "0x"; the full unsigned range is kept.
class WordParm : public parm_long {
public:
    WordParm(pi_list* list, const char* tag) : parm_long(list) {
        SetTagText(tag);
        SetLimits(INT32_MIN, INT32_MAX);
    }
    void ReadValue(const char*& cursor) override {
        while (*cursor == ' ' || *cursor == '\t') ++cursor;
        char* stop = nullptr;
        const unsigned long long v = std::strtoull(cursor, &stop, 0);
        if (stop != cursor) {
            SetValueRaw(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
            cursor = stop;
        }
        MarkSet(true);
    }
};

}  // namespace

controller_plist::~controller_plist() = default;
void controller_plist::InitParms() {
    parmlist::InitParms();
    controller_limits::InitParms(*this);
}
scanner_plist::~scanner_plist() = default;
file_plist::~file_plist() = default;
sweep_file_plist::~sweep_file_plist() = default;
ec_file_plist::~ec_file_plist() = default;
force_file_plist::~force_file_plist() = default;
legacy_file_plist::~legacy_file_plist() = default;
v2_file_plist::~v2_file_plist() = default;
histogram_file_plist::~histogram_file_plist() = default;
tip_file_plist::~tip_file_plist() = default;
section_plist::~section_plist() = default;
dadi_force_plist::~dadi_force_plist() = default;
force_cal_plist::~force_cal_plist() = default;
sweep_plist::~sweep_plist() = default;
robot_plist::~robot_plist() = default;
vision_plist::~vision_plist() = default;
fast_scan_plist::~fast_scan_plist() = default;
cassette_plist::~cassette_plist() = default;
climara_plist::~climara_plist() = default;
univ_potentio_plist::~univ_potentio_plist() = default;

// ---- file_plist ----

void file_plist::InitParms() {
    parmlist::InitParms();
    const Near here(this);
    pi_insert(kTagVersion, new (here) WordParm(this, "Version"), false);
    pi_insert(kTagDataLength, new (here) WordParm(this, "Data length"), false);
}

std::uint32_t file_plist::Version() {
    parm* p = search(kTagVersion, false);
    return p != nullptr ? static_cast<std::uint32_t>(p->AsLong()) : 0;
}

std::int32_t file_plist::DataLength() {
    parm* p = search(kTagDataLength, false);
    return p != nullptr ? p->AsLong() : 0;
}

bool file_plist::ReadSubLists(heap* h, char*& cursor, const char* start, const char* end) {
    subListsRead_ = 1;
    byCategory_.fill(nullptr);
    data_.fill(nullptr);
    dataCount_ = 0;
    while (cursor < end && *cursor != '\0') {
        if (ListKindOfHeader(cursor, end) == kListKindFileListEnd) {
            SkipListHeader(cursor, end);
            return true;
        }
        parmlist* list = ReadListBlock(h, cursor, start, end, this);
        if (list == nullptr) return false;
        Place(list);
    }
    return false;
}

void file_plist::Place(parmlist* list) {
    const std::int32_t category = list->Category();
    if (category == 11) {
        // Lists past the tenth data list are kept in the heap but not filed.
        if (dataCount_ < kMaxDataLists) data_[static_cast<std::size_t>(dataCount_++)] = list;
    } else {
        byCategory_[static_cast<std::size_t>(category)] = list;
    }
}

parmlist* file_plist::ListOfCategory(std::int32_t category) const {
    if (category < 0 || category >= static_cast<std::int32_t>(byCategory_.size())) return nullptr;
    return byCategory_[static_cast<std::size_t>(category)];
}

parmlist* file_plist::DataList(int index) const {
    if (index < 0 || index >= dataCount_) return nullptr;
    return data_[static_cast<std::size_t>(index)];
}

// ---- scanner and microscope lists ----

namespace {

template <class T>
T* Checked(parmlist& list, std::int32_t tag) {
    return dynamic_cast<T*>(list.search(tag, true));
}

// A real entry in the same units in both display kinds.
struct RealEntry {
    std::int32_t tag;
    const char* text;
    int units;
    float value;
    float minimum;
    float maximum;
    std::int16_t counts;
};

void InsertReal(parmlist& list, const RealEntry& e) {
    auto* p = new (Near(&list)) parm_float(&list);
    p->SetTagText(e.text);
    p->SetUnitsIndex(e.units, 2);
    p->SetUnitsIndex(e.units, 3);
    p->SetValueRaw(e.value);
    p->SetLimits(e.minimum, e.maximum);
    p->SetStepDivisor(e.counts);
    list.pi_insert(e.tag, p, false);
}

}  // namespace

void scanner_plist::InitParms() {
    parmlist::InitParms();
    const Near here(this);
    auto* type = new (here) parm_long(this);
    type->SetTagText("Scanner type");
    pi_insert(kTagScannerType, type, false);
    auto* serial = new (here) parm_text(this, 80);
    serial->SetTagText("Serial number");
    pi_insert(kTagSerialNumber, serial, false);
    auto* motor = new (here) parm_float(this);
    motor->SetTagText("Motor sensitivity factor");
    motor->SetLabelText("Motor sensitivity factor");
    motor->SetValueRaw(1);
    motor->SetLimits(0.1f, 100);
    motor->SetStepDivisor(1);
    pi_insert(kTagMotorSensitivityFactor, motor, false);
    // The XY calibration entries, "Linearization loop" among them, in tag order.
    scanner_xy::AddParms(*this);
    InsertReal(*this, {kTagBiasDerate, "Bias derate", 43, 0, 0, 10000, 1});
    // Scanner files carry dynamic parameters ("Sens. Zscan" and the like).
    SetNextDynamicTag(kFirstDynamicTag);
}

void scanner_plist::Directory(DirName& out) {
    out = DirName();
    const char* path =
        Psystem != nullptr ? Psystem->equipment_parameter_path()->GetText() : nullptr;
    if (path != nullptr && *path != '\0')
        out.Set(path);
    else
        out = DriveCurrentDir(CurrentDrive());
}

parm_long* scanner_plist::scanner_type() { return Checked<parm_long>(*this, kTagScannerType); }
parm_text* scanner_plist::serial_number() { return Checked<parm_text>(*this, kTagSerialNumber); }
parm_float* scanner_plist::bias_derate() { return Checked<parm_float>(*this, kTagBiasDerate); }
parm_float* scanner_plist::motor_sensitivity_factor() {
    return Checked<parm_float>(*this, kTagMotorSensitivityFactor);
}
parm_select* scanner_plist::linearization_loop() {
    return Checked<parm_select>(*this, kTagLinearizationLoop);
}
