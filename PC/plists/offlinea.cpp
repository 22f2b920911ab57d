// Group A of the offline-analysis list: the display and plot settings, the analyses' settings and
// configuration-file names, the import and export folders and the filter, grain, roughness and
// cleaning settings, in file order.
#include <cstdint>

#include "PC/plists/offline.h"
#include "PC/plists/offlinerows.h"
#include "PC/plists/scan/rate.h"

using namespace offlinerows;
using plrows::Make;

namespace {

constexpr std::int32_t kTagSurfacePlotType = 0x107b;
constexpr std::int32_t kHeightPlot = 1;
constexpr std::int32_t kMixedPlot = 2;

// The surface plot's type, from the entry's own list; -1 without it.
std::int32_t SurfacePlotType(const parm& p) {
    auto* list = dynamic_cast<parmlist*>(p.OwningList());
    auto* type = dynamic_cast<parm_select*>(
        list != nullptr ? list->search(kTagSurfacePlotType, false) : nullptr);
    return type != nullptr ? type->get_value() : -1;
}

// "Illumination weight" applies only to a mixed plot.
class IlluminationWeightParm : public parm_long {
public:
    explicit IlluminationWeightParm(pi_list* list) : parm_long(list) {}
    bool HasValue() const override { return SurfacePlotType(*this) == kMixedPlot; }
};

// The light source's angles apply unless the plot shows heights alone; every knob count steps.
class LightAngleParm : public offlinerows::EveryCountParm {
public:
    explicit LightAngleParm(pi_list* list) : EveryCountParm(list) {}
    bool HasValue() const override { return SurfacePlotType(*this) != kHeightPlot; }
};

const char* const kIllumination[] = {"Top", "Right", "Front", "Left", "Back", nullptr};
const char* const kNewSize[] = {"128x128", "256x256", "512x512", nullptr};
const char* const kSurfacePlotType[] = {"Illuminate", "Height", "Mixed", nullptr};
const char* const kQuickPlotType[] = {"Illuminate", "Height", nullptr};
const char* const kTopViewType[] = {"Equal Area", "Illuminate", "Height", nullptr};
// The trailing blanks are part of the item texts, and of the file.
const char* const kThresholdDirection[] = {"Use Z >= ", "No thresholding", "Use Z < ", nullptr};
const char* const kThresholdFor[] = {"each line ", "the whole image", nullptr};
const char* const kLineShading[] = {"White", "Height", nullptr};
const char* const kPlotLabels[] = {"All", "Axes", "None", "Big Note", nullptr};
const char* const kSurfaceLabel[] = {"All", "Axes", "None", nullptr};
const char* const kSurfaceNote[] = {"Big", "Small", "None", nullptr};
const char* const kOnOff[] = {"On", "Off", nullptr};
const char* const kExportData[] = {"Power", "1D PSD", "1D isoPSD", "2D isoPSD", nullptr};

const Row kGroupA[] = {
    // Display, colour, plot, plane-fit, flatten, geometric and surface-plot settings.
    Int(0x1072, "Color table", nullptr, kNone, 0, 21, 2, Steps(1, 0, 1, 20, 1),
        &Make<color_table_scan>),
    Int(0x1073, "Color contrast", nullptr, kNone, -10, 10, 0, kUnit32),
    Choice(0x1074, "Illumination", nullptr, kIllumination, 0, 64),
    Int(0x1075, "Line spacing", nullptr, kNone, 2, 16, 2, kUnit32),
    Int(0x1076, "Color offset", nullptr, kNone, -120, 120, 0, Steps(1, 0, 1, 16)),
    Int(0x1077, "Pitch", nullptr, kDegree, 30, 60, 30, Steps(30, 0, 30, 64, 30)),
    Choice(0x1078, "New size", nullptr, kNewSize, 0, 64),
    Int(0x1079, "Rotation", nullptr, kNone, 0, 270, 0, Steps(90, 0, 90, 32, 90)),
    Int(0x107a, "Rotate image", nullptr, kNone, 0, 270, 0, Steps(90, 0, 90, 32, 90)),
    Choice(0x107b, "SP Plot Type", "Plot type", kSurfacePlotType, 0, 64),
    Choice(0x107c, "QSP Plot Type", "Plot type", kQuickPlotType, 1, 64),
    Choice(0x107d, "TV Plot Type", "Plot type", kTopViewType, 2, 64),
    Int(0x107e, "FFT Attenuation", "FFT attenuation band", kNone, 0, 16, 0, Steps(2, 0, 2, 32, 2)),
    Int(0x107f, "Planefit Manual order", nullptr, kNone, 0, 3, 1, kUnit32),
    Int(0x1080, "Planefit Auto order", nullptr, kNone, 0, 3, 1, kUnit32),
    Choice(0x1082, "Planefit Z threshold direction", nullptr, kThresholdDirection, 1, 100),
    Real(0x1081, "Planefit Z threshold percent", nullptr, kNone, 0, 100, 0, Steps(1, 0.1, 0.1, 10),
         4),
    Real(0x1083, "Planefit Z offset", nullptr, kNone, -1e12, 1e12, 0, kRate, 8),
    Real(0x1084, "Planefit Tilt", nullptr, kNone, -1e12, 1e12, 0, kRate, 8),
    Int(0x1085, "Flatten order", nullptr, kNone, 0, 3, 0, kUnit32),
    Choice(0x1086, "Flatten Z threshold direction", nullptr, kThresholdDirection, 1, 100),
    Real(0x1087, "Flatten Z threshold percent", nullptr, kNone, 0, 100, 0, Steps(1, 0.1, 0.1, 10),
         4),
    Choice(0x1088, "Find threshold for", nullptr, kThresholdFor, 1, 100),
    Int(0x1089, "Flatten warning", nullptr, kNone, 0, 1, 1, kUnit32),
    Int(0x108a, "Geometric hor size", "Hor size", kPercent, 1, 50, 1, kUnit32),
    Int(0x108b, "Geometric ver size", "Ver size", kPercent, 0, 50, 1, kUnit32),
    Choice(0x108c, "Line Shading", "Line plot shading", kLineShading, 0, 64),
    Choice(0x108d, "Plot labels", nullptr, kPlotLabels, 0, 64),
    Choice(0x108e, "Surface Plot Label", "Label", kSurfaceLabel, 0, 64),
    Choice(0x108f, "Surface Plot Note", "Note", kSurfaceNote, 0, 64),
    Choice(0x1090, "Surface Plot Target", "Target", kOnOff, 0, 64),
    Int(0x1091, "Surface plot rotation", "Rotation", kDegree, 0, 360, 0, Steps(1, 0, 1, 0),
        &Make<EveryCountParm>),
    Int(0x1092, "Surface plot pitch", "Pitch", kDegree, 0, 90, 0, Steps(1, 0, 1, 0),
        &Make<EveryCountParm>),
    Int(0x1093, "Illumination weight", nullptr, kNone, 0, 100, 100, Steps(1, 0, 1, 64),
        &Make<IlluminationWeightParm>),
    Int(0x1094, "Light source xz angle", "Light hor angle", kDegree, 0, 360, 0, Steps(1, 0, 1, 0),
        &Make<LightAngleParm>),
    Int(0x1095, "Light source xy angle", "Light vert angle", kDegree, 0, 90, 0, Steps(1, 0, 1, 0),
        &Make<LightAngleParm>),
    // Set-up texts of the depth, width and trench analyses.
    Text(0x1096, "DPR SetUp", nullptr, "."),
    Text(0x1097, "Analyze width setup", nullptr, "."),
    // Contrast enhancement.
    Int(0x1098, "Contrast enhance gain", "Contrast equalization", kNone, 0, 9, 0, kUnit),
    Int(0x1099, "Contrast enhance bg removal", "Background removal", kNone, 0, 9, 0, kUnit),
    Int(0x109a, "Contrast enhance neighborhood size", "Neighborhood size", kNone, 2, 64, 0,
        Steps(0, 1, 2, 20), &Make<NeighborhoodSizeParm>),
    // Bump analysis settings.
    Real(0x109b, "Wear Area", nullptr, kSquareMicron, 0, 1e12, 0, kRate),
    Real(0x109c, "Wear Depth", nullptr, kNm, 0, 1e12, 0, kRate),
    Int(0x109d, "Bump Type", nullptr, kNone, 0, 1, 0, kRate),
    Int(0x109e, "Bump Flatten Order", nullptr, kNone, 0, 1, 0, kRate),
    Int(0x109f, "Bump Flatten", nullptr, kNone, 0, 1, 0, kRate),
    Int(0x10a0, "Bump Planefit", nullptr, kNone, 0, 1, 1, kRate),
    Int(0x10a1, "Bump Constrain", nullptr, kNone, 0, 1, 0, kRate),
    // The analyses' current configuration-file names.
    Text(0x10a2, "Bump Config File", nullptr, "default.kestor"),
    Text(0x10a3, "Depth Config File", nullptr, "default.dep"),
    Text(0x10a4, "Bearing Config File", nullptr, "default.brg"),
    Text(0x10a5, "LDA Config File", nullptr, "default.lda"),
    Text(0x10a6, "Width Config File", nullptr, "default.wid"),
    Text(0x10a7, "Trench Config File", nullptr, "default.trn"),
    Text(0x10a8, "Grain Config File", nullptr, "default.grn"),
    Text(0x10a9, "Particle Config File", nullptr, "default.prt"),
    Text(0x10aa, "MFM TW Config File", nullptr, "default.mfm"),
    Text(0x10ab, "MSM TW Config File", nullptr, "default.msm"),
    Text(0x10ac, "Avg Grain Size Config File", nullptr, "default.agr"),
    Text(0x10ad, "Profiler Config File", nullptr, "default.prf"),
    Text(0x10ae, "CD/DVD Config File", nullptr, "default.cdd"),
    Text(0x10af, "step height Config File", nullptr, "default.stp"),
    Text(0x10b0, "auto step height Config File", nullptr, "default.ast"),
    Text(0x10b1, "calibration Config File", nullptr, "default.cal"),
    // Bearing, pit-measurement, threshold and peak settings.
    Real(0x10b2, "Bearing percentage", nullptr, kNone, 0, 100, 0, kFineRate),
    Int(0x10b6, "Do local plane fit", nullptr, kNone, 0, 1, 1, kRate),
    Int(0x10b7, "Do sub-pixel interpolation", nullptr, kNone, 0, 1, 1, kRate),
    Real(0x10b3, "% pixels to measure depth", nullptr, kNone, 0, 100, 0, kFineRate),
    Real(0x10b4, "% range to measure length", nullptr, kNone, 0, 100, 0, kFineRate),
    Real(0x10b5, "% window to measure angle", nullptr, kNone, 0, 100, 0, kFineRate),
    Real(0x10b8, "Percentage offset", nullptr, kNone, -100, 100, 0, kFineRate),
    Real(0x10b9, "Threshold Height", nullptr, kMicron, -1e19, 1e19, 0, kFineRate, 2),
    Real(0x10ba, "Substrate Depth", nullptr, kNone, -1e19, 1e19, 0, kFineRate),
    Real(0x10bb, "Min peak to peak", nullptr, kNm, 0, 1e19, 1, kRate),
    Real(0x10bc, "Highest peak", nullptr, kPercent, 0, 100, 1, kRate),
    Real(0x10bd, "Lowest peak", nullptr, kPercent, 0, 100, 1, kRate),
    Real(0x10c1, "Distance from peak", nullptr, kNm, -1e19, 1e19, 1, kRate),
    Real(0x10c2, "Percent peak to peak", nullptr, kPercent, -1e19, 1e19, 1, kRate),
    Real(0x10be, "Threshold 1", nullptr, kPercent, -1e19, 1e19, 1, kRate),
    Real(0x10bf, "Threshold 2", nullptr, kPercent, -1e19, 1e19, 1, kRate),
    Real(0x10c0, "Threshold 3", nullptr, kPercent, -1e19, 1e19, 1, kRate),
    Real(0x10c3, "Bearing ratio 1", nullptr, kNone, 0, 100, 0, kFineRate),
    Real(0x10c4, "Bearing ratio 2", nullptr, kNone, 0, 100, 0, kFineRate),
    Real(0x10c5, "Bearing ratio 3", nullptr, kNone, 0, 100, 0, kFineRate),
    Real(0x10c6, "Bearing ratio 4", nullptr, kNone, 0, 100, 0, kFineRate),
    Real(0x10c7, "Bearing ratio 5", nullptr, kNone, 0, 100, 0, kFineRate),
    Real(0x10c8, "Bearing ratio 6", nullptr, kNone, 0, 100, 0, kFineRate),
    // Single-axis filter and detrend.
    Real(0x10c9, "Filter size", nullptr, kNone, 0, 1e19, 0, Steps(0, 0.1, 0.001, 70), 0,
         &Make<FilterSizeParm>),
    Int(0x10ca, "filter", nullptr, kNone, 0, 1, 0, kUnit),
    Int(0x10cb, "#pixels", nullptr, kNone, 3, 0, 0, kUnit),
    Int(0x10cc, "direction", nullptr, kNone, 0, 1, 0, kUnit),
    Int(0x10cd, "units", nullptr, kNone, 0, 57, 0, kUnit),
    Int(0x10ce, "Detrend Eigenvalues", "Number of Eigenvalues", kNone, 1, 100, 1,
        Steps(0, 0, 1, 1)),
    // The image last subtracted, the import and export folders, the exported curve.
    Text(0x10cf, "Subtract image", nullptr, "."),
    Text(0x10d0, "Import/Export asc src", "Import/Export", "."),
    Text(0x10d1, "Import/Export asc dest", "Import/Export", "."),
    Text(0x10d2, "Import/Export asc ex dest", "Import/Export", "."),
    Text(0x10d3, "Import/Export ibm src", "Import/Export", "."),
    Text(0x10d4, "Import/Export ibm dest", "Import/Export", "."),
    Text(0x10d5, "Import/Export pro src", "Import/Export", "."),
    Text(0x10d6, "Import/Export pro dest", "Import/Export", "."),
    Text(0x10d7, "Import/Export tiff src", "Import/Export", "."),
    Text(0x10d8, "Import/Export tiff dest", "Import/Export", "."),
    Text(0x10d9, "Import/Export tiff ex dest", "Import/Export", "."),
    Text(0x10da, "Export jpeg ex dest", "Import/Export", "."),
    Choice(0x10db, "Export data", nullptr, kExportData, 0, 64),
    // Grain analysis.
    Int(0x10dc, "boundary grains", nullptr, kNone, 0, 1, 0, Steps(1, 0, 1, 1)),
    Int(0x10dd, "erode n-hood", nullptr, kNone, 3, 512, 0, kUnit),
    Int(0x10de, "dilate n-hood", nullptr, kNone, 3, 512, 0, kUnit),
    Int(0x10df, "erode pix", nullptr, kNone, 1, 262144, 0, kUnit),
    Int(0x10e0, "dilate pix", nullptr, kNone, 1, 262144, 0, kUnit),
    // Roughness options, the step tutorial and the cleaning cut-offs.
    Int(0x10e1, "rough peak on", nullptr, kNone, 0, 1, 0, kUnit),
    Real(0x10e2, "rough peak threshold", nullptr, kNone, 0, 1000000, 100, kUnit),
    Int(0x10e3, "rough peak type", nullptr, kNone, 0, 10, 0, kUnit),
    Int(0x10e4, "rough peak ref", nullptr, kNone, 0, 10, 0, kUnit),
    Real(0x10e5, "rough area threshold", nullptr, kNone, 0, 1000000, 10, kUnit),
    Int(0x10e6, "rough area threshold on", nullptr, kNone, 0, 1, 0, kUnit),
    Int(0x10e7, "rough area type", nullptr, kNone, 0, 10, 0, kUnit),
    Int(0x10e8, "rough area ref", nullptr, kNone, 0, 10, 0, kUnit),
    Int(0x10e9, "rough summit on", nullptr, kNone, 0, 1, 0, kUnit),
    Real(0x10ea, "rough summit threshold", nullptr, kNone, 0, 1000000, 10, kUnit),
    Int(0x10eb, "rough summit type", nullptr, kNone, 0, 10, 0, kUnit),
    Real(0x10ec, "rough summit cutoff threshold", nullptr, kNone, 0, 1000000, 10, kUnit),
    Int(0x10ed, "rough summit cutoff type", nullptr, kNone, 0, 10, 0, kUnit),
    Int(0x10ee, "rough summit cutoff ref", nullptr, kNone, 0, 10, 0, kUnit),
    Int(0x10ef, "rough summit display on", nullptr, kNone, 0, 1, 0, kUnit),
    Int(0x10f0, "rough zero on", nullptr, kNone, 0, 1, 0, kUnit),
    Int(0x10f1, "step turorial on", "step tutorial on", kNone, 0, 1, 1, kUnit),
    Real(0x10f2, "Spike cutoff", nullptr, kNm, 0, 1e12, 0, kRate),
    Real(0x10f3, "Spike cut off", nullptr, kNone, 1e-12, 1e12, 3, kRate),
    Int(0x10f4, "Do Spikes", nullptr, kNone, 0, 1, 1, kUnit32),
    Real(0x10f5, "Streak cut off", nullptr, kNone, 1e-12, 1e12, 3, kRate),
    Int(0x10f6, "Do Streaks", nullptr, kNone, 0, 1, 1, kUnit32),
};

}  // namespace

std::span<const Row> OfflineParms::GroupA() { return kGroupA; }
