// The list classes that the list-kind factory makes. Each one here is the class's least form: a
// constructor that stores its kind, over the base that the class family names. The parameters of
// each class and its own operations come with the list's own subsystem; until then the base
// builder leaves such a list empty, and its text reader skips lines it has no parameter for.
//
// Kind of each class: the list-kind table. A few classes take the kind as an argument (old scan
// lists, old image lists, image lists of the live and scope screens); the legacy file and line
// bases keep the kind of their base.
#pragma once
#include <array>
#include <cstdint>

#include "PC/params/parmlist.h"

class heap;

// Declares `name` deriving from `base` with kind `kind`; destructor defined in listclasses.cpp.
#define QUILL_LIST_CLASS(name, base, kind)                                          \
    class name : public base {                                                      \
    public:                                                                         \
        static constexpr std::int32_t kKind = kind;                                 \
        explicit name(parmlist* parent = nullptr) : base(parent) { SetKind(kind); } \
        ~name() override;                                                           \
    }

// The scan lists (kinds 5, 6 and 12 to 17) are the scan-list library's (PC/plists/scan).

// ---- hardware limits, electrochemistry ----
// The hardware limit list; its ten limits come from the limit layer.
class controller_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 2;
    explicit controller_plist(parmlist* parent = nullptr) : parmlist(parent) { SetKind(kKind); }
    ~controller_plist() override;
    void InitParms() override;
};
// The electrochemistry lists (kinds 7 to 11) are the list library's (PC/plists).

// ---- microscope and scanner ----
// The scanner and microscope lists (kinds 3, 73 and 74) are the list library's (PC/plists); the
// layers below it reach a scanner list through ScannerCalibration (scanstate.h).
// The tags of the microscope list's signal-path entries that other lists read in the set's
// microscope or scanner list:
namespace microscope_tag {
constexpr std::int32_t kZSensitivity = 0x6044;
constexpr std::int32_t kSynthesizerClock = 0x6046;
constexpr std::int32_t kInSensitivity = 0x604a;
}  // namespace microscope_tag

// ---- data lists ----
// The data-list family (kinds 24, 28, 30, 32, 33 to 48, 53 to 59 and 69) is the list library's
// (PC/plists); the factory makes them through the makers it installs.

// ---- file lists ----
// The first list of a data-file header. It carries the version of the program that wrote the
// file and the header's length, and files the header's other lists by category.
class file_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 20;
    static constexpr std::int32_t kTagVersion = 0x7000;
    static constexpr std::int32_t kTagDataLength = 0x7003;
    static constexpr int kMaxDataLists = 10;

    explicit file_plist(parmlist* parent = nullptr) : parmlist(parent) { SetKind(kKind); }
    ~file_plist() override;

    // "Version" and "Data length".
    void InitParms() override;
    // Files a list read or made elsewhere in the slot of its category, as the header reader
    // does (a data list joins the data lists while there is room).
    void Place(parmlist* list);
    // Reads list blocks with this list as parent until the "File list end" header, which it
    // steps over; false when a block cannot be read or the text ends first.
    virtual bool ReadSubLists(heap* h, char*& cursor, const char* start, const char* end);

    std::uint32_t Version();
    std::int32_t DataLength();

    // The lists filed by ReadSubLists (they live in the heap given to it).
    parmlist* ListOfCategory(std::int32_t category) const;
    parmlist* DataList(int index) const;
    int DataListCount() const { return dataCount_; }

protected:
    std::uint8_t subListsRead_ = 0;

private:
    std::array<parmlist*, 15> byCategory_{};
    std::array<parmlist*, kMaxDataLists> data_{};
    int dataCount_ = 0;
};

QUILL_LIST_CLASS(sweep_file_plist, file_plist, 21);
QUILL_LIST_CLASS(ec_file_plist, file_plist, 49);
QUILL_LIST_CLASS(force_file_plist, file_plist, 52);
// Keeps the kind of its base.
class legacy_file_plist : public file_plist {
public:
    explicit legacy_file_plist(parmlist* parent = nullptr) : file_plist(parent) {}
    ~legacy_file_plist() override;
};
class v2_file_plist : public legacy_file_plist {
public:
    static constexpr std::int32_t kKind = 23;
    explicit v2_file_plist(parmlist* parent = nullptr) : legacy_file_plist(parent) {
        SetKind(kKind);
        subListsRead_ = 1;
    }
    ~v2_file_plist() override;
};
QUILL_LIST_CLASS(histogram_file_plist, legacy_file_plist, 27);
QUILL_LIST_CLASS(tip_file_plist, legacy_file_plist, 29);
QUILL_LIST_CLASS(section_plist, legacy_file_plist, 31);

// ---- force, sweep, vision, accessories ----
// The robot and cassette lists (kinds 67 and 81) are the list library's (PC/plists/robot.h).
// The force lists (kinds 50 and 51) and the force image lists (kinds 53 and 54) are the list
// library's (PC/plists/force.h, forcecal.h, forceimage.h).
class sweep_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 66;
    explicit sweep_plist(parmlist* parent = nullptr) : parmlist(parent) { SetKind(kKind); }
    ~sweep_plist() override;
    std::uint8_t flag = 0;
};
QUILL_LIST_CLASS(vision_plist, parmlist, 68);
// The fast-scan gain list (kind 80) is the list library's (PC/plists).
QUILL_LIST_CLASS(climara_plist, parmlist, 82);
QUILL_LIST_CLASS(univ_potentio_plist, parmlist, 83);

#undef QUILL_LIST_CLASS
