#include "System/sysdebug/debugwindow.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "PC/hardware/dspcmd.h"
#include "PC/params/controls/parmcontrol.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/manager/bindings.h"
#include "PC/toolkit/menus/menubar.h"
#include "System/debserver.h"
#include "System/debug.h"
#include "System/panelstate.h"
#include "System/processman.h"
#include "System/sysdebug/sysdebug.h"

DebugWindowControl debugWindowControl;

namespace {

constexpr int kTypeDsp = 8;
constexpr int kWatchWords = 8;
constexpr int kWatchBase = 0x1F60;
constexpr int kKeyEvent = 10;
constexpr int kKeyEventAlt = 1015;
constexpr std::size_t kFormatBuffer = 4096;

bool watchRunning = false;

template <class C>
Action* Member(C* object, int (C::*routine)(), int mode) {
    return new (ToolkitHeap())
        FnAction(static_cast<void*>(object), FnRef(routine), mode, ActionArgs::List(acInt));
}

bool WorkstationMode() {
    return Psystem && Psystem->workstation_mode()->AsLong() == system_plist::kModeWorkstation;
}

// Runs once per turn of the fiber ring until its flag is cleared.
int DualPortWatch(int on) {
    if (WorkstationMode()) return 0;
    if (watchRunning && !on) {
        watchRunning = false;
        return 0;
    }
    if (watchRunning || !on) return 0;
    watchRunning = true;
    std::uint16_t previous[kWatchWords] = {};
    int shown = 0;
    for (;;) {
        Yield();
        if (!watchRunning) break;
        bool changed = false;
        for (int j = 0; j < kWatchWords; ++j) {
            const std::uint16_t value = DualPortReadWord(kWatchBase + 2 * j);
            if (value == previous[j]) continue;
            previous[j] = value;
            shown = std::max(shown, j + 1);
            changed = true;
        }
        if (!changed) continue;
        std::string line;
        for (int j = 0; j < shown; ++j) {
            char entry[32];
            std::snprintf(entry, sizeof entry, "%s%X: %04X", j ? ", " : "", j, previous[j]);
            line += entry;
        }
        Debug("%s\n", line.c_str());
    }
    return 0;
}

// A group's change: the select event names the check box that changed.
class TypeChangedAction : public Action {
public:
    explicit TypeChangedAction(DebugFilterDialog* dialog) : dialog_(dialog) {}
    void Do(const std::byte* args, ActionValue& result) override {
        result.SetType(acInt);
        const ActionEvent* ae = ActionEventArg(args);
        result.SetInt(ae ? dialog_->OnTypeChanged(static_cast<UI_OBJECT*>(ae->event.Pointer()))
                         : 0);
    }

private:
    DebugFilterDialog* dialog_;
};

int ShowFilterEntry() { return debugWindowControl.ShowFilter(); }
int TogglePauseEntry() { return debugWindowControl.TogglePause(); }

}  // namespace

// ---- The window ---------------------------------------------------------------------------------

DebugWindow::DebugWindow() : LogWindow("Debug", kRememberGeometry) {
    menuBar_ = new (ToolkitHeap())::MenuBar();
    for (const auto& [text, routine] :
         {std::pair{"&Filter", &ShowFilterEntry}, std::pair{"&Clear", &ClearDebugConsole},
          std::pair{"&Pause", &TogglePauseEntry}}) {
        Action* action = new (ToolkitHeap()) FnAction(FnRef(routine), 1, ActionArgs::List(acInt));
        menuBar_->AddObject(new (ToolkitHeap()) PullDownItem(text, action));
    }
    AddObject(menuBar_);
}

PullDownItem* DebugWindow::MenuEntry(const char* text) const {
    for (UI_OBJECT* o = menuBar_->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
        auto* item = dynamic_cast<PullDownItem*>(o);
        if (item && item->Text() && std::strcmp(item->Text(), text) == 0) return item;
    }
    return nullptr;
}

DebugWindow::~DebugWindow() {
    if (debugWindowControl.Window() == this) debugWindowControl.OnClose();
}

void DebugWindow::AddText(const char* text) {
    if (text) WriteConsolePipe(text);
}

void DebugWindow::PostValue(const char* text) { LogWindow::AddText(text); }

int DebugWindow::Event(const UI_EVENT& event) {
    const int result = LogWindow::Event(event);
    if (result == kKeyEvent || result == kKeyEventAlt || event.type == E_KEY) keyHit_ = true;
    return result;
}

void DebugWindow::WaitKey() {
    keyHit_ = false;
    while (!keyHit_) Yield();
}

// ---- The filter ---------------------------------------------------------------------------------

DebugFilterDialog::DebugFilterDialog() : Dialog("Debug Filter", DF_MODELESS, 0) {
    const int count = kLastType - kFirstType + 1;
    const int leftCount = (count + 1) / 2;
    GroupBox* boxes[2] = {};
    for (int side = 0; side < 2; ++side) {
        LayoutItem* layout = side == 0 ? static_cast<LayoutItem*>(new (
                                             ToolkitHeap()) LeftTopStackLayout(LS_FIT, LS_FIT, 0))
                                       : new (ToolkitHeap()) LeftStackLayout(LS_FIT, LS_FIT, 0);
        boxes[side] =
            new (ToolkitHeap()) GroupBox(layout, new (ToolkitHeap()) TypeChangedAction(this), 0u);
        Add(boxes[side]);
    }
    for (int type = kFirstType; type <= kLastType; ++type) {
        auto* box = new (ToolkitHeap())
            CheckBox(DebugTypeName(type), type, uibNone, DebugFilterIsSet(type) ? 0x80000000u : 0u);
        boxes[type - kFirstType < leftCount ? 0 : 1]->Add(box);
    }
    if (Psystem) {
        Action* apply = new (ToolkitHeap())
            FnAction(FnRef(&ApplyDebugLogSettings), 0, ActionArgs::List(acNone));
        Add(new (ToolkitHeap()) ParmControl(Psystem->log_file_size_kb(), apply));
        apply = new (ToolkitHeap())
            FnAction(FnRef(&ApplyDebugLogSettings), 0, ActionArgs::List(acNone));
        Add(new (ToolkitHeap()) ParmControl(Psystem->log_files(), apply));
    }
}

DebugFilterDialog::~DebugFilterDialog() {
    if (debugWindowControl.filter_ == this) debugWindowControl.filter_ = nullptr;
}

int DebugFilterDialog::OnTypeChanged(UI_OBJECT* box) {
    if (!box) return 0;
    debugWindowControl.SetType(static_cast<int>(box->userData), box->IsSelected());
    return 0;
}

// ---- The controller ---------------------------------------------------------------------------

void DebugWindowControl::Init() {
    // Loads the saved filter and console settings and writes them back, console off.
    panelState.Lock();
    DebugSettings(true);
    DebugSettings(false);
    panelState.Unlock();
    SetDebugOutputHook(&DebugWindowHook);
}

void DebugWindowControl::Show() {
    if (window_) {
        if (guiObject) guiObject->PutUp(window_);
    } else {
        window_ = new (guiObject ? guiObject->GuiHeap() : ToolkitHeap()) DebugWindow;
        if (guiObject) guiObject->PutUp(window_);
        DebugSettings(true);
    }
    if (DebugFilterIsSet(kTypeDsp)) SetDualPortWatch(true);
}

void DebugWindowControl::OnClose() {
    DebugSettings(false);
    SetDualPortWatch(false);
    window_ = nullptr;
    if (filter_ && guiObject) guiObject->TakeDown(filter_);
}

bool DebugWindowControl::TypeEnabled(int type) { return DebugFilterIsSet(type); }
const char* DebugWindowControl::TypeName(int type) { return DebugTypeName(type); }

void DebugWindowControl::SetType(int type, bool enabled) {
    if (type == kTypeDsp) SetDualPortWatch(enabled);
    DebugFilterSet(type, enabled);
}

int DebugWindowControl::TogglePause() {
    if (paused_) {
        paused_ = false;
        Debug("Resumed\n");
    } else {
        Debug("\nPaused...");
        paused_ = true;
    }
    return 0;
}

int DebugWindowControl::ShowFilter() {
    if (filter_) {
        if (guiObject) guiObject->PutUp(filter_);
        return 0;
    }
    filter_ = new (guiObject ? guiObject->GuiHeap() : ToolkitHeap()) DebugFilterDialog;
    filter_->Show();
    filter_ = nullptr;
    return 0;
}

int ClearDebugConsole() {
    DebRecord record;
    record.w[0] = Deb_ClearConsole;
    DebugServerSend(&record, nullptr);
    return 0;
}

int DebugPause(const char* format, ...) {
    DebugWindow* window = debugWindowControl.Window();
    if (!window) return -1;
    char text[kFormatBuffer];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    window->AddText(text);
    window->PostValue("Hit any key to continue...\n");
    window->WaitKey();
    return n;
}

void SetDualPortWatch(bool on) {
    ArgFnAction watch(FnRef(&DualPortWatch), 1, ActionArgs::List(acInt, acInt));
    ActionCall(&watch, on ? 1 : 0);
}

bool DualPortWatchRunning() { return watchRunning; }

void ApplyDebugLogSettings() {
    if (!Psystem) return;
    const SysDebugServices& s = GetSysDebugServices();
    if (!s.logDirectory) return;
    SetDebugLogFilePath(s.logDirectory(), Psystem->log_files()->AsLong(),
                        Psystem->log_file_size_kb()->AsLong());
}

int DebugWindowHook(DebugType type, const char* format, va_list args) {
    const int t = static_cast<int>(type);
    DebugWindow* window = debugWindowControl.Window();
    if (!DebugFilterIsSet(t) || !window || debugWindowControl.IsPaused()) return -1;
    char text[kFormatBuffer];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    if (n < 0) return -1;
    window->AddText(text);
    return n;
}
