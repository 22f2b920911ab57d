#include "PC/realtime/featureengagerun.h"

#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "PC/datafiles/captureset.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "PC/params/meas.h"
#include "PC/params/parm.h"
#include "PC/params/scanstate.h"
#include "PC/params/units.h"
#include "PC/plists/datalist.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/plists/stage.h"
#include "PC/realtime/engagers.h"
#include "PC/realtime/rtimagescreen.h"
#include "PC/realtime/rtmodes.h"
#include "PC/realtime/rtscreen.h"
#include "PC/realtime/scannersens.h"
#include "PC/realtime/scansetup.h"
#include "PC/stage/headmotor.h"
#include "PC/toolkit/boxes/waitbox.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/processman.h"
#include "System/servicetrace.h"

namespace {

// Scan-list tags of the feature engage items.
constexpr std::int32_t kStartSize = 0x2042, kPass2Size = 0x2043, kFeatureAngle = 0x2046,
                       kFeatureRate = 0x2047, kFeatureStep = 0x2048, kFeatureSetpoint = 0x2049,
                       kFeatureThreshold = 0x204a, kPassDelay = 0x204b, kZOffset = 0x204c,
                       kZTolerance = 0x204d, kEngageXOffset = 0x204e, kEngageYOffset = 0x204f;
constexpr std::int32_t kTipZSafety = 0x5036;
// Unit selectors.
constexpr int kNatural = 1, kCounts = 4, kMicrons = 5, kDegrees = 30, kSeconds = 32, kHertz = 42;

std::function<void()> deviceUpdate;

dadi_scan_plist* Scan() { return CurrentScanList(); }

double Real(parmlist* list, std::int32_t tag, int selector) {
    auto* p = list != nullptr ? dynamic_cast<parm_float*>(list->search(tag, false)) : nullptr;
    return p != nullptr ? p->get_value(selector) : 0;
}

DadiElt* Element(int soft) { return DadiMainElt(soft); }
DadiIO* Io(int soft) { return DadiMainIO(soft); }
DadiSPMFeedback* Feedback() { return dynamic_cast<DadiSPMFeedback*>(Element(softSPMFb)); }
DadiIO* FeedbackInput() {
    DadiSPMFeedback* fb = Feedback();
    return fb != nullptr ? dynamic_cast<DadiIO*>(fb->Input()) : nullptr;
}
DadiIO* FeedbackOutputIo() {
    DadiSPMFeedback* fb = Feedback();
    return fb != nullptr ? dynamic_cast<DadiIO*>(fb->Output()) : nullptr;
}

double In(const Meas& m, const char* units) {
    const Units u(units);
    return m.GetUnits().Compatible(u) ? m.ValueIn(u) : m.Value();
}

class ListFeatureHost : public FeatureEngageHost {
public:
    explicit ListFeatureHost(rtImageScreen& screen) : screen_(screen) {}
    ~ListFeatureHost() override { CloseWaitBox(); }

    FeatureSettings ReadSettings() override {
        FeatureSettings s;
        dadi_scan_plist* scan = Scan();
        s.stepSize = Real(scan, kFeatureStep, kMicrons);
        s.scanRate = Real(scan, kFeatureRate, kHertz);
        s.angle = Real(scan, kFeatureAngle, kDegrees);
        s.startSize = Real(scan, kStartSize, kMicrons);
        for (std::size_t i = 0; i < s.passSizes.size(); ++i)
            s.passSizes[i] = Real(scan, kPass2Size + static_cast<std::int32_t>(i), kMicrons);
        s.passDelay = Real(scan, kPassDelay, kSeconds);
        s.threshold = Real(scan, kFeatureThreshold, kNatural);
        s.zTarget = Real(scan, kZOffset, kCounts);
        s.zTolerance = Real(scan, kZTolerance, kMicrons);
        s.setpointFactor = Real(scan, kFeatureSetpoint, kNatural);
        s.engageXOffset = Real(scan, kEngageXOffset, kMicrons);
        s.engageYOffset = Real(scan, kEngageYOffset, kMicrons);
        return s;
    }
    FeatureScanState ReadScan() override {
        FeatureScanState s;
        dadi_scan_plist* scan = Scan();
        if (scan == nullptr) return s;
        s.angle = scan->rotate_ang()->get_value(kDegrees);
        s.yDisable = scan->y_disable()->get_value() != 0;
        s.size = scan->scan_size()->get_value(kMicrons);
        s.rate = scan->scan_rate()->get_value(kHertz);
        s.xOffset = scan->x_offset()->get_value(kMicrons);
        s.yOffset = scan->y_offset()->get_value(kMicrons);
        return s;
    }
    void WriteScan(const FeatureScanState& s) override {
        dadi_scan_plist* scan = Scan();
        if (scan == nullptr) return;
        scan->rotate_ang()->set_value(static_cast<float>(s.angle), kDegrees, 1);
        scan->y_disable()->set_value(s.yDisable ? 1 : 0);
        scan->scan_size()->set_value(static_cast<float>(s.size), kMicrons, 1);
        scan->scan_rate()->set_value(static_cast<float>(s.rate), kHertz, 1);
        scan->x_offset()->set_value(static_cast<float>(s.xOffset), kMicrons, 1);
        scan->y_offset()->set_value(static_cast<float>(s.yOffset), kMicrons, 1);
    }
    void ApplyScanSize() override { ScanSizeChanged(); }
    void ApplyOffsets() override { ScanOffsetChanged(); }
    void RestartDisplay() override { RestartRealtimeDisplay(); }
    void ReloadScanHardware() override { UpdateScanHardware(); }
    void Redisplay() override { screen_.Redisplay(); }

    std::int32_t FeedbackSignal() override {
        DadiIO* in = FeedbackInput();
        return in != nullptr ? in->Soft() : -1;
    }
    std::string SignalName(std::int32_t signal) override {
        const char* name = DadiKeywordName(signal);
        return name != nullptr ? name : "";
    }
    std::int32_t SlotType(int slot) override {
        auto* list =
            slot >= 0 && slot < 3 ? dynamic_cast<data_plist*>(CaptureDataList(slot)) : nullptr;
        return list != nullptr && list->data_type() != nullptr ? list->data_type()->AsLong() : -1;
    }
    void SetSlotType(int slot, std::int32_t type) override {
        auto* list = dynamic_cast<data_plist*>(CaptureDataList(slot));
        if (list == nullptr || list->data_type() == nullptr) return;
        list->data_type()->SetLong(type);
        screen_.StartData(2);
    }

    double ReadAmplitude() override {
        DadiIO* a = Io(softAmplitude);
        return a != nullptr ? In(a->GetMeas(), "V") : 0;
    }
    void SetFeedbackIO(double input, double output) override {
        if (DadiIO* in = FeedbackInput()) in->SetValue(input);
        if (DadiIO* out = FeedbackOutputIo()) out->SetValue(output);
    }
    void RestoreFeedbackIO() override {
        if (DadiIO* in = FeedbackInput()) in->Apply();
        if (DadiIO* out = FeedbackOutputIo()) out->Apply();
    }
    double FeedbackOutput() override {
        DadiIO* out = FeedbackOutputIo();
        return out != nullptr ? out->GetCurrent().Value() : 0;
    }
    void SetFeedbackOutput(double value) override {
        if (DadiIO* out = FeedbackOutputIo()) {
            out->SetValue(value);
            out->UpdateParm();
        }
    }
    void SetSetpoint(double value) override {
        DadiSPMFeedback* fb = Feedback();
        if (auto* sp = fb != nullptr ? dynamic_cast<DadiIO*>(fb->Setpoint()) : nullptr) {
            sp->SetValue(value);
            sp->UpdateParm();
        }
    }
    void WaitBusy(double seconds) override { WaitSecondsBusy(seconds); }

    double ZLimit() override {
        DadiIO* z = Io(softZlimit);
        return z != nullptr ? z->GetCurrent().Value() : 0;
    }
    void SetZLimit(double value) override {
        if (DadiIO* z = Io(softZlimit)) z->SetValue(value);
    }
    // The Zscan element's LSB (its range at the present Z limit and size) times the Z
    // sensitivity bound to it, as the engage objects convert Z counts.
    double NmPerZCount() override {
        DadiIO* z = Io(softZscan);
        if (z == nullptr) return 0;
        return std::fabs(z->LSBSens().Value()) * std::fabs(z->SensParmMeas().Value());
    }
    void UpdateDevices() override {
        if (deviceUpdate) return deviceUpdate();
        ServiceNoteOnce("feature.devices", "feature engage: no device-manager table to update\n");
    }
    void UpdateSignalModes() override { DadiForceUpdateModes(); }

    double MotorStepSize() override {
        parm_float* p = Cmotor != nullptr ? Cmotor->StepSizeParameter() : nullptr;
        return p != nullptr ? p->get_value(kMicrons) : 0;
    }
    void SetMotorStepSize(double micrometres) override {
        if (parm_float* p = Cmotor != nullptr ? Cmotor->StepSizeParameter() : nullptr)
            p->set_value(static_cast<float>(micrometres), kMicrons, 1);
    }
    // Without a head motor, or one that keeps no step size, nothing can step by a known
    // amount: that is a motor failure, never a step.
    bool MotorStep(int up) override {
        if (Cmotor == nullptr || Cmotor->StepSizeParameter() == nullptr) {
            ServiceNoteOnce("feature.motor",
                            "feature engage: the head motor keeps no step size; "
                            "no step taken\n");
            return true;
        }
        return up ? Cmotor->StepUp() : Cmotor->StepDown();
    }
    std::optional<double> TipZSafety() override {
        if (Pstage == nullptr) return std::nullopt;
        return Real(Pstage, kTipZSafety, kNatural);
    }
    bool HeightEngage() override { return HeightEngageChosen(); }

    // The box counts as up without the window toolkit too: the steps run all the same.
    void OpenWaitBox() override {
        open_ = true;
        if (guiObject == nullptr) return;
        if (box_ == nullptr)
            box_ = new (guiObject->GuiHeap()) WaitBox(
                "Feature Engage", "*** wait ***", 40,
                new FnAction(FnRef(&AbortFeatureEngage), ActionArgs::List(acNone)), "&Abort");
        guiObject->PutUp(box_);
    }
    void SetWaitText(const std::string& text) override {
        if (box_ != nullptr) box_->SetField(text.c_str(), 0);
    }
    void CloseWaitBox() override {
        open_ = false;
        WaitBox* box = box_;
        box_ = nullptr;
        if (box == nullptr || guiObject == nullptr) return;
        if (guiObject->IsShown(box))
            guiObject->TakeDown(box);
        else
            delete box;
    }
    bool WaitBoxUp() override { return open_; }
    void Warning(const std::string& text) override { SayWarning("%s", text.c_str()); }

private:
    rtImageScreen& screen_;
    WaitBox* box_ = nullptr;
    bool open_ = false;
};

rtImageScreen* ImageScreen() { return dynamic_cast<rtImageScreen*>(GetRtScreen()); }

}  // namespace

std::unique_ptr<FeatureEngageHost> NewListFeatureHost(rtImageScreen& screen) {
    return std::make_unique<ListFeatureHost>(screen);
}

void SetFeatureEngageDeviceUpdate(std::function<void()> update) {
    deviceUpdate = std::move(update);
}

void AbortFeatureEngage() {
    if (rtImageScreen* screen = ImageScreen())
        if (FeatureEngage* engage = screen->Feature()) engage->RequestAbort();
}

int DoFeatureEngage() {
    rtImageScreen* screen = ImageScreen();
    if (screen == nullptr) {
        Debug(dtEngage, "\nFeature engage: no image screen, ");
        return -1;
    }
    // The host lives as long as the engage that the screen keeps: the old one goes only after
    // the screen has let go of its engage.
    static std::unique_ptr<FeatureEngageHost> host;
    auto next = NewListFeatureHost(*screen);
    FeatureEngage* engage = screen->SetFeatureEngage(std::make_unique<FeatureEngage>(*next));
    host = std::move(next);
    FeatureEngageRun run;
    run.falseEngage = [] { DoFalseEngage(); };
    run.engageStatus = [] {
        AbortableEngager* e = GetEngager();
        return e != nullptr ? e->Status() : 0;
    };
    run.waitSeconds = [](double s) { WaitSeconds(s); };
    run.immediateMacroAbort = [](const char* text) {
        ServiceNoteOnce("feature.macroabort",
                        "feature engage: no automation program engine; "
                        "nothing to abort (%s)\n",
                        text);
    };
    run.macroRunning = [] {
        ServiceNoteOnce("feature.macrorunning",
                        "feature engage: no automation program engine; no program runs\n");
        return false;
    };
    run.withdraw = [] { WithdrawFromProgram(); };
    run.error = [](const char* text) { SayError("%s", text); };
    return DoFeatureEngageCore(*engage, *host, run);
}
