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
// The header set (ListSet, listset.h) is this layer's; the file-list classes of each kind are the
// data-file library's (PC/datafiles), which installs their makers.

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
