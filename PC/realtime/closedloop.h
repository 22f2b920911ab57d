// The closed-loop scanners of the metrology and tube-loop controllers: their position sensors
// (LinX, LinY) measure the XY motion, and with "Linearization loop" closed the controller scans
// on them. For these controllers the loop gains and the closed-loop scan tables are loaded in
// place of the open-loop geometry, and a withdrawn tip is centred by the closed-loop offsets.
//
// The scanner trim manager writes the six analog trims of the scanner (gain and linearity of X, Y
// and Z) into the controller whenever one changes. The trim converters sit behind register 520:
// bit 0x20 clocks, bit 0x10 carries the data, bits 0x0f address a channel; ten bits go out most
// significant first and a clock edge with the channel's address latches them.
//
// Everything runs on the core thread: no other fiber writes register 520 during a trim word,
// because a fiber runs until it yields.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "PC/core/devicemgr.h"

// What the closed-loop set-up asks of parts built elsewhere; unset ones note once what they skip.
struct ClosedLoopServices {
    std::function<void()> windowEnter, windowLeave;  // the image window bracket
    std::function<void()> realtimeModeRefresh;       // the mode selection's refresh
};
void SetClosedLoopServices(ClosedLoopServices services);

// "Diduzodiv" or "Dadi Vuvi" (equipment controller 7 or 8).
bool ClosedLoopController();

// The reload of the closed-loop set-up: the loop gains, then the scan tables (withdrawn) or the
// open-loop reload with the closed-loop tables (engaged). Other controllers: UpdateScanHardware.
void LoadClosedLoopSetup();
// The closed-loop scan tables and geometry (or, for a withdrawn tip in offset mode 2 or 3, the
// centring of the closed-loop offsets).
void LoadClosedLoopScanTables();
// The linearization calibration's loop switch and trim fields.
void LinearizationLoopChanged();
void TrimsChanged();

// The values of the closed-loop scan command, as LoadClosedLoopScanTables computes them.
struct ClosedLoopScanValues {
    std::int32_t samples = 0, lines = 0, ticks = 0, yDisable = 0;
    double round = 0;
    std::int32_t shift = 0, px = 0, py = 0;
    std::int32_t F = 0, Fa = 0, S = 0, Sa = 0, n = 0, na = 0, nx2 = 0, ny2 = 0;
    double rotation = 0;
    std::int32_t xe = 0, xo = 0, ye = 0, yo = 0;  // the geometry
};
ClosedLoopScanValues ComputeClosedLoopScan();

// Writes one trim: ten bits of `value` into channel 1..6 by the clocked register 520.
void WriteScannerTrim(int channel, std::int32_t value);

class ScannerTrimMgr : public DeviceMgr {
public:
    // The scanner list's trims, in channel order.
    static constexpr std::array<std::int32_t, 6> kTrimTags = {0x603c, 0x603d, 0x603e,
                                                              0x603f, 0x6040, 0x6041};

    ScannerTrimMgr();
    ~ScannerTrimMgr() override;
    // Writes all six trims when one differs from what was last written (all at the first call).
    void update() override;

    // The manager that exists (the real-time start-up makes one for closed-loop controllers).
    static ScannerTrimMgr* Current();

private:
    std::array<std::int32_t, 6> cached_{};
};
