// The analysis commands of the off-line menus and tool bar: the views, the profile and height
// analyses, the image filters and modifications, the specialised analyses, the calibrations,
// pattern recognition and automatic tip qualification. Each runs as a menu command in a fiber of
// its own, takes no arguments and its result is ignored.
//
// None of the analyses is built yet: each says so to the operator and in the debug log (once)
// and changes no data.
#pragma once

class PullDownItem;

// ---- Views
int UserTopView();
int UserLinePlot();
int UserSurfacePlot();
int UserQuickSurfacePlot();
int UserParameterList();
int UserGraphScpol();
int UserGraphRol();
int UserGraphFol();
int UserGraphFvol();
int UserGraphStsol();
int UserGraphEccon();

// ---- Profile and height analyses
int UserAutoStepheight();
int UserBearing();
int UserBearingCompare();
int UserDepth();
int UserRoughness();
int UserSection();
int UserStepheight();
int UserWidth();
int UserTrench();
int UserLocalizedDepth();

// ---- Image filters, modification, spectra and grains
int UserAutocovariance();
int UserGrainSize();
int UserGrainSizeAverage();
int UserParticle();
int UserPsd();
int UserPsdCompare();
int UserCleanImage();
int UserContrastEnhance();
int UserConvolution();
int UserDetrend();
int UserEraseScanLines();
int UserEdgeEnhance();
int UserFlatten();
int UserGaussian();
int UserGeometric();
int UserHighpass();
int UserInvert();
int UserLowpass();
int UserMedian();
int UserPlaneFitAuto();
int UserPlaneFitManual();
int UserResize();
int UserRotate();
int UserSpectrum2D();
int UserSubtractImages();
int UserZoom();
int UserModifyParameter();

// ---- Specialised analyses
int UserBump();
int UserCdDvd();
int UserMfmTrackWidth();
int UserMsm();
int UserTipCompensation();

// ---- Calibration
int UserXYCalibration();
int UserAutocalibration();
int UserClosedLoopCalibration();

// ---- Pattern recognition and tip qualification
int UserPatternRecognition();
// True when the pattern-recognition plug-in initialised (never yet: there is no plug-in).
bool PatternRecognitionAvailable();
int UserAutoTipQual();

// ---- The views' own pull-downs in the off-line menu bar: OL2's and FVOL's and ECCON's "&Image",
// FOL2's "&Plot", OL_CITS's "&Image" and "&CITS". Their views are not built yet: each is an
// empty pull-down.
PullDownItem* Ol2ImagePullDown();
PullDownItem* Fol2PlotPullDown();
PullDownItem* CitsImagePullDown();
PullDownItem* CitsPullDown();
PullDownItem* FvolImagePullDown();
PullDownItem* EcconImagePullDown();
