// The cassette list ("Cassette list", kind 81): the settings of the cassette at the loader's
// cassette station that persist between runs - its wafer size, current slot, how the next
// wafer is chosen, the wafers per cassette of each size and the robot's scan start position.
// Its text form is the file cass1.par beside robot.par:
//
//   \*Cassette list
//   \<label>: <value>    one line per entry that holds a value, in tag order
//
// The loader makes a missing file from the robot list's entries of the same labels. Its
// "Cassette Slots/Wafer Size" steps as the robot list's does (robot.h).
#pragma once
#include <cstdint>
#include <span>

#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "PC/plists/rows.h"

// Accessor, class and tag of every entry, in insertion order.
#define CASSETTE_PLIST_ACCESSORS(X)                              \
    X(parm_select, cassette_slots_wafer_size, 0x12341000)        \
    X(parm_long, current_slot, 0x12341001)                       \
    X(parm_select, next_wafer_select, 0x12341002)                \
    X(parm_long, wafers_per_cassette_2_only, 0x12341003)         \
    X(parm_long, wafers_per_cassette_4_only, 0x12341004)         \
    X(parm_long, wafers_per_cassette_5_only, 0x12341005)         \
    X(parm_long, wafers_per_cassette_6_only, 0x12341006)         \
    X(parm_long, wafers_per_cassette_square_6_only, 0x12341007)  \
    X(parm_long, wafers_per_cassette_photomask_only, 0x12341008) \
    X(parm_long, wafers_per_cassette_300mm_only, 0x12341009)     \
    X(parm_long, scan_start_r, 0x1234100a)                       \
    X(parm_long, scan_start_theta, 0x1234100b)                   \
    X(parm_long, scan_start_z, 0x1234100c)                       \
    X(parm_long, scan_start_w, 0x1234100d)

class cassette_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 81;
    static constexpr int kEntryCount = 14;

    explicit cassette_plist(parmlist* parent = nullptr) : parmlist(parent) { SetKind(kKind); }
    ~cassette_plist() override;

    void InitParms() override;

#define CASSETTE_PLIST_DECLARE(type, name, tag) type* name();
    CASSETTE_PLIST_ACCESSORS(CASSETTE_PLIST_DECLARE)
#undef CASSETTE_PLIST_DECLARE

    static std::span<const plrows::Row> Rows();
    static std::span<const plrows::AccessorTag> Accessors();

private:
    template <class T>
    T* Entry(std::int32_t tag);
};

// The current cassette's list: set by the loader, cleared when it drops the cassette.
extern cassette_plist* cassetteParms;

// The wafer size index of the current cassette; "Unknown" (9) while there is no current cassette
// list, so that the robot list's rules never find a cassette that is not there.
std::int32_t CurrentCassetteSize();

// Lets the list factory make cassette lists (kind 81); InstallLoaderListKinds calls it.
void InstallCassetteListKind();
