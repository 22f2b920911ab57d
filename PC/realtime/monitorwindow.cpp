#include "PC/realtime/monitorwindow.h"

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/equipplist.h"
#include "System/debug.h"
#include "System/processman.h"
#include "System/servicetrace.h"
#include "platform/kernel/dynlib.h"
#include "tools/Pellix/monitorlink.h"

namespace {

constexpr MonitorKind kKinds[] = {
    {softMSMMode, "MSM Resistance", 1},
    {softHFMFMMode, "HF Current", 1},
    {softHFMSMMode, "MSM & HF MFM", 2},
    {softFourPtProbeMode, "4 Pt. Probe", 4},
};

MonitorReadings readings;

int SelectedModeFromConfiguration() {
    if (!dadi_mgr.IsLoaded()) return 0;
    for (const MonitorKind& k : kKinds)
        if (DadiDefined(k.mode))
            if (DadiElt* e = DadiGetElt(k.mode); e && e->IsSelected()) return k.mode;
    return 0;
}

int SelectedMode() {
    return readings.selectedMode ? readings.selectedMode() : SelectedModeFromConfiguration();
}

// A reading that no one supplies: its lines stay as they are.
template <class T>
bool Supplied(const std::function<T>& f, const char* what) {
    if (f) return true;
    ServiceNoteOnce(what, "Monitor: no %s reading is built yet; its lines are not written\n", what);
    return false;
}

void WriteMsmLine(MonitorLink& m, bool combined) {
    if (!Supplied(readings.msmResistance, "MSM resistance")) return;
    const double r = readings.msmResistance();
    if (r == -1.0) {
        m.SetString("Limit", 0);
        m.SetLabel("", 0);
        return;
    }
    m.SetString("", 0);
    m.SetValue(r, 0);
    m.SetUnits("Ohms", 0);
    if (combined) m.SetLabel("MSM Res.", 0);
}

void WriteHfLine(MonitorLink& m, bool combined) {
    const int line = combined ? 1 : 0;
    const bool volts = readings.hfShowsVolts && readings.hfShowsVolts();
    if (volts) {
        if (!Supplied(readings.hfVolts, "HF voltage")) return;
        m.SetValue(readings.hfVolts(), line);
        m.SetUnits("V", line);
    } else {
        if (!Supplied(readings.hfMilliamps, "HF current")) return;
        m.SetValue(readings.hfMilliamps(), line);
        m.SetUnits("mA", line);
    }
    if (combined) m.SetLabel("HF current: ", line);
}

void WriteFourPointLines(MonitorLink& m) {
    if (!Supplied(readings.fourPoint, "four-point probe")) return;
    const auto values = readings.fourPoint();
    if (!values) return;  // no probe manager: its lines are skipped
    static constexpr const char* kLabels[] = {"Resistance", "Amplitude", "Phase", "Sensor Temp."};
    static constexpr const char* kUnits[] = {"Ohms", " ", "Deg", "Deg C"};
    for (int line = 0; line < 4; ++line) {
        m.SetLabel(kLabels[line], line);
        m.SetValue((*values)[static_cast<std::size_t>(line)], line);
        m.SetUnits(kUnits[line], line);
    }
}

}  // namespace

const MonitorKind* MonitorKindOf(int mode) {
    for (const MonitorKind& k : kKinds)
        if (k.mode == mode) return &k;
    return nullptr;
}

void SetMonitorReadings(MonitorReadings r) { readings = std::move(r); }

void OpenSensorMonitor(int mode, bool withFourPoint) {
    CloseMonitor();
    const MonitorKind* kind = MonitorKindOf(mode);
    if (!kind || (mode == softFourPtProbeMode && !withFourPoint)) return;
    // Only the program's own directory is searched; the log tells which file that is.
    const std::string& given = readings.library;
    const std::string path = given.empty() ? platform::ResolveLibraryName(kMonitorLibrary) : given;
    Debug("Monitor library: %s\n", path.empty() ? "(none beside the program)" : path.c_str());
    OpenMonitor(kind->title, kind->lines, given.empty() ? kMonitorLibrary : given.c_str());
}

void StartupMonitor() {
    CloseMonitor();
    const bool listDefined = readings.microscopeListDefined
                                 ? readings.microscopeListDefined()
                                 : dadi_mgr.IsLoaded() && DadiDefined(softMicroscopeList);
    const int microscope = readings.microscope ? readings.microscope()
                           : Pequip != nullptr ? Pequip->GetMicroscope()
                                               : 0;
    if (!listDefined || microscope < 5) return;
    if (const int mode = SelectedMode(); MonitorKindOf(mode) != nullptr) OpenSensorMonitor(mode);
}

void UpdateMSMMonitor() {
    MonitorLink* m = TheMonitor();
    if (!m) return;
    // The library and the readings belong to the core thread: a data handler on the I/O thread
    // is refused.
    if (processman.Initialized() && !ProcessManager::IsCoreThread()) {
        ServiceNoteOnce("MonitorThread", "Monitor: update refused off the core thread\n");
        return;
    }
    const int mode = SelectedMode();
    if (mode == softMSMMode || mode == softHFMSMMode) WriteMsmLine(*m, mode == softHFMSMMode);
    if (mode == softHFMFMMode || mode == softHFMSMMode) WriteHfLine(*m, mode == softHFMSMMode);
    if (mode == softFourPtProbeMode) WriteFourPointLines(*m);
}
