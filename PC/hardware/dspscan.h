// Scan commands: the scan set-up with its turnaround tables, the geometry changes ramped at the
// scan's own speed (plain and closed loop), the return to the scan start, the scan line, the
// two-pass and closed-loop set-ups, and the Z centre and Z scale with the compensating gains.
#pragma once
#include <cstdint>
#include <functional>

// The scan state kept between commands (one per program).
struct DspScanState {
    std::int32_t pointsPerLine = 0;   // A
    std::int32_t linesPerFrame = 0;   // B
    std::int32_t samplesPerLine = 0;  // A x C
    double xScale = 0, yScale = 0;
    std::int32_t lastXSize = 0, lastYSize = 0;
    bool interleaveActive = false, interleaveFlag = false;
    bool secondPassActive = false, secondPassFlag = false;
    bool closedLoopActive = false;
    std::int32_t closedLoopXOffset = 0, closedLoopYOffset = 0;
    bool scanChanged = true;
    std::int32_t lastFinalWord = 0;
    float lastRotation = 0;
    double closedLoopLineRate = 0, closedLoopFraction = 0;
    bool lastSpeedsValid = false;
    double lastClosedLoopSpeed = 0, lastFullSpeed = 0, lastScanSpeed = 0;
};
DspScanState& DspScan();
// Controller start-up: a fresh state with the scan-changed mark set.
void DspScanReset();

// True when register 516's bit 0x400 must be raised during geometry changes: an equipment
// configuration exists and its controller is not of the fourth generation. Unset: false.
void SetDspGeometryBitHook(std::function<bool()> hook);

// The signal-configuration elements ZCenterAdjust needs, installed by the signal configuration.
struct DspZCenterElements {
    std::function<double(double volts)> zOffsetMeasToLSB;  // Zoffset element, a Meas in "V"
    std::function<double()> zScanLSBFactor;                // Zscan element polarity, +1 or -1
    std::function<double()> zMin, zMax;                    // scanner list "Z min", "Z max"
    std::function<void()> windowEnter, windowLeave;        // image window bracket
    // False while the elements or the scanner list are missing (unset: always there).
    std::function<bool()> available;
};
void SetDspZCenterElements(const DspZCenterElements& elements);

// Speeds in register units per second.
double DspScanSpeed();
double DspFullScanSpeed();
double DspClosedLoopSpeed();
void DspForgetScanSpeeds();

struct DspShapingGroup {
    double amplitude, gain, timeConstant;
};
// E must be below 1.
void DspSetupScan(std::int32_t A, std::int32_t B, std::int32_t C, std::int32_t D, double E,
                  double F1, double F2, const DspShapingGroup (&groups)[4]);
// One entry {value, increment} per point; C must be at least 1.
void DspTurnaroundTable(double start, double end, double middle, double startSlope, double endSlope,
                        std::int32_t C, std::int32_t* table, int n);

void DspSetScanGeometry(std::int32_t xSize, std::int32_t xOffset, std::int32_t ySize,
                        std::int32_t yOffset);
void DspSetScanGeometryClosedLoop(std::int32_t xSize, std::int32_t xOffset, std::int32_t ySize,
                                  std::int32_t yOffset);
void DspRampToScanStart();
void DspRestartScan();
void DspStartScan();
void DspCenterXY();
void DspSetScanLine(std::int32_t mode, std::int32_t line, bool downward);
void DspSetInterleave(std::int32_t on, std::int32_t flag);
void DspSetSecondPass(std::int32_t on, std::int32_t height1, std::int32_t height2,
                      std::int32_t count, std::int32_t flag);
void DspSetClosedLoop(std::int32_t on, const std::int32_t (&words)[7],
                      const std::int32_t (&values)[6]);
void DspSetupClosedLoopScan(std::int32_t A, std::int32_t ignored, std::int32_t B, double E,
                            std::int32_t D, const std::int32_t (&words)[3],
                            const std::int32_t (&limits)[8], float angle);
void DspSetZScale(std::int32_t newScale);
void ZCenterAdjust(std::int32_t newScale, double offset);
void DspSetZRatios(float zx, float zy);
