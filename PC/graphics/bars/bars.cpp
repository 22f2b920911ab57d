#include "PC/graphics/bars/bars.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/text/textwindow.h"
#include "System/debug.h"

// ---- LogWindow ------------------------------------------------------------------------------

LogWindow::LogWindow(const char* title_, std::uint32_t statusFlags)
    : UI_WINDOW(3, 3, 40, 10), title(title_ ? title_ : "") {
    Build(statusFlags);
}

LogWindow::LogWindow(const char* title_, int left, int top, int width, int height)
    : UI_WINDOW(left, top, width, height), title(title_ ? title_ : "") {
    Build(0);
}

LogWindow::~LogWindow() = default;

void LogWindow::Build(std::uint32_t statusFlags) {
    windowStatus |= statusFlags | 256 | 1024 | 4;
    auto area = std::make_unique<UI_TEXT>(0, 0, 0, 0, "", kCapacity, 0, 512);
    text = area.get();
    Add(area.release());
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
StatusBar* current = nullptr;
std::array<std::string, StatusBar::kMaxFields> kept;
}  // namespace

void StatusBar::SetClock(Clock clock) {
    std::lock_guard<std::mutex> lock(clockMutex);
    ClockSource() = std::move(clock);
}

StatusBar* StatusBar::Current() { return current; }

StatusBar::StatusBar(int fields, int kind_)
    : count(std::clamp(fields, 0, kMaxFields)), kind(kind_) {
    previous = current;
    current = this;
    for (int i = 0; i < count; ++i)
        texts[static_cast<std::size_t>(i)] = kept[static_cast<std::size_t>(i)];
}

void StatusBar::ShowText(int index, const char* text) {
    if (current) {
        current->SetText(index, text);
        return;
    }
    if (index < 0 || index >= kMaxFields) return;
    kept[static_cast<std::size_t>(index)] = text ? text : "";
    Debug("Status bar %d: %s\n", index, text ? text : "");
}

std::string StatusBar::Shown(int index) {
    if (current) return current->Text(index);
    if (index < 0 || index >= kMaxFields) return {};
    return kept[static_cast<std::size_t>(index)];
}

StatusBar::~StatusBar() {
    if (current == this) current = previous;
}

int StatusBar::Lines(int cellHeight) const {
    const int offset = kind == kTwoLines  ? 2 * cellHeight - 1
                       : kind == kOneLine ? cellHeight - 1
                                          : 0;
    // The bar's height follows a fixed offset, not the cell height.
    return offset == 45 ? 2 : 1;
}

void StatusBar::Layout(int displayWidth, int cellWidth) {
    layout = StatusFieldLayout(count, displayWidth, cellWidth);
    if (kind == kClock) ShowClock();
}

void StatusBar::SetText(int index, const char* text) {
    if (index < 0 || index >= count) return;
    const auto i = static_cast<std::size_t>(index);
    if (kind == kTwoLines) fonts[i] = 4;
    const char* shown = text ? text : "";
    if (texts[i] == shown) return;
    texts[i] = shown;
    ++redraws;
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

ButtonBar::ButtonBar(LayoutItem* layout) : UI_WINDOW(0, 0, 0, 0) {
    if (layout) SetLayout(layout);
    numberID = kNumberId;
}

ButtonBar::~ButtonBar() = default;

ToolBar::ToolBar(LayoutItem* layout) : ButtonBar(layout) {
    numberID = kNumberId;
    windowStatus |= 0x80000;
}

ToolBar::~ToolBar() = default;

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
    : Button(nullptr, images, userData, flags, options), helpText(help) {
    btFlags |= 1024;
}

ToolButton::ToolButton(const char* help, const ButtonImages* images, Action* action,
                       std::int32_t userData, UIBFlags flags, std::uint32_t options)
    : Button(nullptr, images, action, userData, flags, options), helpText(help) {
    btFlags |= 1024;
}

int ToolButton::Event(const UI_EVENT& event) {
    if (event.type == msgItemName) {
        if (const char** result = TextAnswer(event)) *result = helpText;
        return msgItemName;
    }
    return Button::Event(event);
}
