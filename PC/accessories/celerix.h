// The fast-scan accessory manager: what the signal configuration asks of it (its active flag
// and the routing of the accessory's input 1A).
//
// Header-only so that the hardware layer can ask it without linking the accessories library.
// There is no accessory driver yet: `CCelerixMgr` is null unless something (tests) installs a
// manager, and an installed manager only records the routing it was told to set.
#pragma once

#include "System/servicetrace.h"

class CelerixMgr {
public:
    virtual ~CelerixMgr() = default;

    bool IsActive() const { return active_; }
    void SetActive(bool on) { active_ = on; }

    // Input 1A carries the normal signal.
    virtual bool IsNormalIN1A() { return normalIN1A_; }
    virtual void SetNormalIN1A() {
        NoteNoDriver();
        ++setNormalCount_;
        normalIN1A_ = true;
        fastErrorOnIN1A_ = false;
    }
    // Input 1A carries the accessory's fast error signal.
    virtual bool IsFastErrorOnIN1A() { return fastErrorOnIN1A_; }
    virtual void SetFastErrorOnIN1A() {
        NoteNoDriver();
        ++setFastErrorCount_;
        fastErrorOnIN1A_ = true;
        normalIN1A_ = false;
    }

    // ---- the recorded state (tests set and read it)
    void SetIN1AState(bool normal, bool fastError) {
        normalIN1A_ = normal;
        fastErrorOnIN1A_ = fastError;
    }
    int SetNormalCount() const { return setNormalCount_; }
    int SetFastErrorCount() const { return setFastErrorCount_; }

private:
    static void NoteNoDriver() {
        ServiceNoteOnce(
            "CelerixMgr",
            "CelerixMgr: no fast-scan accessory driver yet; the input 1A routing is recorded, "
            "not sent to the accessory\n");
    }

    bool active_ = false;
    bool normalIN1A_ = false;
    bool fastErrorOnIN1A_ = false;
    int setNormalCount_ = 0;
    int setFastErrorCount_ = 0;
};

// The fast-scan accessory manager (not owned); null when the accessory is not configured.
inline CelerixMgr* CCelerixMgr = nullptr;
