#include "PC/graphics/bars/clockticker.h"

#include <utility>

#include "PC/datafiles/filemgr.h"
#include "PC/graphics/bars/bars.h"
#include "System/action.h"
#include "System/timer.h"

namespace {

class TickAction : public Action {
public:
    explicit TickAction(ClockTicker* ticker) : ticker_(ticker) {}
    void Do(const std::byte*, ActionValue&) override { ticker_->Tick(); }

private:
    ClockTicker* ticker_;
};

// The file manager's line carries the open file and the clock; null names the file it has open.
void RefreshFileManagerLine() {
    if (FileMgr::Window()) FileMgr::UpdateStatusBar(nullptr);
}

}  // namespace

ClockTicker::ClockTicker() : ClockTicker(kFirst, kEvery, &RefreshFileManagerLine) {}

ClockTicker::ClockTicker(double first, double every_, Refresh refresh)
    : every(every_), offlineRefresh(std::move(refresh)) {
    timer = std::make_unique<Timer>(new TickAction(this), first);
}

ClockTicker::~ClockTicker() = default;

void ClockTicker::Tick() {
    ++ticks;
    if (StatusBar* bar = StatusBar::RealtimeBar())
        bar->ShowClock();
    else if (offlineRefresh)
        offlineRefresh();
    timer->Start(every);
}
