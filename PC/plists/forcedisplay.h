// The display entries of the force image lists: how a captured force curve is shown and scaled.
// The magnifications are factors over the list's Z scale (or its curve scale); the display mode
// names its views after the channel's data type; the separation scale is a length; the force
// offset is a data count shown in volts, nm or degrees through the channel's Z scale (files from
// version 4.30 on carry the scaling in the Z scale itself); the Z display of older files is a Z
// position marker; the deflection Z scale of older files shows force through the spring constant.
#pragma once
#include <cstdint>
#include <string>

#include "PC/params/parm.h"
#include "PC/plists/datatypes.h"
#include "PC/plists/forceheight.h"

class dadi_force_image_plist;
class parmlist;

namespace forcedisplay {

// Files from this version on carry their hardware scaling in the Z scale.
constexpr std::uint32_t kVersionZScaleScaling = 0x04300000;

dadi_force_image_plist* ImageListOf(const parm& p);
// The owning list's header set's scan list; null without one.
parmlist* ScanListOf(const parm& p);
// A selection's index in a list (-1 without the list or the entry).
std::int32_t ChoiceIndex(parmlist* list, std::int32_t tag);
// The data-type code of the owning list (93 without a data type).
std::int32_t DataTypeCodeOf(const parm& p);
// The version of the owning list's file (0 without a file list).
std::uint32_t FileVersionOf(const parm& p);

}  // namespace forcedisplay

// "Z magnify force": a factor over the list's Z scale.
class ZMagnifyForceParm : public parm_float {
public:
    explicit ZMagnifyForceParm(pi_list* list) : parm_float(list) {}
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    void UnitsText(char* buffer, int kind) override;
    void CopyLabel(char* buffer) const override;

private:
    parm_float* Scale() const;
};

// "Z magnew force": the force plot's magnification over the list's curve scale.
class ZMagnewForceParm : public ForcePlotMagnifyParm {
public:
    explicit ZMagnewForceParm(pi_list* list) : ForcePlotMagnifyParm(list) {}

protected:
    parm_float* PlotScale() const override;
};

// "Force display mode" (label "Display mode"): the views are named after the data type.
class ForceDisplayModeParm : public parm_select {
public:
    static constexpr std::int32_t kNormal = 0;
    static constexpr std::int32_t kForceK = 2;
    static constexpr std::int32_t kIndent = 3;
    static constexpr std::int32_t kAmpl = 4;
    static constexpr std::int32_t kVolume = 5;

    explicit ForceDisplayModeParm(pi_list* list) : parm_select(list) {}
    // "Def v Z", "Def v Sep", "Frc v Sep", ... for a deflection channel.
    std::string ViewText(std::int32_t index);
    void FormatValue(char* buffer, std::int32_t index) override;
    void CurrentText(char* buffer) override;
    // One item per call by the count's sign, round the six, passing over "Volume".
    void TempStep(std::int32_t steps) override;
};

// "Separation scale": a length in nm, shown in µm from 1000 nm on.
class SeparationScaleParm : public parm_float {
public:
    explicit SeparationScaleParm(pi_list* list) : parm_float(list) {}
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    int CutUnits(char* text) override;
};

// "Force offset": a data count; the list's Z offset.
class ForceOffsetParm : public parm_float {
public:
    explicit ForceOffsetParm(pi_list* list) : parm_float(list) {}
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    int CutUnits(char* text) override;

private:
    // The offset in volts and in its physical units (nm, or degrees in the degree view).
    struct Measures {
        bool volts = false;
        double voltsValue = 0;
        bool physical = false;
        double physicalValue = 0;
        bool degrees = false;
    };
    Measures Measure(double counts);
    Measures MeasureNew(double counts);
    Measures MeasureOld(double counts);
    // The stored count of a value in kind 6, 22 or 30; false when it cannot be had.
    bool CountsOf(double value, int kind, double& counts);
};

// "Z display" of older force files: a Z position marker held in Z counts.
class ZDisplayMarkParm : public parm_float {
public:
    explicit ZDisplayMarkParm(pi_list* list) : parm_float(list) {}
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    float Max() override;

private:
    // Volts and nm per Z count; false (logged) when the file cannot give them.
    bool Factors(double& volts, double& nm);
};

// "Graph range": the single Z scale of older force files; read, never written.
class GraphRangeParm : public parm_float {
public:
    explicit GraphRangeParm(pi_list* list) : parm_float(list) { SetHidden(true); }
};

// "Z scale defl" of older force files: shows nN through the spring constant in the "Force K"
// view of a metric, non-contact file.
class DeflScaleForceParm : public ZScaleHwParm {
public:
    explicit DeflScaleForceParm(pi_list* list) : ZScaleHwParm(list, Signal::Defl) {}
    float get_value(int kind) override;
    int UnitsIndex(int kind) override;

private:
    bool ForceView();
};

// "Volume scale": the deflection Z scale under its own name.
parm* MakeVolumeScale(pi_list* list);
