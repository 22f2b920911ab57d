// The data-list family: the header list that describes one block of a data file (one image,
// scope trace, line or plot). `data_plist` holds the entries every block carries (where its bytes
// lie, sample width, data type, note, plane fit, frame direction, stage position, profile) and
// what every member shares: the fall-back search into the file's scan and microscope lists, the
// tags of dynamic (signal-configuration) parameters, the signal-bound "Image Data" channel
// selection with a Z scale and Z offset per channel, and the Z-scale access.
//
// Tags are the family's: a tag names the same entry in whichever list holds it (0x2000-0x2038
// header entries, 0x100010cd the channel and data type, 0x10003000-0x10003004 "Z scale",
// "Z magnify", "Z offset", "FV scale", "Volume offset"). Each list's text form is also a file
// format: its entries, in the builder's order, are the lines of a header section.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "PC/params/parmlist.h"
#include "PC/plists/rows.h"

class DadiParmSelect;
class parm_float;
class parm_long;
class parm_select;
class parm_text;
class data_plist;

// The plane removed from a block: slopes along X and Y and an offset, in data counts, and the
// order flag (0 or 2). Written "%g %g %g %hd"; read from four corner values and a flag, or from
// three reals and the flag.
class PlaneFitParm : public parm {
public:
    explicit PlaneFitParm(pi_list* list);
    struct Plane {
        double slopeX = 0;
        double slopeY = 0;
        double offset = 0;
        std::int32_t order = 0;
    };

    int Type() const override { return 0; }
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    bool SaveState(char*& cursor, const char* end) override;
    bool RestoreState(const char*& cursor, const char* end) override;
    // The offset in physical units (label "Offset").
    void Format(char* valueText, int selector, char* unitsText, char* labelText) override;
    void DumpLine(char* buffer) override;

    const Plane& Value() const { return plane_; }
    // Replaces the record whole, marking the entry changed and set.
    void SetRaw(const Plane& plane);

private:
    // The offset in the Z scale's units of the selector, and that units index; 0 without a Z
    // scale in counts.
    double OffsetIn(int selector, int& units);
    Plane plane_;
};

// The adapter through which a list hands its data blocks to the data-file code, in one of four
// variants by list and kind. Its operations belong to the data-file layer; until it comes they do
// nothing and say so once.
class DataAdapter {
public:
    DataAdapter(data_plist* list, int variant) : list_(list), variant_(variant) {}
    virtual ~DataAdapter() = default;
    virtual int Adapt(void* data, int mode);
    virtual int Process(int argument);
    void SetContext(void* context) { context_ = context; }
    void* Context() const { return context_; }
    int Variant() const { return variant_; }

private:
    data_plist* list_;
    int variant_;
    void* context_ = nullptr;
};

// Accessors of the family: name, tag, whether a missing entry is the search failure.
#define QUILL_DATA_ACCESSORS(X)                          \
    X(data_offset, 0x2000, true)                         \
    X(data_length, 0x2001, true)                         \
    X(bytes_pixel, 0x2002, true)                         \
    X(start_context, 0x2003, true)                       \
    X(data_type, 0x2004, true)                           \
    X(do_zoffder, 0x2005, true)                          \
    X(note, 0x2006, true)                                \
    X(plane_fit, 0x2007, true)                           \
    X(frame_direction, 0x2008, true)                     \
    X(stage_x, 0x2009, true)                             \
    X(stage_y, 0x200a, true)                             \
    X(stage_type, 0x200b, true)                          \
    X(profile_length, 0x200c, true)                      \
    X(profile_speed, 0x200d, true)                       \
    X(samps_line, 0x200e, true)                          \
    X(number_of_lines, 0x200f, true)                     \
    X(aspect_ratio, 0x2010, true)                        \
    X(scan_size, 0x2011, true)                           \
    X(scan_line, 0x2012, true)                           \
    X(line_direction, 0x2013, true)                      \
    X(highpass, 0x2014, true)                            \
    X(lowpass, 0x2015, true)                             \
    X(realtime_planefit, 0x2016, true)                   \
    X(offline_planefit, 0x2017, true)                    \
    X(valid_data_start_x, 0x2018, true)                  \
    X(valid_data_start_y, 0x2019, true)                  \
    X(valid_data_len_x, 0x201a, true)                    \
    X(valid_data_len_y, 0x201b, true)                    \
    X(z_scale_range, 0x201c, true)                       \
    X(z_scale_old, 0x201d, true)                         \
    X(z_scale_off, 0x201e, false)                        \
    X(z_scale_height, 0x201f, false)                     \
    X(z_scale_auxa, 0x2020, false)                       \
    X(z_scale_auxb, 0x2021, false)                       \
    X(z_scale_auxc, 0x2022, false)                       \
    X(z_scale_auxd, 0x2023, false)                       \
    X(z_scale_current, 0x2024, false)                    \
    X(z_scale_defl, 0x2025, false)                       \
    X(z_scale_ampl, 0x2026, false)                       \
    X(z_scale_phase, 0x2027, false)                      \
    X(z_scale_freq, 0x2028, false)                       \
    X(z_scale_pot, 0x2029, false)                        \
    X(z_scale_thermal, 0x202a, false)                    \
    X(x_start_offset_image, 0x202c, true)                \
    X(ramp_channel, 0x202d, true)                        \
    X(graph_function, 0x202e, true)                      \
    X(smoothing_filter, 0x202f, true)                    \
    X(scope_coupling, 0x2030, true)                      \
    X(force_display_mode, 0x2031, true)                  \
    X(spring_constant, 0x2032, true)                     \
    X(separation_scale, 0x2033, true)                    \
    X(force_offset, 0x2034, true)                        \
    X(tip_x_width_correction_factor, 0x2035, true)       \
    X(tip_y_width_correction_factor, 0x2036, true)       \
    X(tip_x_width_correction_factor_sigma, 0x2037, true) \
    X(tip_y_width_correction_factor_sigma, 0x2038, true) \
    X(image_data, 0x100010cd, true)                      \
    X(z_magnify, 0x10003001, true)

class data_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 33;
    static constexpr std::int32_t kTagImageData = 0x100010cd;
    static constexpr std::int32_t kTagZScale = 0x10003000;
    static constexpr std::int32_t kTagZMagnify = 0x10003001;
    static constexpr std::int32_t kTagZOffset = 0x10003002;
    static constexpr std::int32_t kTagFVScale = 0x10003003;
    static constexpr std::int32_t kTagVolumeOffset = 0x10003004;
    static constexpr std::int32_t kSoftChannelTagBase = 0x10001000;

    explicit data_plist(parmlist* parent = nullptr, std::int32_t kind = kKind);
    ~data_plist() override;

    // The list itself, then the file's scan list, then its microscope list.
    parm* find(const char* tag, std::int32_t index) override;
    parm* FindForRead(const char* tag) override;
    // A soft-channel keyword: 0x10001000 + its id; one of the five Z names: 0x10003000 + its
    // place; else 0.
    std::int32_t DynamicTag(const char* tag) override;
    // The base entries 0x2000-0x200d.
    void InitParms() override;

    // The signal-bound "Image Data" selection with its Z magnify and per-channel Z scale and
    // Z offset entries.
    void InitDadiParms();
    int AdaptData(void* data, int mode);
    int ProcessData(int argument);
    void SetAdapterContext(void* context);
    DataAdapter* Adapter() const { return adapter_.get(); }
    // Files Z-scale entries read as dynamic parameters under their family tags.
    virtual void RekeyZScales();
    // The summary text: the title line (the image lists add theirs).
    virtual std::string Summary();

    // The Z-scale entries; a list without one is an internal fault (fatal) - readers check
    // with HasZScale first.
    virtual parm* z_scale();
    virtual parm* stored_z_scale() { return z_scale(); }
    virtual parm* type_z_scale() { return z_scale(); }
    virtual parm* z_offset();
    parm* z_scale_volume();
    parm* volume_offset();
    bool HasZScale() { return ZScaleOrNull() != nullptr; }
    virtual parm* ZScaleOrNull() { return search(kTagZScale, false); }

    bool IsSquare();
    bool IsValidSquare();
    // The analysis code looks for the valid-data window only where this is set.
    bool ValidDataFlag() const { return validData_; }
    std::uint8_t ByteFlag() const { return byteFlag_; }

    // The file's companion lists (null when the list has no file parent or the file lacks one).
    parmlist* FileScanList() const;
    parmlist* FileMicroscopeList() const;
    parmlist* FileControllerList() const;

#define QUILL_DATA_ACCESSOR(name, tag, abort) parm* name();
    QUILL_DATA_ACCESSORS(QUILL_DATA_ACCESSOR)
#undef QUILL_DATA_ACCESSOR

    // The base entries' rows and the accessor names, for the goldens and the name check.
    static std::span<const plrows::Row> BaseRows();
    static std::span<const plrows::AccessorTag> Accessors();

protected:
    void SetValidData(bool on) { validData_ = on; }
    void SetByteFlag(std::uint8_t flag) { byteFlag_ = flag; }
    void MakeAdapter(int variant);
    // For every user input of the image groups: its scale and offset entries (made once per
    // signal name, owned by the list) associated with the channel selection under the two
    // tags, for the signal and its main and interleave counterparts.
    void BindChannelScales(DadiParmSelect& select, std::int32_t scaleTag, const char* scaleName,
                           std::int32_t offsetTag, const char* offsetName);
    int mainGroup_ = 199;
    int interGroup_ = 200;

private:
    std::unique_ptr<DataAdapter> adapter_;
    bool validData_ = false;
    std::uint8_t byteFlag_ = 1;
};

// The list of a kind that exists only in older files or other subsystems' code (kinds 24, 28,
// 30, 32, 36, 69): the base entries and the kind; their own entries come with their
// subsystems.
class legacy_data_plist : public data_plist {
public:
    legacy_data_plist(parmlist* parent, std::int32_t kind) : data_plist(parent, kind) {}
    ~legacy_data_plist() override;
};
