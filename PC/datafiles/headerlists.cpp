#include "PC/datafiles/headerlists.h"

#include "PC/accessories/ecplots.h"
#include "PC/params/listkinds.h"
#include "System/debug.h"
#include "System/heap.h"

namespace {

constexpr std::int32_t kMicroscopeCategory = 5;
constexpr std::int32_t kScanCategory = 6;
constexpr std::int32_t kForceCategory = 7;
constexpr std::int32_t kSweepCategory = 8;
constexpr std::int32_t kEcCategory = 10;

// Each check says what is missing; the header reader then refuses the header.
bool Has(ListSet& set, std::int32_t category, const char* what) {
    if (set.ListOfCategory(category) != nullptr) return true;
    Debug("%s: no %s\n", set.KindName(), what);
    return false;
}

bool HasDataLists(ListSet& set, int count) {
    if (set.Count() >= count) return true;
    if (count == 1)
        Debug("%s: no data list\n", set.KindName());
    else
        Debug("%s: %d data lists, %d needed\n", set.KindName(), set.Count(), count);
    return false;
}

bool HasScanAndMicroscope(ListSet& set) {
    return Has(set, kScanCategory, "scan list") &&
           Has(set, kMicroscopeCategory, "microscope or scanner list");
}

template <class T>
parmlist* Make(heap* h, parmlist* parent) {
    return h != nullptr ? new (h) T(parent) : new T(parent);
}

parmlist* MakeFileList(std::int32_t kind, heap* h, parmlist* parent) {
    switch (kind) {
    case file_plist::kKind: return Make<file_plist>(h, parent);
    case sweep_file_plist::kKind: return Make<sweep_file_plist>(h, parent);
    case ec_file_plist::kKind: return Make<ec_file_plist>(h, parent);
    case force_file_plist::kKind: return Make<force_file_plist>(h, parent);
    default:
        return h != nullptr ? new (h) legacy_file_plist(parent, kind)
                            : new legacy_file_plist(parent, kind);
    }
}

}  // namespace

file_plist::~file_plist() = default;
sweep_file_plist::~sweep_file_plist() = default;
ec_file_plist::~ec_file_plist() = default;
force_file_plist::~force_file_plist() = default;
sts_file_plist::~sts_file_plist() = default;
legacy_file_plist::~legacy_file_plist() = default;

bool file_plist::ReadSubLists(heap* h, char*& cursor, const char* start, const char* end) {
    return ListSet::ReadSubLists(h, cursor, start, end) && HasScanAndMicroscope(*this) &&
           HasDataLists(*this, 1);
}

bool sweep_file_plist::ReadSubLists(heap* h, char*& cursor, const char* start, const char* end) {
    return ListSet::ReadSubLists(h, cursor, start, end) && HasScanAndMicroscope(*this) &&
           Has(*this, kSweepCategory, "sweep list") && HasDataLists(*this, 1);
}

bool force_file_plist::ReadSubLists(heap* h, char*& cursor, const char* start, const char* end) {
    return ListSet::ReadSubLists(h, cursor, start, end) && HasScanAndMicroscope(*this) &&
           Has(*this, kForceCategory, "force list") && HasDataLists(*this, 1);
}

bool ec_file_plist::ReadSubLists(heap* h, char*& cursor, const char* start, const char* end) {
    if (!ListSet::ReadSubLists(h, cursor, start, end) || !HasScanAndMicroscope(*this) ||
        !Has(*this, kEcCategory, "electrochemistry list"))
        return false;
    parm* context = search(kTagStartContext, false);
    if (context != nullptr && context->AsLong() == StartContextParm::kSCPOL)
        return HasDataLists(*this, 1);
    // Only a header that reads is plotted: a refused one's lists are deleted with it.
    if (!HasDataLists(*this, 3)) {
        SetCurrentEcPlotLists(nullptr, nullptr);
        return false;
    }
    SetCurrentEcPlotLists(DataList(1), DataList(2));
    return true;
}

void InstallFileListKinds() {
    for (std::int32_t kind : {20, 21, 23, 27, 29, 31, 49, 52}) SetListMaker(kind, &MakeFileList);
}
