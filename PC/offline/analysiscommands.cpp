#include "PC/offline/analysiscommands.h"

#include "PC/datafiles/filecommands.h"
#include "PC/toolkit/menus/menuentry.h"
#include "System/servicetrace.h"

int UserTopView() { return CommandNotAvailable("UserTopView", "Top view"); }
int UserLinePlot() { return CommandNotAvailable("UserLinePlot", "Line plot"); }
int UserSurfacePlot() { return CommandNotAvailable("UserSurfacePlot", "Surface plot"); }
int UserQuickSurfacePlot() {
    return CommandNotAvailable("UserQuickSurfacePlot", "Quick surface plot");
}
int UserParameterList() {
    return CommandNotAvailable("UserParameterList", "The parameter listing");
}
int UserGraphScpol() { return CommandNotAvailable("UserGraphScpol", "The graph"); }
int UserGraphRol() { return CommandNotAvailable("UserGraphRol", "The graph"); }
int UserGraphFol() { return CommandNotAvailable("UserGraphFol", "The graph"); }
int UserGraphFvol() { return CommandNotAvailable("UserGraphFvol", "The graph"); }
int UserGraphStsol() { return CommandNotAvailable("UserGraphStsol", "The graph"); }
int UserGraphEccon() { return CommandNotAvailable("UserGraphEccon", "The graph"); }

int UserAutoStepheight() {
    return CommandNotAvailable("UserAutoStepheight", "Automatic step height");
}
int UserBearing() { return CommandNotAvailable("UserBearing", "Bearing analysis"); }
int UserBearingCompare() { return CommandNotAvailable("UserBearingCompare", "Bearing compare"); }
int UserDepth() { return CommandNotAvailable("UserDepth", "Depth analysis"); }
int UserRoughness() { return CommandNotAvailable("UserRoughness", "Roughness analysis"); }
int UserSection() { return CommandNotAvailable("UserSection", "Section analysis"); }
int UserStepheight() { return CommandNotAvailable("UserStepheight", "Step height analysis"); }
int UserWidth() { return CommandNotAvailable("UserWidth", "Width analysis"); }
int UserTrench() { return CommandNotAvailable("UserTrench", "Trench analysis"); }
int UserLocalizedDepth() {
    return CommandNotAvailable("UserLocalizedDepth", "Localized depth analysis");
}

int UserAutocovariance() { return CommandNotAvailable("UserAutocovariance", "Autocovariance"); }
int UserGrainSize() { return CommandNotAvailable("UserGrainSize", "Grain size analysis"); }
int UserGrainSizeAverage() {
    return CommandNotAvailable("UserGrainSizeAverage", "Grain size average");
}
int UserParticle() { return CommandNotAvailable("UserParticle", "Particle analysis"); }
int UserPsd() { return CommandNotAvailable("UserPsd", "Power spectral density"); }
int UserPsdCompare() { return CommandNotAvailable("UserPsdCompare", "PSD compare"); }
int UserCleanImage() { return CommandNotAvailable("UserCleanImage", "Clean image"); }
int UserContrastEnhance() {
    return CommandNotAvailable("UserContrastEnhance", "Contrast enhancement");
}
int UserConvolution() { return CommandNotAvailable("UserConvolution", "Convolution"); }
int UserDetrend() { return CommandNotAvailable("UserDetrend", "Detrend"); }
int UserEraseScanLines() { return CommandNotAvailable("UserEraseScanLines", "Erase scan lines"); }
int UserEdgeEnhance() { return CommandNotAvailable("UserEdgeEnhance", "Edge enhancement"); }
int UserFlatten() { return CommandNotAvailable("UserFlatten", "Flatten"); }
int UserGaussian() { return CommandNotAvailable("UserGaussian", "The Gaussian filter"); }
int UserGeometric() { return CommandNotAvailable("UserGeometric", "The geometric filter"); }
int UserHighpass() { return CommandNotAvailable("UserHighpass", "Highpass"); }
int UserInvert() { return CommandNotAvailable("UserInvert", "Invert"); }
int UserLowpass() { return CommandNotAvailable("UserLowpass", "Lowpass"); }
int UserMedian() { return CommandNotAvailable("UserMedian", "The median filter"); }
int UserPlaneFitAuto() { return CommandNotAvailable("UserPlaneFitAuto", "Automatic plane fit"); }
int UserPlaneFitManual() { return CommandNotAvailable("UserPlaneFitManual", "Manual plane fit"); }
int UserResize() { return CommandNotAvailable("UserResize", "Resize"); }
int UserRotate() { return CommandNotAvailable("UserRotate", "Rotate"); }
int UserSpectrum2D() { return CommandNotAvailable("UserSpectrum2D", "The 2-D spectrum"); }
int UserSubtractImages() { return CommandNotAvailable("UserSubtractImages", "Image subtraction"); }
int UserZoom() { return CommandNotAvailable("UserZoom", "Zoom"); }
int UserModifyParameter() {
    return CommandNotAvailable("UserModifyParameter", "Modifying parameters");
}

int UserBump() { return CommandNotAvailable("UserBump", "Bump analysis"); }
int UserCdDvd() { return CommandNotAvailable("UserCdDvd", "CD/DVD analysis"); }
int UserMfmTrackWidth() { return CommandNotAvailable("UserMfmTrackWidth", "MFM track width"); }
int UserMsm() { return CommandNotAvailable("UserMsm", "MSM and HF MFM analysis"); }
int UserTipCompensation() { return CommandNotAvailable("UserTipCompensation", "Tip compensation"); }

int UserXYCalibration() { return CommandNotAvailable("UserXYCalibration", "XY calibration"); }
int UserAutocalibration() { return CommandNotAvailable("UserAutocalibration", "Autocalibration"); }
int UserClosedLoopCalibration() {
    return CommandNotAvailable("UserClosedLoopCalibration", "Closed loop calibration");
}

int UserPatternRecognition() {
    return CommandNotAvailable("UserPatternRecognition", "Pattern recognition");
}
int UserAutoTipQual() {
    return CommandNotAvailable("UserAutoTipQual", "Automatic tip qualification");
}

bool PatternRecognitionAvailable() {
    ServiceNoteOnce("PatternRecognitionAvailable",
                    "PatternRecognitionAvailable: there is no pattern-recognition plug-in\n");
    return false;
}

namespace {
PullDownItem* EmptyPullDown(const char* view, const char* text) {
    ServiceNoteOnce(view, "%s: the view's pull-down has no entries yet\n", view);
    return new (ToolkitHeap()) PullDownItem(text, -1, 0);
}
}  // namespace

PullDownItem* Ol2ImagePullDown() { return EmptyPullDown("Ol2ImagePullDown", "&Image"); }
PullDownItem* Fol2PlotPullDown() { return EmptyPullDown("Fol2PlotPullDown", "&Plot"); }
PullDownItem* CitsImagePullDown() { return EmptyPullDown("CitsImagePullDown", "&Image"); }
PullDownItem* CitsPullDown() { return EmptyPullDown("CitsPullDown", "&CITS"); }
PullDownItem* FvolImagePullDown() { return EmptyPullDown("FvolImagePullDown", "&Image"); }
PullDownItem* EcconImagePullDown() { return EmptyPullDown("EcconImagePullDown", "&Image"); }
