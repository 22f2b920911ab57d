// The remembered scan point: one record for the whole program that keeps a point (x, y and a
// height z) of the live image together with the scan size, Z limit and rotation it was taken
// under, so that after a change of those the point can be carried over to keep designating the
// same spot of the sample. The real-time image screen sets it and asks for the carrying over;
// the lithography reads x and y as fractions of the scan size.
//
// The references come from the bound scan list ("Scan size" in nm, "Rotate Ang." in radians)
// and the parameter of the signal configuration's "Zlimit" element (V). The ratio of the X to
// the Y piezo excursion of the present scan is the real-time imaging's; it reaches the record
// through an excursion source, and is taken as 1 (a square scan) while none is installed.
#pragma once
#include <functional>

class dadi_scan_plist;

class ScanPointMemory {
public:
    // X excursion over Y excursion of the present scan, both in volts.
    using ExcursionRatio = std::function<double()>;

    ScanPointMemory() = default;

    // Binds the record to a scan list; the point is no longer valid.
    void Reset(dadi_scan_plist* list);
    // Stores the point; valid, with the present references, only when a list is bound.
    void Set(double x, double y, double z);
    // Carries a valid point over to the present scan settings; nothing when not valid.
    void Update();
    void Invalidate() { valid_ = false; }

    bool IsValid() const { return valid_; }
    double X() const { return x_; }
    double Y() const { return y_; }
    double Z() const { return z_; }

    static void SetExcursionRatio(ExcursionRatio source);

private:
    struct References {
        double scanSize = 0;
        double zLimit = 0;
        double rotation = 0;
    };
    References Read() const;

    double x_ = 0;
    double y_ = 0;
    double z_ = 0;
    bool valid_ = false;
    References ref_;
    dadi_scan_plist* list_ = nullptr;
};

// The program's one record.
extern ScanPointMemory scanPointMemory;
