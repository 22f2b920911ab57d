#include "System/sysdebug/sysdebug.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "PC/automation/automation.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dspfilter.h"
#include "PC/hardware/ui/iosignalmap.h"
#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/params/scanstate.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/heap.h"
#include "System/servicetrace.h"
#include "System/sysdebug/bugreport.h"
#include "System/sysdebug/counters.h"
#include "System/sysdebug/devreports.h"
#include "System/sysdebug/hidden.h"
#include "System/sysdebug/maildialog.h"
#include "System/sysdebug/ramptests.h"
#include "System/sysdebug/registers.h"

bool EnhancedFeaturesOn = false;
bool MeterUpdatesDisabled = false;
bool SuperHeapCheck = false;

namespace {

constexpr std::size_t kQuoteBuffer = 1024;
constexpr const char* kQuotesFile = "quotes.par";
constexpr int kColumns = 3;

// "X scan off" and "Y scan off" are pressable only in real time.
class RealTimeCondition : public Action {
public:
    void Do(const std::byte*, ActionValue& result) override {
        result.SetType(acInt);
        result.SetInt(IsRealTime() ? 1 : 0);
    }
};

// Tools of other subsystems this program does not have yet say so once and do nothing.
template <const char* Label>
void NotBuilt() {
    ServiceNoteOnce(Label, "System Debug: \"%s\" is not built yet\n", Label);
}
constexpr char kTiffExport[] = "TIFF Export";
constexpr char kXScanOff[] = "X scan off";
constexpr char kYScanOff[] = "Y scan off";
constexpr char kIlluminator[] = "&Illuminator Controls";
constexpr char kMicroFan[] = "Micro Fan Controls";
constexpr char kMiniFan[] = "Mini Fan Controls";
constexpr char kCelerix[] = "Celerix Tests";
constexpr char kLeCroy[] = "LeCroy Tests";
constexpr char kFennix[] = "Fennix Tests";
constexpr char kLinearize[] = "&Linearize";
constexpr char kPiezo[] = "E&xercise Piezo";
constexpr char kClimaraStage[] = "Climara Stage";
constexpr char kClimaraAlign[] = "Climara Axis Align";
constexpr char kClimaraTemp[] = "Climara TempBox";

SysDebugServices services;

void SaveSystemParEntry() { SaveSystemParNow(); }

void DualTestEntry() { DspDualPortTest(); }
void NormalMenuBarEntry() { NormalMenuBar(); }
void HeapDumpEntry() { HeapDump(); }
void HeapMarkEntry() { HeapMark(); }
void MeterDisableEntry() { ToggleMeterDisable(); }

struct Entry {
    const char* label;
    void (*routine)();
    bool realTimeOnly = false;
};

PushButton* MakeButton(const Entry& e) {
    auto* action = new (ToolkitHeap()) FnAction(FnRef(e.routine), 1, ActionArgs::List(acNone));
    Action* enable = e.realTimeOnly ? new (ToolkitHeap()) RealTimeCondition : nullptr;
    return new (ToolkitHeap()) PushButton(new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT),
                                          e.label, action, enable, 0, uibClose);
}

std::vector<Entry> LeftColumn() {
    std::vector<Entry> entries = {
        {"&Bug Report", &ShowBugReport},
        {"Enhanced Features", &EnhancedFeaturesEntry},
        {"&Process", &ShowProcessReport},
        {"&Heap", &ShowHeapReport},
        {"&File Dump", &ShowFileReport},
        {"Heap Dump", &HeapDumpEntry},
        {"Heap Mark", &HeapMarkEntry},
        {"&Dadi Dump", &DadiDumpEntry},
        {"Dadi", &ForceStageReinit},
        {"&Dual test", &DualTestEntry},
        {"TIFF Export", &NotBuilt<kTiffExport>},
    };
    // Decided once, when the page is built.
    if (!(Pequip && Pequip->HasECPot())) entries.push_back({"I/O Map", &ShowIOMap});
    return entries;
}

std::vector<Entry> MiddleColumn() {
    return {
        {"X scan off", &NotBuilt<kXScanOff>, true},
        {"Y scan off", &NotBuilt<kYScanOff>, true},
        {"&Registers", &ShowRegisters},
        {"Process Test", &ShowProcessTest},
        {"Copy File", &CopyFileEntry},
        {"&Edit File", &EditFileEntry},
        {"&Quote", &ShowQuote},
        {"Restore &Menus", &NormalMenuBarEntry},
        {"&Illuminator Controls", &NotBuilt<kIlluminator>},
        {"Micro Fan Controls", &NotBuilt<kMicroFan>},
        {"Mini Fan Controls", &NotBuilt<kMiniFan>},
        {"Celerix Tests", &NotBuilt<kCelerix>},
        {"LeCroy Tests", &NotBuilt<kLeCroy>},
        {"Fennix Tests", &NotBuilt<kFennix>},
    };
}

std::vector<Entry> RightColumn() {
    return {
        {"Save system.par", &SaveSystemParEntry},
        {"Read microscope.par", &ReadMicroscopePar},
        {"&Linearize", &NotBuilt<kLinearize>},
        {"Ramp XY", &RampXY},
        {"Ramp XY Lin", &RampXYLin},
        {"E&xercise Piezo", &NotBuilt<kPiezo>},
        {"&Super HeapCheck", &ToggleSuperHeapCheck},
        {"Performance Co&unters", &ShowCounters},
        {"Meter Disable", &MeterDisableEntry},
        {"Sample In1c", &SampleIn1cTest},
        {"Send Mail", &ShowSendMail},
        {"Mail Parms", &ShowMailParms},
        {"Climara Stage", &NotBuilt<kClimaraStage>},
        {"Climara Axis Align", &NotBuilt<kClimaraAlign>},
        {"Climara TempBox", &NotBuilt<kClimaraTemp>},
        {"&Test Features...", &TestFeaturesEntry},
    };
}

}  // namespace

void DialogRefreshLoop::Close() {
    closing_ = true;
    stop_ = true;
    while (running_ || owed_) Yield();
}

std::vector<GroupBox*> AddColumns(Dialog* dialog, int count) {
    std::vector<GroupBox*> columns;
    for (int c = 0; c < count; ++c) {
        LayoutItem* layout = c == 0 ? static_cast<LayoutItem*>(
                                          new (ToolkitHeap()) LeftTopStackLayout(LS_FIT, LS_FIT, 0))
                                    : new (ToolkitHeap()) LeftStackLayout(LS_FIT, LS_FIT, 0);
        columns.push_back(new (ToolkitHeap()) GroupBox(layout, 0u));
        dialog->Add(columns.back());
    }
    return columns;
}

void SetSysDebugServices(const SysDebugServices& s) { services = s; }
const SysDebugServices& GetSysDebugServices() { return services; }

void SaveSystemParNow() {
    if (services.saveSystemPar)
        services.saveSystemPar();
    else
        ServiceNoteOnce("sysdebug save", "System Debug: system.par is not reachable from here\n");
}

void RedisplayValueFields(UI_OBJECT* object) {
    if (!object) return;
    if (object->NumberID() == idParmControl) {
        object->Event(UI_EVENT(msgUpdate, 0));
        return;
    }
    auto* window = dynamic_cast<UI_WINDOW*>(object);
    if (!window) return;
    for (UI_OBJECT* child = window->First(); child; child = static_cast<UI_OBJECT*>(child->Next()))
        if (child->NumberID() == idParmControl || child->IsA(ID_WINDOW))
            RedisplayValueFields(child);
}

// ---- The page -----------------------------------------------------------------------------------

SystemDebugDialog::SystemDebugDialog() : Dialog("System Debug", DF_MODELESS, 0) {
    auto* group = new (ToolkitHeap()) GroupBox(0u);
    Add(group);
    const std::vector<Entry> columns[kColumns] = {LeftColumn(), MiddleColumn(), RightColumn()};
    for (const auto& entries : columns) {
        auto* column = new (ToolkitHeap()) StackLayout(LP_LEFT, LP_SAME_TOP, LS_FIT, LS_FIT, 0);
        group->AddToLayout(column);
        for (const Entry& e : entries) column->Add(MakeButton(e), nullptr);
    }
}

void ShowSystemDebug() {
    if (!guiObject) return;
    guiObject->PutUp(new (guiObject->GuiHeap()) SystemDebugDialog);
    guiObject->EndBusy(true);
    EraseMessage();
}

// ---- The menu's own actions -----------------------------------------------------------------------

void ToggleSuperHeapCheck() {
    SuperHeapCheck = !SuperHeapCheck;
    Debug("super heap check %s\n", SuperHeapCheck ? "on" : "off");
}

bool ToggleMeterDisable() {
    MeterUpdatesDisabled = !MeterUpdatesDisabled;
    return MeterUpdatesDisabled;
}

std::string QuoteLine(const char* data, std::size_t size, unsigned pick) {
    std::size_t feeds = 0;
    for (std::size_t i = 0; i < size; ++i) feeds += data[i] == '\n';
    // Without a line feed there is no whole line to pick from.
    if (feeds == 0) return {};
    std::size_t k = pick % feeds;
    std::size_t at = 0;
    while (k > 0 && at < size)
        if (data[at++] == '\n') --k;
    if (at >= size) return {};
    std::string line;
    for (; at < size && line.size() < kQuoteBuffer - 1; ++at) {
        const char c = data[at];
        if (c == '\r' || c == '\n' || c == '\0') break;
        line += c;
    }
    return line;
}

void ShowQuote() {
    FileName name;
    name.SetDir(driveTable.CurrentDir());
    if (Psystem) name.Set(Psystem->main_parameter_path()->GetText());
    FileBase file;
    file.Set(kQuotesFile);
    name.SetFile(file);
    std::ifstream in(name.HostPath(), std::ios::binary);
    if (!in) return;
    const std::vector<char> data((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    const std::string line =
        QuoteLine(data.data(), data.size(), static_cast<unsigned>(std::rand()));
    if (!line.empty()) SayMessage("Quote", "%s", line.c_str());
}

void ReadMicroscopePar() {
    ScannerCalibration* scanner = CurrentScannerList();
    const char* file = Pequip ? Pequip->scanner_file()->GetText() : "";
    if (!scanner || scanner->Load(file) != 0) SayError("ReadMicroscopePar");
    ServiceNoteOnce("sysdebug scan hardware",
                    "Read microscope.par: the scan hardware update is not built yet\n");
    if (guiObject) guiObject->RequestUpdate();
}

void ForceStageReinit() {
    if (!EnhancedFeaturesOn) return;
    ServiceNoteOnce("sysdebug stage",
                    "Dadi: the stage list and its re-initialise request are not built yet\n");
}

void DadiDumpEntry() {
    if (DadiLoadClean()) DadiDump();
}

void ShowIOMap() { ShowIOSignalMap(); }
