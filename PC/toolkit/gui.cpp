#include "PC/toolkit/gui.h"

#include <array>
#include <mutex>

#include "System/debug.h"
#include "System/servicetrace.h"

Gui* guiObject = nullptr;

Gui::Gui() {
    TraceServiceCall("Gui::Gui");
    heap_ = new heap("gui");
}

Gui::~Gui() {
    TraceServiceCall("Gui::~Gui");
    ServiceNoteOnce("Gui::~Gui", "Gui: no windows yet; ending the user interface only frees the heap \"gui\"\n");
    delete heap_;
    heap_ = nullptr;
    if (guiObject == this) guiObject = nullptr;
}

int Gui::SetUp(int /*mode*/) {
    TraceServiceCall("Gui::SetUp");
    ServiceNoteOnce("Gui::SetUp", "Gui::SetUp: no windows yet; no display, event manager, input devices, window "
                                  "manager, key bindings or colour set-up\n");
    setUp_ = true;
    return 0;
}

int Gui::Run(int /*mode*/) {
    ++steps_;
    // No window to refresh or redisplay yet: the requests are served by dropping them.
    updateRequested_ = false;
    redisplayRequested_ = false;
    return 0;
}

void Gui::TakeDownScreen() {
    TraceServiceCall("Gui::TakeDownScreen");
    ServiceNoteOnce("Gui::TakeDownScreen", "Gui::TakeDownScreen: no screens yet; nothing to take down\n");
}

bool Gui::IsShown(const UI_WINDOW* /*window*/) const { return false; }

void Gui::BeginBusy() {
    if (busy_++ == 0) {
        ServiceNoteOnce("Gui::BeginBusy", "Gui: no status display yet; the busy state is only counted\n");
    }
}

void Gui::EndBusy(bool force) {
    if (force) {
        busy_ = 0;
    } else if (busy_ > 0) {
        --busy_;
    }
}

bool DisplayRequest(DisplayRequestRecord& request) {
    TraceServiceCall("DisplayRequest");
    switch (request.code) {
        case kDisplayInitialize:
            ServiceNoteOnce("DisplayRequest", "DisplayRequest: no display driver yet; the display needs no "
                                              "initialisation and the main window handle is not kept\n");
            return true;
        case kDisplayMainWindow:
            return true;
        default:
            Debug("DisplayRequest: unknown request %d\n", request.code);
            return false;
    }
}

namespace {

std::array<ScreenSet, ScreenSet::kCount> screenSets;

std::mutex statusMutex;
std::array<std::string, StatusBar::kFields> statusTexts;

}  // namespace

void ScreenSet::DeleteWindows() {
    TraceServiceCall("ScreenSet::DeleteWindows");
    windows_ = 0;
}

ScreenSet& GetScreenSet(int index) {
    if (index < 0 || index >= ScreenSet::kCount) index = 0;
    return screenSets[static_cast<std::size_t>(index)];
}

void StatusBar::SetText(int field, const char* text) {
    TraceServiceCall("StatusBar::SetText");
    ServiceNoteOnce("StatusBar::SetText", "StatusBar: no status bar window yet; texts are kept and logged\n");
    if (field < 0 || field >= kFields) return;
    std::lock_guard<std::mutex> lock(statusMutex);
    statusTexts[static_cast<std::size_t>(field)] = text ? text : "";
    Debug("Status bar %d: %s\n", field, text ? text : "");
}

std::string StatusBar::Text(int field) {
    if (field < 0 || field >= kFields) return {};
    std::lock_guard<std::mutex> lock(statusMutex);
    return statusTexts[static_cast<std::size_t>(field)];
}
