// Group C of the offline-analysis list: the width, angle, 3-D height and section limit records,
// the long-scan settings, the browse channel, the 2-D spectrum mode, the plane-fit coefficients
// and the auto-level file, in file order.
#include "PC/plists/offline.h"
#include "PC/plists/offlinerows.h"

using namespace offlinerows;

namespace {

const Row kGroupC[] = {
    // The width and trench records (x and y mean and sigma, side angles, 3-D heights).
    Real(0x10f7, "% of x mean", nullptr, kPercent, 0, 100, 0, kRate),
    Int(0x10f8, "use x mean %", nullptr, kFlag, 0, 1, 0, kRate),
    Real(0x10f9, "x mean Min", nullptr, kNm, -1e12, 1e12, 0, kRate),
    Real(0x10fa, "x mean Max", nullptr, kNm, -1e12, 1e12, 0, kRate),
    Real(0x10fb, "% of x sigma", nullptr, kPercent, 0, 100, 0, kRate),
    Int(0x10fc, "use x sigma %", nullptr, kFlag, 0, 1, 0, kRate),
    Real(0x10fd, "x sigma Min", nullptr, kNm, -1e12, 1e12, 0, kRate),
    Real(0x10fe, "x sigma Max", nullptr, kNm, -1e12, 1e12, 0, kRate),
    Real(0x10ff, "% of y mean", nullptr, kPercent, 0, 100, 0, kRate),
    Int(0x1100, "use y mean %", nullptr, kFlag, 0, 1, 0, kRate),
    Real(0x1101, "y mean Min", nullptr, kNm, -1e12, 1e12, 0, kRate),
    Real(0x1102, "y mean Max", nullptr, kNm, -1e12, 1e12, 0, kRate),
    Real(0x1103, "% of y sigma", nullptr, kPercent, 0, 100, 0, kRate),
    Int(0x1104, "use y sigma %", nullptr, kFlag, 0, 1, 0, kRate),
    Real(0x1105, "y sigma Min", nullptr, kNm, -1e12, 1e12, 0, kRate),
    Real(0x1106, "y sigma Max", nullptr, kNm, -1e12, 1e12, 0, kRate),
    Real(0x1107, "% of left angle", nullptr, kPercent, 0, 100, 0, kRate),
    Int(0x1108, "use left angle %", nullptr, kFlag, 0, 1, 0, kRate),
    Real(0x1109, "left angle Min", nullptr, kDegree, -1e12, 1e12, 0, kRate),
    Real(0x110a, "left angle Max", nullptr, kDegree, -1e12, 1e12, 0, kRate),
    Real(0x110b, "% of right angle", nullptr, kPercent, 0, 100, 0, kRate),
    Int(0x110c, "use right angle %", nullptr, kFlag, 0, 1, 0, kRate),
    Real(0x110d, "right angle Min", nullptr, kDegree, -1e12, 1e12, 0, kRate),
    Real(0x110e, "right angle Max", nullptr, kDegree, -1e12, 1e12, 0, kRate),
    Real(0x110f, "% of 3D Height", nullptr, kPercent, -1e12, 1e12, 0, kRate),
    Int(0x1110, "use 3D Height %", nullptr, kFlag, 0, 1, 0, kRate),
    Real(0x1111, "3D Height Min", nullptr, kNm, -1e12, 1e12, 0, kRate),
    Real(0x1112, "3D Height Max", nullptr, kNm, -1e12, 1e12, 0, kRate),
    Real(0x1113, "% of 3D Min Height", nullptr, kPercent, -1e12, 1e12, 0, kRate),
    Int(0x1114, "use 3D Min Height %", nullptr, kFlag, 0, 1, 0, kRate),
    Real(0x1115, "3D Min Height Min", nullptr, kNm, -1e12, 1e12, 0, kRate),
    Real(0x1116, "3D Min Height Max", nullptr, kNm, -1e12, 1e12, 0, kRate),
    // Long-scan and automatic step-height cut-offs and the step scale.
    Real(0x1117, "Histogram filter cutoff", nullptr, kNm, 0, 1e12, 0, kRate),
    Real(0x1118, "Bow filter width", nullptr, kNm, 0, 1e12, 0, kRate),
    Real(0x1119, "Smoothing filter width", nullptr, kNm, 0, 1e12, 0, kRate),
    Real(0x111a, "Gaussian filter cutoff", nullptr, kNm, 0, 1e12, 0, kRate),
    Real(0x111b, "Step Height cutoff", nullptr, kNm, 0, 10000, 0, kRate),
    Real(0x111c, "Data variation cutoff", nullptr, kNm, 0, 10000, 0, kRate),
    Real(0x111d, "Leveling cutoff", "Leveling cutofff", kNone, 0, 512, 4, kRate),
    Real(0x111e, "Low band pass cutoff", nullptr, kNone, 0, 1024, 0, kRate),
    Real(0x111f, "High band pass cutoff", nullptr, kNone, 0, 1024, 1024, kRate),
    Real(0x1120, "Step scale parameter A", nullptr, kNone, -1e19, 1e19, 0, kRate),
    Real(0x1121, "Step scale parameter B", nullptr, kNone, -1e19, 1e19, 1, kRate),
    Real(0x1122, "Cutoff filter", nullptr, kNm, -1e12, 1e12, 0, kRate),
    // The section record.
    Real(0x1123, "% of Section Rmax", nullptr, kPercent, 0, 100, 0, kRate),
    Int(0x1124, "use Section Rmax %", nullptr, kFlag, 0, 1, 0, kRate),
    Real(0x1125, "Section Rmax Min", nullptr, kNm, -1e12, 1e12, 0, kRate),
    Real(0x1126, "Section Rmax Max", nullptr, kNm, -1e12, 1e12, 0, kRate),
    // Long-scan percentiles and mode, the browse channel, the 2-D spectrum mode.
    Real(0x1127, "Histogram filter", nullptr, kNm, 0, 1e12, 0, kRate),
    Real(0x1128, "Surface percentile", nullptr, kPercent, 0, 100, 100, Steps(1, 0, 1, 20)),
    Real(0x1129, "Top percentile", nullptr, kPercent, 0, 100, 95, Steps(0, 0, 1, 20)),
    Real(0x112a, "Bottom percentile", nullptr, kPercent, 0, 100, 5, Steps(0, 0, 1, 20)),
    Int(0x112b, "CMP calculation mode", nullptr, kNone, 0, 10, 0, Steps(0, 0, 0, 20)),
    Int(0x112c, "Browse Channel Pref", nullptr, kNone, 1, 3, 1, Steps(1, 0, 1, 20, 1)),
    Int(0x112d, "Spec 2D Mode", nullptr, kNone, 0, 1, 0, Steps(90, 0, 90, 32)),
    // The plane-fit coefficients and the auto-level file.
    Real(0x112e, "Planefit X Coefficient", nullptr, kNone, -1e12, 1e12, 0, kRate, 8),
    Real(0x112f, "Planefit Y Coefficient", nullptr, kNone, -1e12, 1e12, 0, kRate, 8),
    Text(0x1130, "Auto Level File", nullptr, "autlvl.prg"),
};

}  // namespace

std::span<const Row> OfflineParms::GroupC() { return kGroupC; }
