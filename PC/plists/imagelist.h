// The image, scope-image and line lists of the data-list family. The signal-bound image list
// (`dadi_image_plist`, kinds 35 and 56) is what this program writes: its channel and Z scale come
// from the signal configuration. The old image list (`old_image_plist`, kinds 34 and 55, read
// also under the older kinds 38-42 and 57-59) reads the sections of older files, keeps a Z-scale
// entry per kind of data and completes a section from its file's scan list right after reading
// it. The line list (kind 37) carries the samples per line and a Z magnification.
#pragma once
#include <cstdint>
#include <span>

#include "PC/plists/datalist.h"

class dadi_image_plist : public data_plist {
public:
    dadi_image_plist(parmlist* parent, std::int32_t kind);
    ~dadi_image_plist() override;

    // The attach hook: the data adapter of the list's variant.
    void InitExtra() override;
    // The base entries, then the image entries.
    void InitParms() override;
    // The live build: entries, the signal-bound entries, and the four entries shared with the
    // file's scan list.
    void InitParmsRealtime() override;
    // A section without its Z scale ("\@...Z scale" line) is a failed read of the file.
    int ReadText(const char*& cursor, const char* start, const char* end) override;
    // The image lines, then the file list's engage position on instruments of microscope
    // choice 5 and above.
    std::string Summary() override;

    // The file list's "Engage X Pos" and "Engage Y Pos".
    static constexpr std::int32_t kTagFileEngageX = 0x7007;
    static constexpr std::int32_t kTagFileEngageY = 0x7008;

    void InitImageParms();
    // "Samps/line", "Number of lines", "Scan size" and "Aspect ratio" become the scan list's.
    void ShareScanEntries();
    // Carries the data type and Z scale into live channel n; only the old list has any.
    virtual void TransferOldImagePlist(int channel);

    static std::span<const plrows::Row> ImageRows();

protected:
    // The title, scan size, scan rate, samples per line, data type and Z magnification lines.
    std::string ImageSummary();
};

class old_image_plist : public dadi_image_plist {
public:
    old_image_plist(parmlist* parent, std::int32_t kind);
    ~old_image_plist() override;

    void InitExtra() override;
    // The image entries, the old-form data type, "Z magnify image" and the Z-scale entries.
    void InitParms() override;
    // Reads the section, then completes it from the file's scan list; a file that lacks what a
    // completion step needs is a failed read (the debug log says what was missing).
    int ReadText(const char*& cursor, const char* start, const char* end) override;
    void RekeyZScales() override {}
    // The image lines only, without the engage position.
    std::string Summary() override;

    parm* z_scale() override;
    parm* ZScaleOrNull() override;
    parm* stored_z_scale() override;
    parm* type_z_scale() override;
    // The Z-scale entry of a data type ("Z scale off" for a type that has none); null when the
    // list lacks it.
    parm* z_scale_for_type(std::int32_t code);
    void TransferOldImagePlist(int channel) override;

    static std::span<const plrows::Row> OldRows();

private:
    // Completion steps; false with the debug text when the file lacks what a step needs.
    bool Complete();
};

class line_plist : public data_plist {
public:
    static constexpr std::int32_t kKind = 37;
    explicit line_plist(parmlist* parent = nullptr, std::int32_t kind = kKind);
    ~line_plist() override;
    void InitParms() override;
};

// Entry classes of the family used by other lists (plot lists, legacy conversions).
class SampsLineTwoParm : public parm_long {
public:
    explicit SampsLineTwoParm(pi_list* list) : parm_long(list) {}
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    std::int32_t Second() const { return second_; }

private:
    std::int32_t second_ = 0;
};

// The conversion of old image lists into the live ones, installed into the capture set.
void InstallOldImageTransfer();
