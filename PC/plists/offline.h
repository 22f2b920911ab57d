// The offline-analysis list (kind 64, "Offline list"): every setting of the offline displays
// and analyses in one list - display and plot settings, plane fit and flatten, the analyses'
// configuration-file names, the import and export folders, the pass/fail limit records, filter,
// grain, roughness and long-scan settings. One list lives for the whole run; its text form is
// the file offline.par, written whenever an offline context ends.
//
// The builder inserts three groups, in the order the file holds them: group A (tags 0x1072 to
// 0x10f6, with 0x1082 before 0x1081, 0x10b6-0x10b7 before 0x10b3 and 0x10c1-0x10c2 before
// 0x10be), group B (0x1000 to 0x1071) and group C (0x10f7 to 0x1130). Every tag from 0x1000 to
// 0x1130 is used once. The rows of each group are data (offlinea.cpp, offlineb.cpp,
// offlinec.cpp).
//
// Getters are named by the entry's key or label in lower camel case. A name that would begin
// with a digit takes a leading underscore: `_3DHeightMin`, `_3DHeightMax`, `_3DMinHeightMin` and
// `_3DMinHeightMax` stand for the entries "3D Height Min", "3D Height Max", "3D Min Height Min"
// and "3D Min Height Max".
#pragma once
#include <cstdint>
#include <span>

#include "PC/params/parmlist.h"
#include "PC/plists/offlinefilter.h"
#include "PC/plists/rows.h"

// Getter, tag and entry class of every entry, in file order.
#define QUILL_OFFLINE_GETTERS(X)                                     \
    X(colorTable, 0x1072, parm_long)                                 \
    X(colorContrast, 0x1073, parm_long)                              \
    X(illumination, 0x1074, parm_select)                             \
    X(lineSpacing, 0x1075, parm_long)                                \
    X(colorOffset, 0x1076, parm_long)                                \
    X(pitch, 0x1077, parm_long)                                      \
    X(newSize, 0x1078, parm_select)                                  \
    X(rotation, 0x1079, parm_long)                                   \
    X(rotateImage, 0x107a, parm_long)                                \
    X(sPPlotType, 0x107b, parm_select)                               \
    X(qSPPlotType, 0x107c, parm_select)                              \
    X(tVPlotType, 0x107d, parm_select)                               \
    X(fFTAttenuationBand, 0x107e, parm_long)                         \
    X(planefitManualOrder, 0x107f, parm_long)                        \
    X(planefitAutoOrder, 0x1080, parm_long)                          \
    X(planefitZThresholdDirection, 0x1082, parm_select)              \
    X(planefitZThresholdPercent, 0x1081, parm_float)                 \
    X(planefitZOffset, 0x1083, parm_float)                           \
    X(planefitTilt, 0x1084, parm_float)                              \
    X(flattenOrder, 0x1085, parm_long)                               \
    X(flattenZThresholdDirection, 0x1086, parm_select)               \
    X(flattenZThresholdPercent, 0x1087, parm_float)                  \
    X(findThresholdFor, 0x1088, parm_select)                         \
    X(flattenWarning, 0x1089, parm_long)                             \
    X(geometricHorSize, 0x108a, parm_long)                           \
    X(verSize, 0x108b, parm_long)                                    \
    X(lineShading, 0x108c, parm_select)                              \
    X(plotLabels, 0x108d, parm_select)                               \
    X(label, 0x108e, parm_select)                                    \
    X(surfacePlotNote, 0x108f, parm_select)                          \
    X(target, 0x1090, parm_select)                                   \
    X(surfacePlotRotation, 0x1091, parm_long)                        \
    X(pitch4242, 0x1092, parm_long)                                  \
    X(illuminationWeight, 0x1093, parm_long)                         \
    X(lightHorAngle, 0x1094, parm_long)                              \
    X(lightSourceXyAngle, 0x1095, parm_long)                         \
    X(dPRSetUp, 0x1096, parm_text)                                   \
    X(analyzeWidthSetup, 0x1097, parm_text)                          \
    X(contrastEqualization, 0x1098, parm_long)                       \
    X(backgroundRemoval, 0x1099, parm_long)                          \
    X(contrastEnhanceNeighborhoodSize, 0x109a, NeighborhoodSizeParm) \
    X(wearArea, 0x109b, parm_float)                                  \
    X(wearDepth, 0x109c, parm_float)                                 \
    X(bumpType, 0x109d, parm_long)                                   \
    X(bumpFlattenOrder, 0x109e, parm_long)                           \
    X(bumpFlatten, 0x109f, parm_long)                                \
    X(bumpPlanefit, 0x10a0, parm_long)                               \
    X(bumpConstrain, 0x10a1, parm_long)                              \
    X(bumpConfigFile, 0x10a2, parm_text)                             \
    X(depthConfigFile, 0x10a3, parm_text)                            \
    X(defaultBrg, 0x10a4, parm_text)                                 \
    X(lDAConfigFile, 0x10a5, parm_text)                              \
    X(widthConfigFile, 0x10a6, parm_text)                            \
    X(trenchConfigFile, 0x10a7, parm_text)                           \
    X(grainConfigFile, 0x10a8, parm_text)                            \
    X(defaultPrt, 0x10a9, parm_text)                                 \
    X(mFMTWConfigFile, 0x10aa, parm_text)                            \
    X(mSMTWConfigFile, 0x10ab, parm_text)                            \
    X(defaultAgr, 0x10ac, parm_text)                                 \
    X(profilerConfigFile, 0x10ad, parm_text)                         \
    X(cDDVDConfigFile, 0x10ae, parm_text)                            \
    X(stepHeightConfigFile, 0x10af, parm_text)                       \
    X(autoStepHeightConfigFile, 0x10b0, parm_text)                   \
    X(defaultCal, 0x10b1, parm_text)                                 \
    X(bearingPercentage, 0x10b2, parm_float)                         \
    X(doLocalPlaneFit, 0x10b6, parm_long)                            \
    X(doSubPixelInterpolation, 0x10b7, parm_long)                    \
    X(pixelsToMeasureDepth, 0x10b3, parm_float)                      \
    X(rangeToMeasureLength, 0x10b4, parm_float)                      \
    X(windowToMeasureAngle, 0x10b5, parm_float)                      \
    X(percentageOffset, 0x10b8, parm_float)                          \
    X(thresholdHeight, 0x10b9, parm_float)                           \
    X(substrateDepth, 0x10ba, parm_float)                            \
    X(minPeakToPeak, 0x10bb, parm_float)                             \
    X(highestPeak, 0x10bc, parm_float)                               \
    X(lowestPeak, 0x10bd, parm_float)                                \
    X(distanceFromPeak, 0x10c1, parm_float)                          \
    X(percentPeakToPeak, 0x10c2, parm_float)                         \
    X(threshold1, 0x10be, parm_float)                                \
    X(threshold2, 0x10bf, parm_float)                                \
    X(threshold3, 0x10c0, parm_float)                                \
    X(bearingRatio1, 0x10c3, parm_float)                             \
    X(bearingRatio2, 0x10c4, parm_float)                             \
    X(bearingRatio3, 0x10c5, parm_float)                             \
    X(bearingRatio4, 0x10c6, parm_float)                             \
    X(bearingRatio5, 0x10c7, parm_float)                             \
    X(bearingRatio6, 0x10c8, parm_float)                             \
    X(filterSize, 0x10c9, FilterSizeParm)                            \
    X(filter, 0x10ca, parm_long)                                     \
    X(pixels, 0x10cb, parm_long)                                     \
    X(direction, 0x10cc, parm_long)                                  \
    X(units, 0x10cd, parm_long)                                      \
    X(detrendEigenvalues, 0x10ce, parm_long)                         \
    X(subtractImage, 0x10cf, parm_text)                              \
    X(importExportAscSrc, 0x10d0, parm_text)                         \
    X(importExportAscDest, 0x10d1, parm_text)                        \
    X(importExportAscExDest, 0x10d2, parm_text)                      \
    X(importExportIbmSrc, 0x10d3, parm_text)                         \
    X(importExportIbmDest, 0x10d4, parm_text)                        \
    X(importExportProSrc, 0x10d5, parm_text)                         \
    X(importExportProDest, 0x10d6, parm_text)                        \
    X(importExportTiffSrc, 0x10d7, parm_text)                        \
    X(importExportTiffDest, 0x10d8, parm_text)                       \
    X(importExportTiffExDest, 0x10d9, parm_text)                     \
    X(exportJpegExDest, 0x10da, parm_text)                           \
    X(exportData, 0x10db, parm_select)                               \
    X(boundaryGrains, 0x10dc, parm_long)                             \
    X(erodeNHood, 0x10dd, parm_long)                                 \
    X(dilateNHood, 0x10de, parm_long)                                \
    X(erodePix, 0x10df, parm_long)                                   \
    X(dilatePix, 0x10e0, parm_long)                                  \
    X(roughPeakOn, 0x10e1, parm_long)                                \
    X(roughPeakThreshold, 0x10e2, parm_float)                        \
    X(roughPeakType, 0x10e3, parm_long)                              \
    X(roughPeakRef, 0x10e4, parm_long)                               \
    X(roughAreaThreshold, 0x10e5, parm_float)                        \
    X(roughAreaThresholdOn, 0x10e6, parm_long)                       \
    X(roughAreaType, 0x10e7, parm_long)                              \
    X(roughAreaRef, 0x10e8, parm_long)                               \
    X(roughSummitOn, 0x10e9, parm_long)                              \
    X(roughSummitThreshold, 0x10ea, parm_float)                      \
    X(roughSummitType, 0x10eb, parm_long)                            \
    X(roughSummitCutoffThreshold, 0x10ec, parm_float)                \
    X(roughSummitCutoffType, 0x10ed, parm_long)                      \
    X(roughSummitCutoffRef, 0x10ee, parm_long)                       \
    X(roughSummitDisplayOn, 0x10ef, parm_long)                       \
    X(roughZeroOn, 0x10f0, parm_long)                                \
    X(stepTurorialOn, 0x10f1, parm_long)                             \
    X(spikeCutoff, 0x10f2, parm_float)                               \
    X(spikeCutOff, 0x10f3, parm_float)                               \
    X(doSpikes, 0x10f4, parm_long)                                   \
    X(streakCutOff, 0x10f5, parm_float)                              \
    X(doStreaks, 0x10f6, parm_long)                                  \
    X(ofPkToPk, 0x1000, parm_float)                                  \
    X(usePkToPk, 0x1001, parm_long)                                  \
    X(pkToPkMin, 0x1002, parm_float)                                 \
    X(pkToPkMax, 0x1003, parm_float)                                 \
    X(depthScaleParameterA, 0x1004, parm_float)                      \
    X(depthScaleParameterB, 0x1005, parm_float)                      \
    X(ofHeight, 0x1006, parm_float)                                  \
    X(useHeight, 0x1007, parm_long)                                  \
    X(heightMin, 0x1008, parm_float)                                 \
    X(heightMax, 0x1009, parm_float)                                 \
    X(ofSigma, 0x100a, parm_float)                                   \
    X(useSigma, 0x100b, parm_long)                                   \
    X(sigmaMin, 0x100c, parm_float)                                  \
    X(sigmaMax, 0x100d, parm_float)                                  \
    X(ofPeak, 0x100e, parm_float)                                    \
    X(usePeak, 0x100f, parm_long)                                    \
    X(peakMin, 0x1010, parm_float)                                   \
    X(peakMax, 0x1011, parm_float)                                   \
    X(ofDiameter, 0x1012, parm_float)                                \
    X(useDiameter, 0x1013, parm_long)                                \
    X(diameterMin, 0x1014, parm_float)                               \
    X(diameterMax, 0x1015, parm_float)                               \
    X(ofDepth, 0x1016, parm_float)                                   \
    X(useDepth, 0x1017, parm_long)                                   \
    X(depthMin, 0x1018, parm_float)                                  \
    X(depthMax, 0x1019, parm_float)                                  \
    X(ofWearHt, 0x101a, parm_float)                                  \
    X(useWearHt, 0x101b, parm_long)                                  \
    X(wearDepthMin, 0x101c, parm_float)                              \
    X(wearDepthMax, 0x101d, parm_float)                              \
    X(ofWearArea, 0x101e, parm_float)                                \
    X(useWearArea, 0x101f, parm_long)                                \
    X(areaMin, 0x1020, parm_float)                                   \
    X(areaMax, 0x1021, parm_float)                                   \
    X(ofCM, 0x1022, parm_float)                                      \
    X(useCm, 0x1023, parm_long)                                      \
    X(cMMin, 0x1024, parm_float)                                     \
    X(cMMax, 0x1025, parm_float)                                     \
    X(ofRMS, 0x1026, parm_float)                                     \
    X(useBumpRMS, 0x1027, parm_long)                                 \
    X(bumpRMSMin, 0x1028, parm_float)                                \
    X(bumpRMSMax, 0x1029, parm_float)                                \
    X(imMean, 0x102a, parm_float)                                    \
    X(useImMean, 0x102b, parm_long)                                  \
    X(imMeanMin, 0x102c, parm_float)                                 \
    X(imMeanMax, 0x102d, parm_float)                                 \
    X(imRMean, 0x102e, parm_float)                                   \
    X(useImRMean, 0x102f, parm_long)                                 \
    X(imRMeanMin, 0x1030, parm_float)                                \
    X(imRMeanMax, 0x1031, parm_float)                                \
    X(imRMS, 0x1032, parm_float)                                     \
    X(useImRMS, 0x1033, parm_long)                                   \
    X(imRMSMin, 0x1034, parm_float)                                  \
    X(imRMSMax, 0x1035, parm_float)                                  \
    X(imRA, 0x1036, parm_float)                                      \
    X(useImRA, 0x1037, parm_long)                                    \
    X(imRAMin, 0x1038, parm_float)                                   \
    X(imRAMax, 0x1039, parm_float)                                   \
    X(imRmax, 0x103a, parm_float)                                    \
    X(useImRmax, 0x103b, parm_long)                                  \
    X(imRmaxMin, 0x103c, parm_float)                                 \
    X(imRmaxMax, 0x103d, parm_float)                                 \
    X(imSurfArea, 0x103e, parm_float)                                \
    X(useImSurfArea, 0x103f, parm_long)                              \
    X(imSurfAreaMin, 0x1040, parm_float)                             \
    X(imSurfAreaMax, 0x1041, parm_float)                             \
    X(imSurfAreaDif, 0x1042, parm_float)                             \
    X(useImSurfAreaDif, 0x1043, parm_long)                           \
    X(imSurfAreaDifMin, 0x1044, parm_float)                          \
    X(imSurfAreaDifMax, 0x1045, parm_float)                          \
    X(mean, 0x1046, parm_float)                                      \
    X(useMean, 0x1047, parm_long)                                    \
    X(meanMin, 0x1048, parm_float)                                   \
    X(meanMax, 0x1049, parm_float)                                   \
    X(rMean, 0x104a, parm_float)                                     \
    X(useRMean, 0x104b, parm_long)                                   \
    X(rMeanMin, 0x104c, parm_float)                                  \
    X(rMeanMax, 0x104d, parm_float)                                  \
    X(rMS, 0x104e, parm_float)                                       \
    X(useRMS, 0x104f, parm_long)                                     \
    X(rMSMin, 0x1050, parm_float)                                    \
    X(rMSMax, 0x1051, parm_float)                                    \
    X(rA, 0x1052, parm_float)                                        \
    X(useRA, 0x1053, parm_long)                                      \
    X(rAMin, 0x1054, parm_float)                                     \
    X(rAMax, 0x1055, parm_float)                                     \
    X(rmax, 0x1056, parm_float)                                      \
    X(useRmax, 0x1057, parm_long)                                    \
    X(rmaxMin, 0x1058, parm_float)                                   \
    X(rmaxMax, 0x1059, parm_float)                                   \
    X(skewness, 0x105a, parm_float)                                  \
    X(useSkewness, 0x105b, parm_long)                                \
    X(skewnessMin, 0x105c, parm_float)                               \
    X(skewnessMax, 0x105d, parm_float)                               \
    X(kurtosis, 0x105e, parm_float)                                  \
    X(useKurtosis, 0x105f, parm_long)                                \
    X(kurtosisMin, 0x1060, parm_float)                               \
    X(kurtosisMax, 0x1061, parm_float)                               \
    X(tipXWidth, 0x1062, parm_float)                                 \
    X(useTipXWidth, 0x1063, parm_long)                               \
    X(tipXWidthMin, 0x1064, parm_float)                              \
    X(tipXWidthMax, 0x1065, parm_float)                              \
    X(tipYWidth, 0x1066, parm_float)                                 \
    X(useTipYWidth, 0x1067, parm_long)                               \
    X(tipYWidthMin, 0x1068, parm_float)                              \
    X(tipYWidthMax, 0x1069, parm_float)                              \
    X(surfArea, 0x106a, parm_float)                                  \
    X(useSurfArea, 0x106b, parm_long)                                \
    X(surfAreaMin, 0x106c, parm_float)                               \
    X(surfAreaMax, 0x106d, parm_float)                               \
    X(surfAreaDif, 0x106e, parm_float)                               \
    X(useSurfAreaDif, 0x106f, parm_long)                             \
    X(surfAreaDifMin, 0x1070, parm_float)                            \
    X(surfAreaDifMax, 0x1071, parm_float)                            \
    X(ofXMean, 0x10f7, parm_float)                                   \
    X(useXMean, 0x10f8, parm_long)                                   \
    X(xMeanMin, 0x10f9, parm_float)                                  \
    X(xMeanMax, 0x10fa, parm_float)                                  \
    X(ofXSigma, 0x10fb, parm_float)                                  \
    X(useXSigma, 0x10fc, parm_long)                                  \
    X(xSigmaMin, 0x10fd, parm_float)                                 \
    X(xSigmaMax, 0x10fe, parm_float)                                 \
    X(ofYMean, 0x10ff, parm_float)                                   \
    X(useYMean, 0x1100, parm_long)                                   \
    X(yMeanMin, 0x1101, parm_float)                                  \
    X(yMeanMax, 0x1102, parm_float)                                  \
    X(ofYSigma, 0x1103, parm_float)                                  \
    X(useYSigma, 0x1104, parm_long)                                  \
    X(ySigmaMin, 0x1105, parm_float)                                 \
    X(ySigmaMax, 0x1106, parm_float)                                 \
    X(ofLeftAngle, 0x1107, parm_float)                               \
    X(useLeftAngle, 0x1108, parm_long)                               \
    X(leftAngleMin, 0x1109, parm_float)                              \
    X(leftAngleMax, 0x110a, parm_float)                              \
    X(ofRightAngle, 0x110b, parm_float)                              \
    X(useRightAngle, 0x110c, parm_long)                              \
    X(rightAngleMin, 0x110d, parm_float)                             \
    X(rightAngleMax, 0x110e, parm_float)                             \
    X(of3DHeight, 0x110f, parm_float)                                \
    X(use3DHeight, 0x1110, parm_long)                                \
    X(_3DHeightMin, 0x1111, parm_float)                              \
    X(_3DHeightMax, 0x1112, parm_float)                              \
    X(of3DMinHeight, 0x1113, parm_float)                             \
    X(use3DMinHeight, 0x1114, parm_long)                             \
    X(_3DMinHeightMin, 0x1115, parm_float)                           \
    X(_3DMinHeightMax, 0x1116, parm_float)                           \
    X(histogramFilterCutoff, 0x1117, parm_float)                     \
    X(bowFilterWidth, 0x1118, parm_float)                            \
    X(smoothingFilterWidth, 0x1119, parm_float)                      \
    X(gaussianFilterCutoff, 0x111a, parm_float)                      \
    X(stepHeightCutoff, 0x111b, parm_float)                          \
    X(dataVariationCutoff, 0x111c, parm_float)                       \
    X(levelingCutofff, 0x111d, parm_float)                           \
    X(lowBandPassCutoff, 0x111e, parm_float)                         \
    X(highBandPassCutoff, 0x111f, parm_float)                        \
    X(stepScaleParameterA, 0x1120, parm_float)                       \
    X(stepScaleParameterB, 0x1121, parm_float)                       \
    X(cutoffFilter, 0x1122, parm_float)                              \
    X(ofSectionRmax, 0x1123, parm_float)                             \
    X(useSectionRmax, 0x1124, parm_long)                             \
    X(sectionRmaxMin, 0x1125, parm_float)                            \
    X(sectionRmaxMax, 0x1126, parm_float)                            \
    X(histogramFilter, 0x1127, parm_float)                           \
    X(surfacePercentile, 0x1128, parm_float)                         \
    X(topPercentile, 0x1129, parm_float)                             \
    X(bottomPercentile, 0x112a, parm_float)                          \
    X(cMPCalculationMode, 0x112b, parm_long)                         \
    X(browseChannelPref, 0x112c, parm_long)                          \
    X(spec2DMode, 0x112d, parm_long)                                 \
    X(planefitXCoefficient, 0x112e, parm_float)                      \
    X(planefitYCoefficient, 0x112f, parm_float)                      \
    X(autoLevelFile, 0x1130, parm_text)

class OfflineParms : public parmlist {
public:
    static constexpr std::int32_t kKind = 64;
    static constexpr const char* kFileName = "offline.par";
    static constexpr std::int32_t kFirstTag = 0x1000;
    static constexpr std::int32_t kLastTag = 0x1130;
    static constexpr int kEntryCount = 305;

    explicit OfflineParms(parmlist* parent = nullptr);
    ~OfflineParms() override;

    // Groups A, B and C, in that order.
    void InitParms() override;
    // Group B: the bump, depth, roughness and tip-width limit records.
    void InitLimitParms();
    // Group C: the width, angle, 3-D height and section limit records, long-scan settings and
    // modes, the plane-fit coefficients and the auto-level file.
    void InitExtraParms();

#define QUILL_OFFLINE_GETTER(name, tag, type) type* name();
    QUILL_OFFLINE_GETTERS(QUILL_OFFLINE_GETTER)
#undef QUILL_OFFLINE_GETTER

    // The rows of each group in file order, and the getters with their tags.
    static std::span<const plrows::Row> GroupA();
    static std::span<const plrows::Row> GroupB();
    static std::span<const plrows::Row> GroupC();
    static std::span<const plrows::AccessorTag> Accessors();

private:
    template <class T>
    T* Entry(std::int32_t tag);
};

// The program's offline-analysis list (null before start-up makes it).
extern OfflineParms* offlineParms;
