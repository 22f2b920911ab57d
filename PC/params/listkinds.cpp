#include "PC/params/listkinds.h"

#include <algorithm>
#include <cstring>

#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/systemplist.h"
#include "System/debug.h"
#include "System/heap.h"

namespace {

struct KindEntry {
    const char* name;
    std::int8_t category;
};

constexpr KindEntry kinds[kListKindCount] = {
    {"Invalid", 0},                       // 0
    {"Parmlist", 0},                      // 1
    {"Controller list", 3},               // 2
    {"Microscope list", 5},               // 3
    {"System list", 1},                   // 4
    {"Scan list", 6},                     // 5
    {"Dadi scan list", 6},                // 6
    {"EC Potentio list", 10},             // 7
    {"EC Program list", 0},               // 8
    {"EC Segment list", 0},               // 9
    {"EC Potentio STM list", 10},         // 10
    {"EC Potentio AFM list", 10},         // 11
    {"Stm list", 6},                      // 12
    {"Afm list", 6},                      // 13
    {"EC Stm list", 6},                   // 14
    {"EC Afm list", 6},                   // 15
    {"NC Afm list", 6},                   // 16
    {"NC Afm 6811 list", 6},              // 17
    {"File base list", 2},                // 18
    {"File list end", 2},                 // 19
    {"File list", 2},                     // 20
    {"File sweep list", 2},               // 21
    {"File STS list", 2},                 // 22
    {"File Cv 2 list", 2},                // 23
    {"Cv 2 image list", 11},              // 24
    {"File IBM list", 2},                 // 25
    {"IBM image list", 11},               // 26
    {"File Histogram list", 2},           // 27
    {"Histogram line list", 11},          // 28
    {"File Tip list", 2},                 // 29
    {"Tip line list", 11},                // 30
    {"File Section list", 2},             // 31
    {"Section line list", 11},            // 32
    {"Data list", 11},                    // 33
    {"Image list", 11},                   // 34
    {"Dadi image list", 11},              // 35
    {"Dadi sweep image list", 11},        // 36
    {"Line list", 11},                    // 37
    {"STM image list", 11},               // 38
    {"AFM image list", 11},               // 39
    {"NCAFM image list", 11},             // 40
    {"EC STM image list", 11},            // 41
    {"EC AFM image list", 11},            // 42
    {"EC plot I vs. T list", 11},         // 43
    {"EC plot V vs. T list", 11},         // 44
    {"EC STM plot I vs. T list", 11},     // 45
    {"EC AFM plot I vs. T list", 11},     // 46
    {"EC STM plot V vs. T list", 11},     // 47
    {"EC AFM plot V vs. T list", 11},     // 48
    {"EC File list", 2},                  // 49
    {"Force cal. list", 7},               // 50
    {"Dadi force list", 7},               // 51
    {"Force file list", 2},               // 52
    {"Force image list", 11},             // 53
    {"Dadi force image list", 11},        // 54
    {"Scope image list", 11},             // 55
    {"Dadi scope image list", 11},        // 56
    {"Scope image AFM list", 11},         // 57
    {"Scope image NCAFM list", 11},       // 58
    {"Scope image STM list", 11},         // 59
    {"STS plot i(v) list", 9},            // 60
    {"STS plot i(s) list", 9},            // 61
    {"STS plot i(v) image list", 11},     // 62
    {"STS plot i(s) image list", 11},     // 63
    {"Offline list", 0},                  // 64
    {"Stage list", 0},                    // 65
    {"Sweep list", 8},                    // 66
    {"Robot list", 0},                    // 67
    {"Vision list", 0},                   // 68
    {"Vision Image list", 11},            // 69
    {"Tip Analysis list", 0},             // 70
    {"Auto Tip Qual list", 0},            // 71
    {"Equipment list", 4},                // 72
    {"Scanner list", 5},                  // 73
    {"Dadi Microscope list", 5},          // 74
    {"Engage list", 0},                   // 75
    {"Airtable list", 0},                 // 76
    {"SMIF list", 0},                     // 77
    {"Profiler list", 0},                 // 78
    {"Maintenance list", 0},              // 79
    {"Celerix list", 12},                 // 80
    {"Cassette list", 0},                 // 81
    {"Climara list", 13},                 // 82
    {"Universal Potentiostat list", 14},  // 83
};

}  // namespace

const char* ListKindName(std::int32_t kind) {
    if (kind < 0 || kind >= kListKindCount) return kinds[kListKindInvalid].name;
    return kinds[kind].name;
}

std::int32_t ListKindOfName(const char* name) {
    if (name == nullptr) return kListKindInvalid;
    for (std::int32_t kind = 0; kind < kListKindCount; ++kind) {
        if (std::strcmp(kinds[kind].name, name) == 0) return kind;
    }
    return kListKindInvalid;
}

namespace {

std::int32_t KindOfName(const char* name, std::size_t length) {
    for (std::int32_t kind = 0; kind < kListKindCount; ++kind) {
        if (std::strlen(kinds[kind].name) == length &&
            std::memcmp(kinds[kind].name, name, length) == 0)
            return kind;
    }
    return kListKindInvalid;
}

// Four bytes, little-endian, whatever the host's order.
std::int32_t BinaryKind(const char* at) {
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    const std::uint32_t v = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
                            std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    return static_cast<std::int32_t>(v);
}

}  // namespace

std::int32_t ListKindOfHeader(const char* text, const char* end) {
    if (text == nullptr || end == nullptr || end - text < 2 || text[0] != '\\')
        return kListKindInvalid;
    if (text[1] == '&') return end - text >= 6 ? BinaryKind(text + 2) : kListKindInvalid;
    if (text[1] != '*') return kListKindInvalid;
    const char* name = text + 2;
    const char* stop =
        static_cast<const char*>(std::memchr(name, 0, static_cast<std::size_t>(end - name)));
    if (stop == nullptr) stop = end;
    static constexpr char crlf[] = "\r\n";
    const char* lineEnd = std::search(name, stop, crlf, crlf + 2);
    if (lineEnd == stop) return kListKindInvalid;
    return KindOfName(name, static_cast<std::size_t>(lineEnd - name));
}

std::int32_t ListKindOfHeader(const char* text) {
    if (text == nullptr || text[0] != '\\') return kListKindInvalid;
    if (text[1] == '&') return BinaryKind(text + 2);
    if (text[1] != '*') return kListKindInvalid;
    const char* name = text + 2;
    const char* end = std::strstr(name, "\r\n");
    if (end == nullptr) return kListKindInvalid;
    return KindOfName(name, static_cast<std::size_t>(end - name));
}

std::int32_t ListKindCategory(std::int32_t kind) {
    if (kind < 0 || kind >= kListKindCount) return 0;
    return kinds[kind].category;
}

namespace {

template <class T, class... A>
parmlist* Make(heap* h, A... args) {
    // A constructor that throws hands its block back through the matching placement delete.
    return h != nullptr ? new (h) T(args...) : new T(args...);
}

parmlist* Unknown(std::int32_t kind) {
    Debug("type=%d,UNKNOWN!\n", static_cast<int>(kind));
    return nullptr;
}

parmlist* Refused(const char* line) {
    Debug("%s", line);
    return nullptr;
}

}  // namespace

namespace {

ListMaker listMakers[kListKindCount] = {};

constexpr std::int32_t kScanKinds[] = {5, 6, 12, 13, 14, 15, 16, 17};

// The installed maker, else a plain list of the kind.
parmlist* MakeInstalled(std::int32_t kind, heap* h, parmlist* parent) {
    if (ListMaker maker = listMakers[kind]) return maker(kind, h, parent);
    parmlist* list = Make<parmlist>(h, parent);
    list->SetKind(kind);
    return list;
}

// The file lists: the installed maker, else a plain header set of the kind (which reads its
// sub-lists without the kind's requirements).
parmlist* MakeFileList(std::int32_t kind, heap* h, parmlist* parent) {
    if (ListMaker maker = listMakers[kind]) return maker(kind, h, parent);
    parmlist* list = Make<ListSet>(h, parent);
    list->SetKind(kind);
    return list;
}

}  // namespace

void SetListMaker(std::int32_t kind, ListMaker maker) {
    if (kind > 0 && kind < kListKindCount) listMakers[kind] = maker;
}

bool HasListMaker(std::int32_t kind) {
    return kind > 0 && kind < kListKindCount && listMakers[kind] != nullptr;
}

void SetScanListMaker(ScanListMaker maker) {
    for (std::int32_t kind : kScanKinds) SetListMaker(kind, maker);
}

bool HasScanListMaker() { return HasListMaker(6); }

parmlist* MakeListOfKind(std::int32_t kind, heap* h, parmlist* parent) {
    switch (kind) {
    case 1: return Refused("type=PARMLIST!\n");
    case 2: return Make<controller_plist>(h, parent);
    case 3: return MakeInstalled(kind, h, parent);
    case 4: return Make<system_plist>(h, parent);
    case 5:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11: return MakeInstalled(kind, h, parent);
    case 18: return Refused("type=FILE_BASE!\n");
    case 20: return MakeFileList(kind, h, parent);
    case 21: return MakeFileList(kind, h, parent);
    case 25: return MakeFileList(kind, h, parent);
    case 26: return MakeInstalled(kind, h, parent);
    case 22:
    case 60:
    case 61:
    case 62:
    case 63: return nullptr;  // formats this program no longer reads
    case 23: return MakeFileList(kind, h, parent);
    case 24: return MakeInstalled(kind, h, parent);
    case 27: return MakeFileList(kind, h, parent);
    case 28: return MakeInstalled(kind, h, parent);
    case 29: return MakeFileList(kind, h, parent);
    case 30: return MakeInstalled(kind, h, parent);
    case 31: return MakeFileList(kind, h, parent);
    case 32: return MakeInstalled(kind, h, parent);
    case 33: return Refused("type=DATA!\n");
    case 34:
    case 38:
    case 39:
    case 40:
    case 41:
    case 42: return MakeInstalled(34, h, parent);  // the older kinds are read as kind 34
    case 35:
    case 36:
    case 37:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 48: return MakeInstalled(kind, h, parent);
    case 49: return MakeFileList(kind, h, parent);
    case 50:
    case 51: return MakeInstalled(kind, h, parent);
    case 52: return MakeFileList(kind, h, parent);
    case 53:
    case 54:
    case 56: return MakeInstalled(kind, h, parent);
    case 55:
    case 57:
    case 58:
    case 59: return MakeInstalled(55, h, parent);  // the older kinds are read as kind 55
    case 64: return Refused("type=OFFLINE!\n");
    case 65: return Refused("type=STAGE!\n");
    case 66: return Make<sweep_plist>(h, parent);
    case 67: return MakeInstalled(kind, h, parent);
    case 68: return Make<vision_plist>(h, parent);
    case 69: return MakeInstalled(kind, h, parent);
    case 72: return Make<equip_plist>(h, parent);
    case 73:
    case 74: return MakeInstalled(73, h, parent);  // a "Dadi Microscope list" is a scanner list
    case 80: return MakeInstalled(kind, h, parent);
    case 81: return MakeInstalled(kind, h, parent);
    case 82: return Make<climara_plist>(h, parent);
    case 83: return Make<univ_potentio_plist>(h, parent);
    default: return Unknown(kind);  // 0, 19, 70, 71, 75 to 79 and everything outside 0..83
    }
}
