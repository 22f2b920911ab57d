#include "PC/params/listclasses.h"

#include <cstdlib>

#include "PC/params/equipplist.h"
#include "PC/params/hwlimits.h"
#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "PC/params/parm.h"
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
file_plist::~file_plist() = default;
sweep_file_plist::~sweep_file_plist() = default;
ec_file_plist::~ec_file_plist() = default;
force_file_plist::~force_file_plist() = default;
legacy_file_plist::~legacy_file_plist() = default;
v2_file_plist::~v2_file_plist() = default;
histogram_file_plist::~histogram_file_plist() = default;
tip_file_plist::~tip_file_plist() = default;
section_plist::~section_plist() = default;
sweep_plist::~sweep_plist() = default;
vision_plist::~vision_plist() = default;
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
