// The scanner calibration list ("Scanner list", kind 73): one piezo scanner's identity, drive
// limits, XY calibration (scannerxy.h), linearisation gains and Z range (scannergains.h) and
// closed-loop sensor calibration (scannerclosed.h). Every scanner has one scanner file (".scn")
// in the equipment directory, which is the list's text form:
//
//   \*Scanner list
//   \<key>: <value>          one line per entry that holds a value, in insertion order
//   \@Sens. <name>: <value>  the signal configuration's soft sensitivities (live list only)
//
// Insertion order is tag order except that 0x600d-0x6013 follow 0x6043 (0x6044-0x6059 belong to
// the microscope list). Lines carry keys, never labels; unknown keys are skipped.
//
// The live list is a child of the capture header set: its companions (scan list, hardware limit
// list, equipment list) are that set's members. A list without a set (scanner selection) keeps
// its constructor values where the set would give them.
#pragma once
#include <cstdint>

#include "PC/params/parm.h"
#include "PC/params/scanstate.h"
#include "PC/plists/rows.h"
#include "PC/plists/scannergains.h"
#include "PC/plists/scannerxy.h"

// Accessor, class and tag of every entry, in insertion order.
#define SCANNER_PLIST_ACCESSORS(X)                       \
    X(parm_select, scanner_type, 0x6000)                 \
    X(parm_text, serial_number, 0x6001)                  \
    X(parm_select, piezo_size, 0x6002)                   \
    X(parm_text, file_name, 0x6003)                      \
    X(parm_float, motor_sensitivity_factor, 0x6004)      \
    X(parm_select, motor_direction, 0x6005)              \
    X(parm_select, climara_tapping_piezo_atten, 0x6006)  \
    X(parm_float, retracted_offset_der, 0x6007)          \
    X(parm_float, extended_offset_der, 0x6008)           \
    X(parm_select, allow_rotation, 0x6009)               \
    X(parm_float, piezo_cal, 0x600a)                     \
    X(parm_float, x_max, 0x600b)                         \
    X(parm_float, y_max, 0x600c)                         \
    X(FastSensParm, x_sensitivity, 0x6014)               \
    X(FastDerateParm, x_derate, 0x6015)                  \
    X(parm_float, x_mag, 0x6016)                         \
    X(parm_float, x_mag1, 0x6017)                        \
    X(parm_float, x_arg, 0x6018)                         \
    X(parm_float, fast_arg_derate, 0x6019)               \
    X(RoundingParm, x_round, 0x601a)                     \
    X(parm_float, orthogonality, 0x601b)                 \
    X(SlowSensParm, y_sensitivity, 0x601c)               \
    X(SlowDerateParm, y_derate, 0x601d)                  \
    X(parm_float, y_mag, 0x601e)                         \
    X(parm_float, y_mag1, 0x601f)                        \
    X(parm_float, y_arg, 0x6020)                         \
    X(parm_float, slow_arg_derate, 0x6021)               \
    X(SlowSensParm, x_slow_sensitivity, 0x6022)          \
    X(SlowDerateParm, x_slow_derate, 0x6023)             \
    X(FastSensParm, y_fast_sensitivity, 0x6024)          \
    X(FastDerateParm, y_fast_derate, 0x6025)             \
    X(parm_float, x_slow_fast_coupling, 0x6026)          \
    X(parm_float, x_slow_fast_coupling_derating, 0x6027) \
    X(parm_float, y_slow_fast_coupling, 0x6028)          \
    X(parm_float, y_slow_fast_coupling_derating, 0x6029) \
    X(parm_float, fast_cal_freq, 0x602a)                 \
    X(parm_float, slow_cal_freq, 0x602b)                 \
    X(parm_float, xs_yf_coupling, 0x602c)                \
    X(parm_float, xs_yf_coupling_derating, 0x602d)       \
    X(parm_float, ys_xf_coupling, 0x602e)                \
    X(parm_float, ys_xf_coupling_derating, 0x602f)       \
    X(parm_float, x_offset_sens, 0x6030)                 \
    X(parm_float, y_offset_sens, 0x6031)                 \
    X(parm_float, bias_derate, 0x6032)                   \
    X(parm_select, linearization_loop, 0x6033)           \
    X(parm_select, linearization_table, 0x6034)          \
    X(GainTableParm, point_gain, 0x6035)                 \
    X(GainTableParm, fsize_gain, 0x6036)                 \
    X(GainTableParm, foff_gain, 0x6037)                  \
    X(GainTableParm, ssize_gain, 0x6038)                 \
    X(GainTableParm, soff_gain, 0x6039)                  \
    X(GainTableParm, drift_gain, 0x603a)                 \
    X(GainTableParm, rounding_gain, 0x603b)              \
    X(parm_long, x_gain, 0x603c)                         \
    X(parm_long, x_linearity, 0x603d)                    \
    X(parm_long, y_gain, 0x603e)                         \
    X(parm_long, y_linearity, 0x603f)                    \
    X(parm_long, z_gain, 0x6040)                         \
    X(parm_long, z_linearity, 0x6041)                    \
    X(parm_float, max_scan_size, 0x6042)                 \
    X(parm_float, min_scan_size, 0x6043)                 \
    X(parm_float, z_min, 0x600d)                         \
    X(parm_float, z_max, 0x600e)                         \
    X(parm_float, z_z_min, 0x600f)                       \
    X(parm_float, z_z_max, 0x6010)                       \
    X(parm_float, z_engage_position, 0x6011)             \
    X(parm_float, z_to_x_coupling, 0x6012)               \
    X(parm_float, z_to_y_coupling, 0x6013)               \
    X(parm_select, optoxy_scanner, 0x605a)               \
    X(FastSensParm, optoxy_x_sensitivity, 0x605b)        \
    X(FastSensParm, optoxy_y_sensitivity, 0x605c)        \
    X(parm_float, optoxy_orthogonality, 0x605d)          \
    X(FastSensParm, optoxy_x_sens_fitted, 0x605e)        \
    X(FastSensParm, optoxy_y_sens_fitted, 0x605f)        \
    X(parm_float, optoxy_orthog_fitted, 0x6060)          \
    X(parm_float, optoxy_scan_angle_cor, 0x6061)         \
    X(parm_float, optoxy_pgain_igain, 0x6062)            \
    X(parm_select, optoxy_fitversion, 0x6063)            \
    X(parm_float, optoxy_xsenscal_x, 0x6064)             \
    X(parm_float, optoxy_xsenscal_y, 0x6065)             \
    X(parm_float, optoxy_xsenscal_xy, 0x6066)            \
    X(parm_float, optoxy_xsenscal_xx, 0x6067)            \
    X(parm_float, optoxy_xsenscal_yy, 0x6068)            \
    X(parm_float, optoxy_xsenscal_xxy, 0x6069)           \
    X(parm_float, optoxy_xsenscal_xyy, 0x606a)           \
    X(parm_float, optoxy_xsenscal_xxx, 0x606b)           \
    X(parm_float, optoxy_xsenscal_yyy, 0x606c)           \
    X(parm_float, optoxy_xsenscal_xxyy, 0x606d)          \
    X(parm_float, optoxy_xsenscal_xxxy, 0x606e)          \
    X(parm_float, optoxy_xsenscal_xyyy, 0x606f)          \
    X(parm_float, optoxy_xsenscal_xxxx, 0x6070)          \
    X(parm_float, optoxy_xsenscal_yyyy, 0x6071)          \
    X(parm_float, optoxy_ysenscal_x, 0x6072)             \
    X(parm_float, optoxy_ysenscal_y, 0x6073)             \
    X(parm_float, optoxy_ysenscal_xy, 0x6074)            \
    X(parm_float, optoxy_ysenscal_xx, 0x6075)            \
    X(parm_float, optoxy_ysenscal_yy, 0x6076)            \
    X(parm_float, optoxy_ysenscal_xxy, 0x6077)           \
    X(parm_float, optoxy_ysenscal_xyy, 0x6078)           \
    X(parm_float, optoxy_ysenscal_xxx, 0x6079)           \
    X(parm_float, optoxy_ysenscal_yyy, 0x607a)           \
    X(parm_float, optoxy_ysenscal_xxyy, 0x607b)          \
    X(parm_float, optoxy_ysenscal_xxxy, 0x607c)          \
    X(parm_float, optoxy_ysenscal_xyyy, 0x607d)          \
    X(parm_float, optoxy_ysenscal_xxxx, 0x607e)          \
    X(parm_float, optoxy_ysenscal_yyyy, 0x607f)          \
    X(parm_float, optoxy_orthocal_x, 0x6080)             \
    X(parm_float, optoxy_orthocal_y, 0x6081)             \
    X(parm_float, optoxy_orthocal_xy, 0x6082)            \
    X(parm_float, optoxy_orthocal_xx, 0x6083)            \
    X(parm_float, optoxy_orthocal_yy, 0x6084)            \
    X(parm_float, closedloop_xy_threshold, 0x6085)       \
    X(parm_float, closedloop_x_igain, 0x6086)            \
    X(parm_float, closedloop_x_pgain, 0x6087)            \
    X(parm_float, closedloop_y_igain, 0x6088)            \
    X(parm_float, closedloop_y_pgain, 0x6089)            \
    X(parm_select, optoz_scanner, 0x608a)                \
    X(parm_float, z_sensor_sens, 0x608b)                 \
    X(parm_float, z_sensor_gain_factor, 0x608c)          \
    X(parm_float, z_sensor_offset_gain, 0x608d)          \
    X(parm_float, z_cl_range_factor, 0x608e)             \
    X(parm_float, z_cl_igain, 0x608f)                    \
    X(parm_float, z_cl_pgain, 0x6090)

class scanner_plist : public ScannerCalibration {
public:
    static constexpr std::int32_t kKind = 73;
    static constexpr int kEntryCount = 123;
    // The first tag of the dynamic parameters a file-built list takes.
    static constexpr std::int32_t kFirstDynamicTag = 0x10004000;
    static constexpr std::int32_t kTagBiasDerate = 0x6032;

    explicit scanner_plist(parmlist* parent = nullptr) : ScannerCalibration(parent) {
        SetKind(kKind);
    }
    ~scanner_plist() override;

    // The 123 entries, then the next dynamic tag 0x10004000 (a scanner block of a data file).
    void InitParms() override;
    // The 123 entries and one sensitivity entry per soft sensitivity of the signal
    // configuration (the live list).
    void InitDadiParms();
    void BuildParms();
    void AddDadiSensParms();
    // The equipment directory.
    void Directory(DirName& out) override;
    int Load(const char* name) override;

    bool IsLinearizationLoopClosed() override;
    bool IsOptoXY() override;
    double OrthogonalityInForce() override;
    double FastVoltsFor(Axis axis, double nm) override;
    double SlowVoltsFor(Axis axis, double nm, double sameFast, double crossFast) override;

    // The entries in force: the OptoXY ones on an OptoXY scanner.
    parm_float* CurrentXOffsetSens();
    parm_float* CurrentYOffsetSens();
    scanner_xy::SensParm* CurrentXFastSens();
    scanner_xy::SensParm* CurrentYFastSens();
    scanner_xy::SensParm* CurrentXSlowSens();
    scanner_xy::SensParm* CurrentYSlowSens();
    parm_float* CurrentOrthogonality();

#define SCANNER_PLIST_DECLARE(type, name, tag) type* name();
    SCANNER_PLIST_ACCESSORS(SCANNER_PLIST_DECLARE)
#undef SCANNER_PLIST_DECLARE

    // "Linearization table", which every gain read asks (null before the entries are built).
    parm_select* LinearizationTableEntry() const { return linearizationTable_; }

    // The rows of the list, in insertion order, and the accessors with their tags.
    static std::span<const plrows::Row> Rows();
    static std::span<const plrows::AccessorTag> Accessors();

protected:
    // The entry of a tag as its class; a list built from other rows ends the program.
    template <class T>
    T* Entry(std::int32_t tag) {
        auto* p = dynamic_cast<T*>(search(tag, true));
        if (p == nullptr) WrongEntryClass(tag);
        return p;
    }
    [[noreturn]] static void WrongEntryClass(std::int32_t tag);

private:
    // Owned by this list's chain, built and released with the gains that read it.
    parm_select* linearizationTable_ = nullptr;
};

// The current scanner list as the list library's class (null when none).
scanner_plist* LiveScannerList();

// Lets the list factory make scanner lists (kinds 73, 74) and the real-time
// code update the OptoXY sensitivities. Start-up calls it; it also runs when the library is
// linked in.
void InstallScannerListKinds();
