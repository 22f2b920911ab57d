#include "PC/graphics/bars/bars.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "PC/toolkit/controls/frame.h"
#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/lists/scrollbar.h"
#include "PC/toolkit/text/textwindow.h"
#include "System/debug.h"
#include "System/panelstate.h"

// ---- LogWindow ------------------------------------------------------------------------------

LogWindow::LogWindow(const char* title_, std::uint32_t statusFlags)
    : UI_WINDOW(3, 3, 40, 10), title(title_ ? title_ : "") {
    Build(statusFlags);
}

LogWindow::LogWindow(const char* title_, int left, int top, int width, int height)
    : UI_WINDOW(left, top, width, height), title(title_ ? title_ : "") {
    Build(0);
}

LogWindow::~LogWindow() {
    if (guiObject) guiObject->UnregisterWindow(this);
}

void LogWindow::Build(std::uint32_t statusFlags) {
    AddObject(new (ToolkitHeap()) UI_BORDER(1));
    AddObject(new (ToolkitHeap()) UI_MAXIMIZE_BUTTON());
    AddObject(new (ToolkitHeap()) UI_MINIMIZE_BUTTON());
    AddObject(new (ToolkitHeap()) UI_SYSTEM_BUTTON(SYF_GENERIC));
    AddObject(new (ToolkitHeap()) UI_TITLE(title.c_str()));
    windowStatus |= statusFlags | WS_MINIMIZABLE | WS_MAXIMIZABLE | 4;
    text = new (ToolkitHeap()) UI_TEXT(0, 0, 0, 0, "", kCapacity, 0, OF_FILL);
    text->AddObject(new (ToolkitHeap())
                        UI_SCROLL_BAR(0, 0, 0, 0, SBF_VERTICAL, kScrollBarObjectFlags));
    AddObject(text);
    if (guiObject) guiObject->RegisterWindow(this);
}

int LogWindow::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_WINDOW);
    const int answer = UI_WINDOW::Event(event);
    if (windowStatus & kRememberGeometry) {
        if (code == S_INITIALIZE) RestoreGeometry();
        if (code == S_DEINITIALIZE) StoreGeometry();
    }
    return answer;
}

void LogWindow::RestoreGeometry() {
    Placement placement;
    if (!panelState.ReadNamedPlacement(title.c_str(), placement)) return;
    relative = Region{placement.X, placement.Y, placement.X + placement.Xs - 1,
                      placement.Y + placement.Ys - 1};
    woStatus |= OS_CONVERTED;
    woStatus &= static_cast<std::uint16_t>(~(OS_MINIMIZED | OS_MAXIMIZED));
}

void LogWindow::StoreGeometry() {
    const bool minimized = IsMinimized();
    const bool maximized = IsMaximized();
    const Region& r = minimized || maximized ? savedRegion : relative;
    Placement placement;
    placement.X = r.left;
    placement.Y = r.top;
    placement.Xs = r.Width();
    placement.Ys = r.Height();
    placement.State.Set(psfMin, minimized);
    placement.State.Set(psfMax, maximized);
    panelState.WriteNamedPlacement(title.c_str(), placement);
}

void LogWindow::AddText(const char* added) {
    if (!added || !text) return;
    text->Event(UI_EVENT(msgTextAppend, 0, const_cast<void*>(static_cast<const void*>(added))));
}

void LogWindow::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    VPrintf(format, args);
    va_end(args);
}

void LogWindow::VPrintf(const char* format, va_list args) {
    // A longer result is cut at the buffer: vsnprintf never writes past it.
    char buffer[kFormatBuffer];
    if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0) return;
    AddText(buffer);
}

void LogWindow::Clear() {
    if (text) text->SetText("");
}

const char* LogWindow::Text() const { return text && text->Text() ? text->Text() : ""; }

// ---- StatusBar ------------------------------------------------------------------------------

std::vector<StatusField> StatusFieldLayout(int fields, int displayWidth, int cellWidth) {
    std::vector<StatusField> out;
    if (fields <= 0) return out;
    const int gap = 2 * cellWidth;
    const int width = (displayWidth - (fields - 1) * gap - gap) / fields;
    for (int i = 0; i < fields; ++i) out.push_back({cellWidth + i * (gap + width), width});
    return out;
}

std::string ClockText(const std::tm& local) {
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%i:%2.2i%s %i/%i", hour, local.tm_min,
                  local.tm_hour < 12 ? "am" : "pm", local.tm_mon + 1, local.tm_mday);
    return text;
}

namespace {
std::mutex clockMutex;
StatusBar::Clock& ClockSource() {
    static StatusBar::Clock clock;
    return clock;
}
std::tm Now() {
    {
        std::lock_guard<std::mutex> lock(clockMutex);
        if (ClockSource()) return ClockSource()();
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}
StatusBar* currentBar = nullptr;
StatusBar* realtimeBar = nullptr;
std::array<std::string, StatusBar::kMaxFields> kept;

// The offset of a bar whose height is two cells: a fixed number (that of a two-line bar with the
// usual 23-pixel cells), not derived from the cell height.
constexpr int kTwoLineOffset = 45;
}  // namespace

void StatusBar::SetClock(Clock clock) {
    std::lock_guard<std::mutex> lock(clockMutex);
    ClockSource() = std::move(clock);
}

StatusBar* StatusBar::Current() { return currentBar; }
StatusBar* StatusBar::RealtimeBar() { return realtimeBar; }
void StatusBar::SetRealtimeBar(StatusBar* bar) { realtimeBar = bar; }

StatusBar::StatusBar(int fieldCount, int kind_)
    : UI_WINDOW(0, 0, 0, 0, OF_BORDER | OF_DISABLED),
      count(std::clamp(fieldCount, 0, kMaxFields)),
      kind(kind_) {
    numberID = kNumberId;
    SetStatusFlags(0x2d0, 0);
    // Put up and taken down with its screens; its owner deletes it.
    woAdvancedFlags |= AF_KEEP;
    const int ch = LayoutCellHeight();
    auto* item =
        new (ToolkitHeap()) PlainLayout(0, LP_BOTTOM, LS_FILL, Lines(ch) * ch, LF_NO_SPACING);
    item->SetMargins(1);
    item->SetShiftY(ch - Offset(ch));
    SetLayout(item);
    for (int i = 0; i < count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        texts[slot] = kept[slot];
        auto* field = new (ToolkitHeap())
            Label(new (ToolkitHeap()) PlainLayout(0, LP_SAME_TOP, 1, LS_OBJECT, LF_NO_MARGINS),
                  texts[slot].c_str());
        fields[slot] = field;
        Add(field);
    }
    previousBar = currentBar;
    currentBar = this;
    if (guiObject) guiObject->RegisterWindow(this);
}

void StatusBar::ShowText(int index, const char* text) {
    if (currentBar) {
        currentBar->SetText(index, text);
        return;
    }
    if (index < 0 || index >= kMaxFields) return;
    kept[static_cast<std::size_t>(index)] = text ? text : "";
    Debug("Status bar %d: %s\n", index, text ? text : "");
}

std::string StatusBar::Shown(int index) {
    if (currentBar) return currentBar->Text(index);
    if (index < 0 || index >= kMaxFields) return {};
    return kept[static_cast<std::size_t>(index)];
}

StatusBar::~StatusBar() {
    // Known to the gui no longer before the window goes.
    if (guiObject) {
        guiObject->UnregisterWindow(this);
        guiObject->ForgetWindowReferences(this);
    }
    if (currentBar == this) currentBar = previousBar;
    if (realtimeBar == this) realtimeBar = nullptr;
}

int StatusBar::Offset(int cellHeight) const {
    return kind == kTwoLines ? 2 * cellHeight - 1 : kind == kOneLine ? cellHeight - 1 : 0;
}

int StatusBar::Lines(int cellHeight) const { return Offset(cellHeight) == kTwoLineOffset ? 2 : 1; }

int StatusBar::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_WINDOW);
    if ((code == S_INITIALIZE || code == S_RESET_DISPLAY) && displayObject) {
        const int answer = UI_WINDOW::Event(event);
        Layout(displayObject->width, displayObject->cellWidth);
        if (screenID != 0) Relayout();
        return answer;
    }
    return UI_WINDOW::Event(event);
}

void StatusBar::Layout(int displayWidth, int cellWidth) {
    fieldLayout = StatusFieldLayout(count, displayWidth, cellWidth);
    PlaceFields();
    if (kind == kClock) ShowClock();
}

void StatusBar::PlaceFields() {
    for (std::size_t i = 0; i < fieldLayout.size(); ++i) {
        LayoutItem* item = fields[i] ? fields[i]->Layout() : nullptr;
        if (!item) continue;
        item->SetX(fieldLayout[i].x);
        item->SetWidth(fieldLayout[i].width);
    }
}

Label* StatusBar::Field(int index) const {
    return index >= 0 && index < count ? fields[static_cast<std::size_t>(index)] : nullptr;
}

void StatusBar::SetText(int index, const char* text) {
    if (index < 0 || index >= count) return;
    const auto i = static_cast<std::size_t>(index);
    if (kind == kTwoLines) {
        fonts[i] = 4;
        if (fields[i]) fields[i]->font = 4;
    }
    const char* shown = text ? text : "";
    if (texts[i] == shown) return;
    texts[i] = shown;
    ++redraws;
    if (fields[i]) fields[i]->SetText(texts[i].c_str());
}

std::string StatusBar::Text(int index) const {
    if (index < 0 || index >= count) return {};
    return texts[static_cast<std::size_t>(index)];
}

int StatusBar::FontIndex(int index) const {
    if (index < 0 || index >= count) return 0;
    return fonts[static_cast<std::size_t>(index)];
}

void StatusBar::ShowClock() {
    if (count > 0) SetText(count - 1, ClockText(Now()).c_str());
}

// ---- ButtonBar, ToolBar, ToolButton ---------------------------------------------------------

BarLayout::BarLayout(int width) : LayoutItem(LP_AFTER, LP_SAME_TOP, width, 1, LF_NO_MARGINS) {}

BarEndLayout::BarEndLayout()
    : LayoutItem(LP_RIGHT, LP_SAME_TOP, LS_OBJECT, LS_OBJECT, LF_NO_MARGINS) {}

namespace {
// A full-width row as high as its buttons.
LayoutItem* BarRow(int code1, int code2, int margins) {
    auto* item = new (ToolkitHeap()) LayoutItem(code1, code2, LS_FILL, LS_FIT);
    item->SetMargins(margins);
    return item;
}
}  // namespace

ButtonBar::ButtonBar(LayoutItem* layout)
    : ButtonBar(OwnItem{}, layout ? layout : BarRow(LP_LEFT, LP_BELOW, kMargins)) {}

ButtonBar::ButtonBar(OwnItem, LayoutItem* layout) : UI_WINDOW(0, 0, 0, 0) {
    SetLayout(layout);
    numberID = kNumberId;
}

ButtonBar::~ButtonBar() = default;

void ButtonBar::AddGap(int width) { AddToLayout(new (ToolkitHeap()) BarLayout(width)); }

LayoutItem* ToolBar::MakeLayout() {
    const int y = displayObject ? displayObject->cellHeight - displayObject->preSpace -
                                      displayObject->postSpace
                                : 0;
    return BarRow(0, y, kMargins);
}

ToolBar::ToolBar(LayoutItem* layout) : ButtonBar(OwnItem{}, layout ? layout : MakeLayout()) {
    numberID = kNumberId;
    SetWindowFlags(0x2d0);
    // Switched in and out with its screen set; its owner deletes it.
    woAdvancedFlags |= AF_KEEP;
    windowStatus |= 0x80000;
    stateWord |= STATE_KEEP_ON_CURRENT;
    if (guiObject) guiObject->RegisterWindow(this);
}

ToolBar::~ToolBar() {
    // Known to the gui no longer before the window goes.
    if (guiObject) {
        guiObject->UnregisterWindow(this);
        guiObject->ForgetWindowReferences(this);
    }
}

int ToolBar::MapKey(int logical) {
    switch (logical) {
    case L_LEFT:
    case L_UP: return L_PREVIOUS;
    case L_RIGHT:
    case L_DOWN: return L_NEXT;
    case L_PREVIOUS:
    case L_NEXT: return 0;
    default: return logical;
    }
}

int ToolBar::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, numberID);
    const int mapped = MapKey(code);
    if (mapped == 0) return S_UNKNOWN;
    if (mapped != code) {
        UI_EVENT moved(event);
        moved.type = mapped;
        return UI_WINDOW::Event(moved);
    }
    return UI_WINDOW::Event(event);
}

ToolButton::ToolButton(const char* help, const ButtonImages* images, std::int32_t userData,
                       UIBFlags flags, std::uint32_t options)
    : ToolButton(nullptr, help, images, nullptr, nullptr, userData, flags, options) {}

ToolButton::ToolButton(const char* help, const ButtonImages* images, Action* action,
                       std::int32_t userData, UIBFlags flags, std::uint32_t options)
    : ToolButton(nullptr, help, images, action, nullptr, userData, flags, options) {}

ToolButton::ToolButton(const char* help, const ButtonImages* images, Action* action, Action* enable,
                       std::int32_t userData, UIBFlags flags, std::uint32_t options)
    : ToolButton(nullptr, help, images, action, enable, userData, flags, options) {}

ToolButton::ToolButton(LayoutItem* layout, const char* help, const ButtonImages* images,
                       std::int32_t userData, UIBFlags flags, std::uint32_t options)
    : ToolButton(layout, help, images, nullptr, nullptr, userData, flags, options) {}

ToolButton::ToolButton(LayoutItem* layout, const char* help, const ButtonImages* images,
                       Action* action, std::int32_t userData, UIBFlags flags, std::uint32_t options)
    : ToolButton(layout, help, images, action, nullptr, userData, flags, options) {}

ToolButton::ToolButton(LayoutItem* layout, const char* help, const ButtonImages* images,
                       Action* action, Action* enable, std::int32_t userData, UIBFlags flags,
                       std::uint32_t options)
    // Without pictures the help text is the button's face.
    : Button(Bare{}, images ? nullptr : help), helpText(help) {
    Finish(layout, images, action, enable, userData, flags, options);
}

void ToolButton::Finish(LayoutItem* layout, const ButtonImages* images, Action* action,
                        Action* enable, std::int32_t userData, UIBFlags flags,
                        std::uint32_t options) {
    Init(layout, images, action, enable, userData, flags, options);
    if (!Layout() && !(stateWord & OPT_NO_LAYOUT))
        SetLayout(new (ToolkitHeap())
                      LayoutItem(LP_AFTER, LP_SAME_TOP, LS_OBJECT, LS_OBJECT, LF_NO_MARGINS));
    btFlags |= 1024;
    stateWord |= STATE_KEEP_ON_CURRENT;
}

int ToolButton::Event(const UI_EVENT& event) {
    if (event.type == msgItemName) {
        if (const char** result = TextAnswer(event)) *result = helpText;
        return msgItemName;
    }
    return Button::Event(event);
}

// ---- MacroDialog ----------------------------------------------------------------------------

MacroDialog::MacroDialog(const char* title)
    : ButtonBox(title), content(new (ToolkitHeap()) CenteredStackLayout(LS_FIT, LS_FIT)) {
    AddToLayout(content);
}

MacroDialog::~MacroDialog() = default;
