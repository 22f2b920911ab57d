// The parameters of an old scan list that belong to the data and scanner lists' classes
// ("Detect sens.", "Image data", "Z scale old", "Highpass", "Lowpass"), in their least forms: the
// old list reads and keeps them, and never writes the hidden ones. The old list's other
// parameters are the scan families' classes (rate.h, interleave.h, geometry.h).
#pragma once

#include "PC/params/parm.h"

// Stored in V/nm.
class detect_sens_scan : public parm_float {
public:
    explicit detect_sens_scan(pi_list* list);
};

// The data lists' own classes for "Image data" and "Z scale old" (the data-type selection that
// reads names such as "Height", and the Z scale that keeps its ranges per data type). They live a
// layer above this one, which installs them; until then the least forms below are built.
using OldScanParmMaker = parm* (*)(pi_list* list);
void SetOldScanDataMakers(OldScanParmMaker imageData, OldScanParmMaker zScaleOld);
parm* MakeOldImageData(pi_list* list);
parm* MakeOldZScale(pi_list* list);

// A data-type code (a signal-configuration keyword id; 93 "Off").
class image_data_scan : public parm_long {
public:
    explicit image_data_scan(pi_list* list);
};

// Hidden from construction.
class z_scale_old_scan : public parm_float {
public:
    explicit z_scale_old_scan(pi_list* list);
};

// A filter order 0 to 9 (0 is off).
class filter_order_base : public parm_long {
public:
    filter_order_base(pi_list* list, const char* tag, const char* label);
};

class highpass_scan : public filter_order_base {
public:
    explicit highpass_scan(pi_list* list);
};

class lowpass_scan : public filter_order_base {
public:
    explicit lowpass_scan(pi_list* list);
};
