// Accessories used by start-up and shutdown: the illumination manager and the signal-light
// tower.
#pragma once
#include "System/heap.h"

// The illumination manager. There is no illumination board on this platform yet, so
// ConfigureIllumination makes none; a manager made otherwise (tests) keeps its settings only.
class IllumMgr : public HeapAllocated {
public:
    explicit IllumMgr(bool secondIlluminator = false);
    virtual ~IllumMgr();
    IllumMgr(const IllumMgr&) = delete;
    IllumMgr& operator=(const IllumMgr&) = delete;

    // Selects the illuminator: 0 the first, 1 the second.
    void SetIllumType(int type);
    // Sets the selected illuminator's level.
    void SetIllum(int level);
    bool HasSecondIlluminator() const { return second_; }
    virtual void Close();

    int IllumType() const { return type_; }
    int Level(int type) const { return type == 1 ? level1_ : level0_; }
    bool IsClosed() const { return closed_; }

private:
    bool second_;
    int type_ = 0;
    int level0_ = 0;
    int level1_ = 0;
    bool closed_ = false;
};

// The illumination manager (null when none).
IllumMgr* GetIllumMgr();
// Installs a manager (owned; the previous one is deleted); null removes it.
void SetIllumMgr(IllumMgr* manager);
// The core main's configuration of the illumination (outside workstation mode).
void ConfigureIllumination();

// The signal-light tower.
class XmasTree : public HeapAllocated {
public:
    XmasTree();
    virtual ~XmasTree();
    // Lights every lamp in turn. No tower driver yet: no lamp is lit (noted once); answers how
    // many lamps were lit.
    virtual int BulbTest();
};
// The tower (null when none; none is made yet).
extern XmasTree* xmasTree;

// Switches the MSM probe bit of the illumination board.
void UserSetMSMProbe(bool on);
