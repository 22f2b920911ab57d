#include "tools/Pellix/monitorlink.h"

#include <string>

#include "System/action.h"

namespace {

// OpenMonitor makes a new link each time; its callers close the old one first.
MonitorLink* theMonitor = nullptr;

}  // namespace

MonitorLink::MonitorLink(const char* library) : library_(library ? library : "") {}

MonitorLink::~MonitorLink() = default;

template <class Signature>
void MonitorLink::Bind(Entry entry, const char* name, int resultCode) {
    entries_[entry].reset(NewWin32CFunctionOf<Signature>(nullptr, library_.c_str(), name, 0,
                                                         resultCode, kActionTagList));
}

Win32CFunction* MonitorLink::Bound(Entry entry) const {
    return open_ ? entries_[entry].get() : nullptr;
}

bool MonitorLink::Open(int lines) {
    if (open_) return true;
    Bind<int(int)>(kInit, "MonitorInitThread", acInt);
    if (!entries_[kInit]) return false;
    if (ActionCall(entries_[kInit].get(), lines).AsInt() == 0) return false;
    Bind<int()>(kKill, "MonitorKillThread", acInt);
    Bind<int()>(kHide, "HideMonitor", acNone);
    Bind<int()>(kShow, "ShowMonitor", acNone);
    Bind<double(int)>(kGetValue, "GetValue", acDouble);
    Bind<void(double, int)>(kSetValue, "SetValue", acNone);
    Bind<const char*(int)>(kGetString, "GetString", acPointer);
    Bind<void(const char*, int)>(kSetString, "SetString", acNone);
    Bind<void(const char*, int)>(kSetUnits, "SetUnits", acNone);
    Bind<void(const char*, int)>(kSetLabel, "SetLabel", acNone);
    Bind<void(const char*)>(kSetTitle, "SetTitle", acNone);
    open_ = true;
    return true;
}

void MonitorLink::Close() {
    if (Win32CFunction* kill = Bound(kKill)) ActionCall(kill);
    open_ = false;
}

void MonitorLink::Hide() {
    if (Win32CFunction* f = Bound(kHide)) ActionCall(f);
}

void MonitorLink::Show() {
    if (Win32CFunction* f = Bound(kShow)) ActionCall(f);
}

double MonitorLink::GetValue(int line) {
    Win32CFunction* f = Bound(kGetValue);
    return f ? ActionCall(f, line).AsDouble() : 0.0;
}

void MonitorLink::SetValue(double value, int line) {
    if (Win32CFunction* f = Bound(kSetValue)) ActionCall(f, value, line);
}

const char* MonitorLink::GetString(int line) {
    Win32CFunction* f = Bound(kGetString);
    return f ? static_cast<const char*>(ActionCall(f, line).AsPointer()) : nullptr;
}

void MonitorLink::SetString(const char* text, int line) {
    if (Win32CFunction* f = Bound(kSetString)) ActionCall(f, text, line);
}

void MonitorLink::SetUnits(const char* text, int line) {
    if (Win32CFunction* f = Bound(kSetUnits)) ActionCall(f, text, line);
}

void MonitorLink::SetLabel(const char* text, int line) {
    if (Win32CFunction* f = Bound(kSetLabel)) ActionCall(f, text, line);
}

void MonitorLink::SetTitle(const char* text) {
    if (Win32CFunction* f = Bound(kSetTitle)) ActionCall(f, text);
}

MonitorLink* TheMonitor() { return theMonitor; }

void OpenMonitor(const char* title, int lines, const char* library) {
    theMonitor = new MonitorLink(library);
    theMonitor->Open(lines);
    if (title) theMonitor->SetTitle(title);
}

void CloseMonitor() {
    if (!theMonitor) return;
    theMonitor->Close();
    delete theMonitor;
    theMonitor = nullptr;
}
