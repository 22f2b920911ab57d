// The force image lists: the data-list section of each channel of a force-curve capture, carrying
// besides the data list's entries what the curve needs for display - the display mode, spring
// constant, separation scale, force offset, graph function with its spectroscopy ranges, and the
// force Z scales. `dadi_force_image_plist` (kind 54, "Dadi force image list") is the form this
// program writes, its channel and Z scale bound to the signal configuration; `force_image_plist`
// (kind 53, "Force image list") reads older force files, with one Z-scale entry per kind of data
// and a single "Graph range" that it converts on reading.
//
// The live builds share entries with the current force list (Pforce): the samples per curve,
// the Z scan size and Z display, and its ramp channel selection under the ramp tags, so that a
// search of the image list for a ramp entry gets the selected channel's.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "PC/plists/datalist.h"
#include "PC/plists/rows.h"

class ListSet;
class parm_float;
class parm_select;

class dadi_force_image_plist : public data_plist {
public:
    static constexpr std::int32_t kKind = 54;
    static constexpr std::int32_t kTagGraphFunction = 0x202e;
    static constexpr std::int32_t kTagSmoothing = 0x202f;
    static constexpr std::int32_t kTagScopeCoupling = 0x2030;
    static constexpr std::int32_t kTagDisplayMode = 0x2031;
    static constexpr std::int32_t kTagSpringConstant = 0x2032;
    static constexpr std::int32_t kTagSeparationScale = 0x2033;
    static constexpr std::int32_t kTagForceOffset = 0x2034;
    static constexpr std::int32_t kTagZMagnewForce = 0x1034;
    static constexpr std::int32_t kTagBoundBase = 0x10005000;
    static constexpr std::int32_t kTagZScanSize = 0x10005001;
    static constexpr std::int32_t kTagRampChannel = 0x10005003;
    static constexpr std::int32_t kTagRampSize = 0x10005004;
    static constexpr std::int32_t kTagRampOffset = 0x10005005;
    static constexpr std::int32_t kTagRampBegin = 0x10005006;
    static constexpr std::int32_t kTagRampEnd = 0x10005007;
    static constexpr std::int32_t kTagZDisplay = 0x10005010;
    // The spectroscopy range of each graph function ("i", "dli/dlv", "dli/dv", "di/dv",
    // "log(i)").
    static constexpr std::array<std::int32_t, 5> kStsRangeTags = {0x102f, 0x1031, 0x1032, 0x1033,
                                                                  0x1030};

    explicit dadi_force_image_plist(parmlist* parent = nullptr);
    ~dadi_force_image_plist() override;

    // The data list's dynamic tag; else a bound name of the force lists (exact case) at its
    // fixed tag; else 0.
    std::int32_t DynamicTag(const char* tag) override;
    // The data reader behind the list's two data operations.
    void InitExtra() override;
    // The data list's entries, then the force display and spectroscopy entries.
    void InitParms() override;
    // The file build, the signal-bound entries, then the entries shared with Pforce.
    void InitParmsRealtime() override;
    // The data list's signal-bound entries, and an "FV scale" and "Volume offset" per channel of
    // the force groups.
    virtual void InitBoundParms();
    // The data list's re-tag, then entries read under a bound name ("Ramp size 3") go under
    // the name's fixed tag.
    void RekeyZScales() override;
    std::string Summary() override;
    parm* z_offset() override;

    // ---- the force operations ----
    virtual parm* z_scan_size();
    // The bound "Ramp size" when the list holds one, else the Z scan size.
    parm* ramp_size();
    parm* ramp_offset();            // fatal without it
    parm* ramp_begin();             // null without it
    parm* ramp_end();               // null without it
    virtual parm* z_display();      // fatal without it
    parm* z_magnew_force();         // fatal without it
    parm* sts_range(int function);  // null without it (or for a function outside 0..4)
    // What the curve's Z axis is read in: the Z scale, or for current curves (and while the set
    // takes dynamic lists and the Z scale holds no value) the graph function's range.
    parm* CurveScale();
    // The same, null where the list lacks the entry (a file without its Z scale line).
    parm* CurveScaleOrNull();

    // Converts recorded 16-bit samples into display values of the list's graph function: the
    // gain is 16.16 fixed point, lower and upper bound the display range. In an AFM mode the
    // samples are only scaled. Counts of 0 or less leave the destination alone.
    void ConvertCurve(std::int16_t* destination, const std::int16_t* source, std::int32_t n,
                      std::int32_t offset, std::int32_t gain, std::int16_t lower,
                      std::int16_t upper);

    // The header set's lists; null without them.
    ListSet* Set() const;
    parmlist* SetForceList() const;
    parmlist* SetDataListAt(int index) const;

    // The rows of the file build after the data list's base rows, for the goldens.
    static std::span<const plrows::Row> Rows();

protected:
    // Shares Pforce's entries (live builds); logs and leaves the tag empty where Pforce lacks
    // one.
    void ShareForceEntry(std::int32_t forceTag, std::int32_t tag, bool alias);
    std::int32_t DataTypeCode();
    // The Z offset the curve conversion subtracts; null without one.
    virtual parm* ZOffsetOrNull() { return search(kTagZOffset, false); }
};

class force_image_plist : public dadi_force_image_plist {
public:
    static constexpr std::int32_t kKind = 53;
    static constexpr std::int32_t kTagGraphRange = 0x201d;

    explicit force_image_plist(parmlist* parent = nullptr);
    ~force_image_plist() override;

    void InitExtra() override;
    void InitParms() override;
    // As the file build, but with the image samples per line, no Z scan size, and Pforce's
    // volume offset, Z display and Z direction.
    void InitParmsRealtime() override;
    // Reads the section; an older file's "Graph range" becomes the range of the Z scale its
    // data type chooses.
    int ReadText(const char*& cursor, const char* start, const char* end) override;
    void RekeyZScales() override {}
    std::string Summary() override;
    // The Z scan size, the force list's scan rate and the Z magnification.
    std::array<parm*, 3> SummaryParms();

    parm* z_scale() override;
    parm* ZScaleOrNull() override;
    parm* z_offset() override;
    parm* z_scan_size() override;
    parm* z_display() override;

    static std::span<const plrows::Row> OldRows();

protected:
    parm* ZOffsetOrNull() override;

private:
    // The Z-scale entry of the list's data type; logs "old zscale not found" and answers
    // "Z scale" for a type without one.
    parm* ZScaleOfType(bool abort);
    void BuildOld(bool live);
};

// Lets the list factory make the force image lists (kinds 53 and 54).
void InstallForceImageKinds();
