// The performance counters dialog "Counters": for each of the timing profile's 34 phases the
// share of the measured time it took, refreshed once a second. Opening it switches the profile
// on and clears it; closing it switches the profile off.
#pragma once
#include <memory>
#include <vector>

#include "PC/params/parm.h"
#include "PC/toolkit/dialog/dialog.h"
#include "System/sysdebug/sysdebug.h"

class CheckBox;

class CountersDialog : public Dialog {
public:
    static constexpr double kRefreshSeconds = 1.0;

    CountersDialog();
    ~CountersDialog() override;

    int Reset();
    void ShowShares();
    int OnRefreshToggled();
    // The constructor's fiber: OnRefreshToggled once the dialog stands.
    int StartRefresh();
    int RefreshLoop();

    parm_float& Share(int phase) { return *shares_[static_cast<std::size_t>(phase)]; }
    CheckBox* RefreshBox() const { return refresh_; }
    bool LoopRunning() const { return loop_.Running(); }

private:
    std::vector<std::unique_ptr<parm_float>> shares_;
    CheckBox* refresh_ = nullptr;
    DialogRefreshLoop loop_;
};

// The window's value fields redisplayed with the profile off, so the redisplay is not timed.
void RedisplayUnprofiled(UI_OBJECT* window);

void ShowCounters();
