#include "PC/offline/limits.h"

#include <array>

#include "PC/plists/offline.h"
#include "System/debug.h"

namespace {

// One result's record as the offline list's getters give it.
struct Record {
    const char* name;
    parm_float* (OfflineParms::*min)();
    parm_float* (OfflineParms::*max)();
    parm_float* (OfflineParms::*percent)();
    parm_long* (OfflineParms::*usePercent)();
};

using P = OfflineParms;

constexpr Record kRoughness[] = {
    {"Img. Mean", &P::imMeanMin, &P::imMeanMax, &P::imMean, &P::useImMean},
    {"Img. Raw mean", &P::imRMeanMin, &P::imRMeanMax, &P::imRMean, &P::useImRMean},
    {"Img. Rms (Rq)", &P::imRMSMin, &P::imRMSMax, &P::imRMS, &P::useImRMS},
    {"Img. Ra", &P::imRAMin, &P::imRAMax, &P::imRA, &P::useImRA},
    {"Img. Rmax", &P::imRmaxMin, &P::imRmaxMax, &P::imRmax, &P::useImRmax},
    {"Img. Srf. area", &P::imSurfAreaMin, &P::imSurfAreaMax, &P::imSurfArea, &P::useImSurfArea},
    {"Img. Srf. area diff", &P::imSurfAreaDifMin, &P::imSurfAreaDifMax, &P::imSurfAreaDif,
     &P::useImSurfAreaDif},
    {"Mean", &P::meanMin, &P::meanMax, &P::mean, &P::useMean},
    {"Raw mean", &P::rMeanMin, &P::rMeanMax, &P::rMean, &P::useRMean},
    {"Rms (Rq)", &P::rMSMin, &P::rMSMax, &P::rMS, &P::useRMS},
    {"Mean roughness (Ra)", &P::rAMin, &P::rAMax, &P::rA, &P::useRA},
    {"Max height (Rmax)", &P::rmaxMin, &P::rmaxMax, &P::rmax, &P::useRmax},
    {"Skewness", &P::skewnessMin, &P::skewnessMax, &P::skewness, &P::useSkewness},
    {"Kurtosis", &P::kurtosisMin, &P::kurtosisMax, &P::kurtosis, &P::useKurtosis},
    {"Surface area", &P::surfAreaMin, &P::surfAreaMax, &P::surfArea, &P::useSurfArea},
    {"Surface area diff", &P::surfAreaDifMin, &P::surfAreaDifMax, &P::surfAreaDif,
     &P::useSurfAreaDif},
};

constexpr Record kPeakToPeak[] = {
    {"Peak to Peak", &P::pkToPkMin, &P::pkToPkMax, &P::ofPkToPk, &P::usePkToPk},
};

// The first four names are padded to 16 characters and the angles to 18, as the width
// analysis's result lines have them.
constexpr Record kWidth[] = {
    {"X  mean         ", &P::xMeanMin, &P::xMeanMax, &P::ofXMean, &P::useXMean},
    {"X sigma         ", &P::xSigmaMin, &P::xSigmaMax, &P::ofXSigma, &P::useXSigma},
    {"Y  mean         ", &P::yMeanMin, &P::yMeanMax, &P::ofYMean, &P::useYMean},
    {"Y sigma         ", &P::ySigmaMin, &P::ySigmaMax, &P::ofYSigma, &P::useYSigma},
    {"Tip X width", &P::tipXWidthMin, &P::tipXWidthMax, &P::tipXWidth, &P::useTipXWidth},
    {"Tip Y width", &P::tipYWidthMin, &P::tipYWidthMax, &P::tipYWidth, &P::useTipYWidth},
    {"Left side angle   ", &P::leftAngleMin, &P::leftAngleMax, &P::ofLeftAngle, &P::useLeftAngle},
    {"Right side angle  ", &P::rightAngleMin, &P::rightAngleMax, &P::ofRightAngle,
     &P::useRightAngle},
    {"3D Height", &P::_3DHeightMin, &P::_3DHeightMax, &P::of3DHeight, &P::use3DHeight},
    {"3D Min Height", &P::_3DMinHeightMin, &P::_3DMinHeightMax, &P::of3DMinHeight,
     &P::use3DMinHeight},
};

constexpr Record kSectionRmax[] = {
    {"Rmax", &P::sectionRmaxMin, &P::sectionRmaxMax, &P::ofSectionRmax, &P::useSectionRmax},
};

constexpr Record kBump[] = {
    {"Avg. Height", &P::heightMin, &P::heightMax, &P::ofHeight, &P::useHeight},
    {"Height sigma", &P::sigmaMin, &P::sigmaMax, &P::ofSigma, &P::useSigma},
    {"Peak height", &P::peakMin, &P::peakMax, &P::ofPeak, &P::usePeak},
    {"Diameter", &P::diameterMin, &P::diameterMax, &P::ofDiameter, &P::useDiameter},
    {"Depth", &P::depthMin, &P::depthMax, &P::ofDepth, &P::useDepth},
    {"Wear depth", &P::wearDepthMin, &P::wearDepthMax, &P::ofWearHt, &P::useWearHt},
    {"Wear area", &P::areaMin, &P::areaMax, &P::ofWearArea, &P::useWearArea},
    {"Center of Mass", &P::cMMin, &P::cMMax, &P::ofCM, &P::useCm},
    {"Background RMS", &P::bumpRMSMin, &P::bumpRMSMax, &P::ofRMS, &P::useBumpRMS},
};

// A table's items, named and indexed at once; their entries are taken from the offline list
// on every call, none while there is no list (a list that went would leave them dangling).
template <std::size_t N>
std::span<const LimitEntry> Table(std::array<LimitEntry, N>& items, const Record (&records)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        LimitEntry& item = items[i];
        const Record& r = records[i];
        item.name = r.name;
        item.index = static_cast<std::int16_t>(i);
        if (offlineParms == nullptr) {
            item.min = item.max = item.percent = nullptr;
            item.usePercent = nullptr;
            continue;
        }
        item.min = (offlineParms->*r.min)();
        item.max = (offlineParms->*r.max)();
        item.percent = (offlineParms->*r.percent)();
        item.usePercent = (offlineParms->*r.usePercent)();
    }
    return items;
}

}  // namespace

std::span<const LimitEntry> RoughnessLimits() {
    static std::array<LimitEntry, std::size(kRoughness)> items;
    return Table(items, kRoughness);
}

std::span<const LimitEntry> PeakToPeakLimits() {
    static std::array<LimitEntry, std::size(kPeakToPeak)> items;
    return Table(items, kPeakToPeak);
}

std::span<const LimitEntry> WidthLimits() {
    static std::array<LimitEntry, std::size(kWidth)> items;
    return Table(items, kWidth);
}

std::span<const LimitEntry> SectionRmaxLimits() {
    static std::array<LimitEntry, std::size(kSectionRmax)> items;
    return Table(items, kSectionRmax);
}

std::span<const LimitEntry> BumpLimits() {
    static std::array<LimitEntry, std::size(kBump)> items;
    return Table(items, kBump);
}

// ---- LimitRow ----------------------------------------------------------------------------------

void LimitRow::Apply(bool usePercent, std::optional<double> result) {
    const LimitEntry& e = *entry_;
    if (e.min == nullptr || e.max == nullptr || e.percent == nullptr || e.usePercent == nullptr) {
        Debug("LimitRow: \"%s\" has no limit entries (no offline list)\n",
              e.name != nullptr ? e.name : "");
        return;
    }
    if (usePercent && result.has_value()) {
        const double v = *result;
        const double p = e.percent->get_value(1) / 100.0;
        // For a result at or below 0 the factors swap, so that the minimum stays below.
        const double low = v > 0 ? v * (1 - p) : v * (1 + p);
        const double high = v > 0 ? v * (1 + p) : v * (1 - p);
        e.min->set_value(static_cast<float>(low), 1, 1);
        e.max->set_value(static_cast<float>(high), 1, 1);
    }
    min_ = e.min->get_value(1);
    max_ = e.max->get_value(1);
    e.usePercent->set_value(usePercent ? 1 : 0, 1, 1);
    usePercent_ = usePercent;
}
