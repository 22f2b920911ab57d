#include "PC/plists/cassette.h"

#include <iterator>

#include "PC/params/listkinds.h"
#include "PC/plists/robot.h"
#include "System/fatal.h"
#include "System/heap.h"

using plrows::Knob;
using plrows::Row;
using plrows::Type;

cassette_plist* cassetteParms = nullptr;

namespace {

constexpr std::int32_t kTagWaferSize = 0x12341000;

// "Current Slot": editable only while its list's cassette has a known size.
class CurrentSlotParm : public robot_long_parm {
public:
    explicit CurrentSlotParm(pi_list* list) : robot_long_parm(list) {}
    bool HasValue() const override {
        auto* list = dynamic_cast<cassette_plist*>(OwningList());
        auto* size = list != nullptr
                         ? dynamic_cast<parm_select*>(list->search(kTagWaferSize, false))
                         : nullptr;
        return size != nullptr && size->get_value() != wafer_size::kUnknown;
    }
};

// The scan start position: the robot code's, never edited in a dialog.
class ScanStartParm : public robot_long_parm {
public:
    explicit ScanStartParm(pi_list* list) : robot_long_parm(list) {}
    bool HasValue() const override { return false; }
};

constexpr Knob kUnit{.incr = 1, .rate = 0, .minStep = 1, .divider = 0, .quantum = 1};

template <class T = robot_long_parm>
constexpr Row Int(std::int32_t tag, const char* key, double min, double max, double value) {
    return {.tag = tag,
            .type = Type::Integer,
            .key = key,
            .label = nullptr,
            .min = min,
            .max = max,
            .value = value,
            .knob = kUnit,
            .make = &plrows::Make<T>};
}

template <class T = parm_select>
constexpr Row Pick(std::int32_t tag, const char* key, const char* const* items) {
    return {.tag = tag,
            .type = Type::Choice,
            .key = key,
            .label = nullptr,
            .items = items,
            .make = &plrows::Make<T>};
}

const char* const kNextWafer[] = {"Manual", "UseCurrentInv", "AutoSeek", nullptr};

const Row kRows[] = {
    Pick<WaferSizeParm>(kTagWaferSize, "Cassette Slots/Wafer Size", wafer_size::kItems),
    Int<CurrentSlotParm>(0x12341001, "Current Slot", 0, 26, 0),
    Pick(0x12341002, "Next Wafer Select", kNextWafer),
    Int(0x12341003, "Wafers per Cassette (2\" only)", 1, 26, 25),
    Int(0x12341004, "Wafers per Cassette (4\" only)", 1, 26, 25),
    Int(0x12341005, "Wafers per Cassette (5\" only)", 1, 26, 25),
    Int(0x12341006, "Wafers per Cassette (6\" only)", 1, 26, 25),
    Int(0x12341007, "Wafers per Cassette (Square 6\" only)", 1, 26, 12),
    Int(0x12341008, "Wafers per Cassette (PhotoMask only)", 1, 26, 4),
    Int(0x12341009, "Wafers per Cassette (300mm only)", 1, 26, 25),
    Int<ScanStartParm>(0x1234100a, "Scan Start R", -16000, 16000, 0),
    Int<ScanStartParm>(0x1234100b, "Scan Start Theta", -18000, 36000, 0),
    Int<ScanStartParm>(0x1234100c, "Scan Start Z", -1000, 7500, 0),
    Int<ScanStartParm>(0x1234100d, "Scan Start w", -1000, 23000, 0),
};
static_assert(std::size(kRows) == cassette_plist::kEntryCount);

#define CASSETTE_PLIST_NAME(type, name, tag) {#name, tag},
const plrows::AccessorTag kAccessors[] = {CASSETTE_PLIST_ACCESSORS(CASSETTE_PLIST_NAME)};
#undef CASSETTE_PLIST_NAME

parmlist* MakeCassetteList(std::int32_t, heap* h, parmlist* parent) {
    return plrows::NewList<cassette_plist>(h, parent);
}

}  // namespace

cassette_plist::~cassette_plist() {
    if (cassetteParms == this) cassetteParms = nullptr;
}

void cassette_plist::InitParms() {
    parmlist::InitParms();
    plrows::BuildRows(*this, kRows);
}

std::span<const Row> cassette_plist::Rows() { return kRows; }
std::span<const plrows::AccessorTag> cassette_plist::Accessors() { return kAccessors; }

template <class T>
T* cassette_plist::Entry(std::int32_t tag) {
    return plrows::EntryAs<T>(*this, tag, "cassette_plist");
}

#define CASSETTE_PLIST_DEFINE(type, name, tag) \
    type* cassette_plist::name() { return Entry<type>(tag); }
CASSETTE_PLIST_ACCESSORS(CASSETTE_PLIST_DEFINE)
#undef CASSETTE_PLIST_DEFINE

std::int32_t CurrentCassetteSize() {
    if (cassetteParms == nullptr) return wafer_size::kUnknown;
    auto* size = dynamic_cast<parm_select*>(cassetteParms->search(kTagWaferSize, false));
    return size != nullptr ? size->get_value() : wafer_size::kUnknown;
}

void InstallCassetteListKind() { SetListMaker(cassette_plist::kKind, &MakeCassetteList); }
