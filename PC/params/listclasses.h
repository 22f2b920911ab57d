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
QUILL_LIST_CLASS(ec_potentio_plist, parmlist, 7);
QUILL_LIST_CLASS(ec_program_plist, parmlist, 8);
QUILL_LIST_CLASS(ec_segment_plist, parmlist, 9);
QUILL_LIST_CLASS(ec_potentio_stm_plist, ec_potentio_plist, 10);
QUILL_LIST_CLASS(ec_potentio_afm_plist, ec_potentio_plist, 11);

// ---- microscope and scanner ----
class parm_long;
class parm_select;
class parm_float;
class parm_text;

// A scanner file (".scn") in the equipment directory.
class scanner_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 73;
    static constexpr std::int32_t kTagScannerType = 0x6000;
    static constexpr std::int32_t kTagSerialNumber = 0x6001;
    static constexpr std::int32_t kTagLinearizationLoop = 0x6033;
    explicit scanner_plist(parmlist* parent = nullptr) : parmlist(parent) { SetKind(kKind); }
    ~scanner_plist() override;
    // "Scanner type", "Serial number" and "Linearization loop" ("Open" or "Closed"; the stored
    // choice as it is: which controllers close the loop is the scan set-up's business).
    void InitParms() override;
    // The equipment directory, as the equipment list takes it.
    void Directory(DirName& out) override;
    parm_long* scanner_type();
    parm_text* serial_number();
    parm_select* linearization_loop();
};

// The microscope list of old equipment files.
class microscope_plist : public scanner_plist {
public:
    static constexpr std::int32_t kKind = 3;
    static constexpr std::int32_t kTagZSensitivity = 0x6044;
    static constexpr std::int32_t kTagIsFM = 0x6047;
    static constexpr std::int32_t kTagIsLinear = 0x6048;
    explicit microscope_plist(parmlist* parent = nullptr) : scanner_plist(parent) {
        SetKind(kKind);
    }
    ~microscope_plist() override;
    // The scanner list's parameters and "Z sensitivity" (nm/V), "Is FM", "Is Linear".
    void InitParms() override;
    parm_float* z_sensitivity();
    parm_long* is_fm();
    parm_long* is_linear();
};

// ---- data lists ----
class data_plist : public parmlist {
public:
    explicit data_plist(parmlist* parent = nullptr) : parmlist(parent) {}
    ~data_plist() override;
    // The analysis code tests the second flag before it looks for a units selection.
    std::uint8_t flag1 = 1;
    std::uint8_t flag2 = 0;
};

class old_image_plist : public data_plist {
public:
    old_image_plist(parmlist* parent, std::int32_t kind) : data_plist(parent) { SetKind(kind); }
    ~old_image_plist() override;
};

class dadi_image_plist : public data_plist {
public:
    dadi_image_plist(parmlist* parent, std::int32_t kind) : data_plist(parent) { SetKind(kind); }
    ~dadi_image_plist() override;
};

class v2_image_plist : public data_plist {
public:
    static constexpr std::int32_t kKind = 24;
    explicit v2_image_plist(parmlist* parent = nullptr) : data_plist(parent) {
        SetKind(kKind);
        flag2 = 1;
    }
    ~v2_image_plist() override;
};

QUILL_LIST_CLASS(line_plist, data_plist, 37);
// Keeps the kind of its base.
class legacy_line_plist : public line_plist {
public:
    explicit legacy_line_plist(parmlist* parent = nullptr) : line_plist(parent) {}
    ~legacy_line_plist() override;
};
QUILL_LIST_CLASS(histogram_line_plist, legacy_line_plist, 28);
QUILL_LIST_CLASS(tip_line_plist, legacy_line_plist, 30);
QUILL_LIST_CLASS(section_line_plist, legacy_line_plist, 32);
QUILL_LIST_CLASS(dadi_sweep_image_plist, data_plist, 36);
QUILL_LIST_CLASS(ec_plot_i_t_plist, data_plist, 43);
QUILL_LIST_CLASS(ec_plot_v_t_plist, data_plist, 44);
QUILL_LIST_CLASS(ec_stm_plot_i_t_plist, data_plist, 45);
QUILL_LIST_CLASS(ec_afm_plot_i_t_plist, data_plist, 46);
QUILL_LIST_CLASS(ec_stm_plot_v_t_plist, data_plist, 47);
QUILL_LIST_CLASS(ec_afm_plot_v_t_plist, data_plist, 48);
QUILL_LIST_CLASS(force_image_plist, data_plist, 53);
QUILL_LIST_CLASS(dadi_force_image_plist, data_plist, 54);
QUILL_LIST_CLASS(vision_image_plist, data_plist, 69);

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

// ---- force, sweep, robot, vision, accessories ----
QUILL_LIST_CLASS(dadi_force_plist, parmlist, 51);
QUILL_LIST_CLASS(force_cal_plist, dadi_force_plist, 50);
class sweep_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 66;
    explicit sweep_plist(parmlist* parent = nullptr) : parmlist(parent) { SetKind(kKind); }
    ~sweep_plist() override;
    std::uint8_t flag = 0;
};
QUILL_LIST_CLASS(robot_plist, parmlist, 67);
QUILL_LIST_CLASS(vision_plist, parmlist, 68);
QUILL_LIST_CLASS(fast_scan_plist, parmlist, 80);
QUILL_LIST_CLASS(cassette_plist, parmlist, 81);
QUILL_LIST_CLASS(climara_plist, parmlist, 82);
QUILL_LIST_CLASS(univ_potentio_plist, parmlist, 83);

#undef QUILL_LIST_CLASS
