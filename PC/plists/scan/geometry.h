// Scan-list parameters of the scan geometry: size, centre, rotation, samples and lines and their
// ratio, bidirectional scanning, line shift, the panel's main or interleave selection and the tip
// serial number. Size and offsets are stored in nm, the angle in radians.
//
// Size, offsets and angle limit one another through the scanner calibration: the scan must fit
// the piezo drive range (open loop) or the position sensors' range (closed loop) at the present
// rotation and centre. Samples and lines are powers of two (multiples of 512 above) and keep the
// image shape that the aspect ratio gives.
#pragma once
#include <cstdint>

#include "PC/params/parm.h"

class parameter_select_scan : public parm_select {
public:
    explicit parameter_select_scan(pi_list* list);
};

// Setting the text in real time also shows "Tip#: <text>" in the status bar's field 4.
class tip_serial_number_scan : public parm_text {
public:
    explicit tip_serial_number_scan(pi_list* list);
    static constexpr std::int32_t kLength = 11;

    void SetText(const char* text) override;
    void Accept(const char* text) override;

    // Shows a status text in field 4 of the real-time status bar (installed by the core; none:
    // nothing is shown).
    static void SetStatusShow(void (*show)(const char* text));
};

// Stored in nm; written "<value> nm". A value read without "nm" is a raw X drive count, turned
// into nm through the controller's and the scanner's calibration when first used.
class scan_size_scan : public parm_float {
public:
    explicit scan_size_scan(pi_list* list);

    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
    float Max() override;
    float Min() override;
    int CutUnits(char* text) override;
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    // The value, the units text "nm" in an 81-byte field, then the base part.
    bool SaveState(char*& cursor, const char* end) override;
    bool RestoreState(const char*& cursor, const char* end) override;

    bool IsRaw() const { return raw_; }

    // A root of a x^3 + b x^2 + c x + d = 0: the smallest positive of three real roots, or the
    // one real root; kNoPositiveRoot when a quadratic or three real roots give none.
    static constexpr double kNoPositiveRoot = 440;
    static double SolveCubic(double a, double b, double c, double d);

    static constexpr std::size_t kUnitsFieldSize = 81;

private:
    void ConvertRaw();
    bool raw_ = false;
};

// The scan centre, stored in nm and written "<value> nm"; a value read without "nm" is 0. Its
// limits leave room for the scan on either side.
class scan_offset_base : public parm_float {
public:
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
    float Max() override;
    float Min() override;
    float Increment() override;
    void FormatValue(char* buffer, float value) override;
    int CutUnits(char* text) override;
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;

protected:
    scan_offset_base(pi_list* list, bool yAxis) : parm_float(list), yAxis_(yAxis) {}

private:
    bool yAxis_;
};

class x_offset_scan : public scan_offset_base {
public:
    explicit x_offset_scan(pi_list* list);
};

class y_offset_scan : public scan_offset_base {
public:
    explicit y_offset_scan(pi_list* list);
};

// The angle behaviour of the scan angles: radians, shown in degrees, wrapping by whole turns; 0
// while the scanner disallows rotation. No texts of its own.
class scan_angle_base : public parm_float {
public:
    explicit scan_angle_base(pi_list* list);

    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
    void TempStep(std::int32_t steps) override;
    void Accept(const char* text) override;
    int CutUnits(char* text) override;
};

// Adds the scanner's angle correction of an OptoXY scanner.
class rotate_ang_scan : public scan_angle_base {
public:
    explicit rotate_ang_scan(pi_list* list);

    float get_value(int selector) override;
};

// The power-of-two stepping of sample and line counts; no texts of its own.
class pixel_count_base : public parm_long {
public:
    explicit pixel_count_base(pi_list* list);

    void set_value(std::int32_t value, int selector, int clamp) override;
    void TempStep(std::int32_t steps) override;
    void Accept(const char* text) override;
};

// Keeps the ratio of samples to lines, the scan rate's and the scan size's limits.
class samps_line_scan : public pixel_count_base {
public:
    explicit samps_line_scan(pi_list* list);

    void set_value(std::int32_t value, int selector, int clamp) override;
};

// At most "Samps/line" shifted right by the aspect ratio's index.
class lines_scan : public pixel_count_base {
public:
    explicit lines_scan(pi_list* list);

    std::int32_t get_value(int selector) override;
    void set_value(std::int32_t value, int selector, int clamp) override;
    std::int32_t Max() override;
};

// The nine ratios of lines to samples; the image header lists build it without the stepping
// rules of the scan list's own class.
class aspect_ratio_base : public parm_select {
public:
    explicit aspect_ratio_base(pi_list* list);
};

// Keeps the line count's ratio to the samples; stepping goes as far as the samples allow.
class aspect_ratio_scan : public aspect_ratio_base {
public:
    explicit aspect_ratio_scan(pi_list* list);

    void set_value(std::int32_t index) override;
    void TempStep(std::int32_t steps) override;
    void Accept(const char* text) override;
};

class bidirectional_scan_scan : public parm_select {
public:
    explicit bidirectional_scan_scan(pi_list* list);

    void Accept(const char* text) override;
};

class scan_line_shift_scan : public parm_float {
public:
    explicit scan_line_shift_scan(pi_list* list);
};

// ---- classes the old-format lists add

// Chooses the old lists' microscope mode; in use only while the tip is withdrawn.
class afm_mode_scan : public parm_select {
public:
    explicit afm_mode_scan(pi_list* list);
    bool HasValue() const override;
};

// Which half of a line the image keeps. Older files wrote the choice with the display font's
// arrow glyph after it; in use while the scan is one-way and not in retrace lift mode.
class line_direction_scan : public parm_select {
public:
    explicit line_direction_scan(pi_list* list);
    void ReadValue(const char*& cursor) override;
    bool HasValue() const override;
};
