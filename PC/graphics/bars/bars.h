// The small windows the screens put around their main windows: the log window, the status bar
// and the tool bar with its buttons.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/window/uiwindow.h"

class UI_TEXT;

// ---- LogWindow ------------------------------------------------------------------------------

// A movable window that accumulates lines of text; the oldest text is dropped past kCapacity.
class LogWindow : public UI_WINDOW {
public:
    static constexpr int kCapacity = 20480;
    static constexpr int kFormatBuffer = 4096;

    LogWindow(const char* title, std::uint32_t statusFlags);
    LogWindow(const char* title, int left, int top, int width, int height);
    ~LogWindow() override;

    // Appends the text at the end (callers end their lines with "\n").
    virtual void AddText(const char* text);
    // Formats and appends; a result of kFormatBuffer characters or more is cut to fit.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void VPrintf(const char* format, va_list args);
    void Clear();

    const char* Text() const;
    UI_TEXT* TextArea() const { return text; }
    const std::string& Title() const { return title; }

private:
    void Build(std::uint32_t statusFlags);
    std::string title;
    UI_TEXT* text = nullptr;  // owned by the window as a child
};

// ---- StatusBar ------------------------------------------------------------------------------

struct StatusField {
    int x;
    int width;
    bool operator==(const StatusField&) const = default;
};

// The fields of a bar of n fields across a display w pixels wide with cells c pixels wide.
std::vector<StatusField> StatusFieldLayout(int fields, int displayWidth, int cellWidth);
// "3:07pm 12/16": 12-hour clock (0 shown as 12), month and day.
std::string ClockText(const std::tm& local);

class StatusBar {
public:
    static constexpr int kMaxFields = 10;
    enum Kind { kClock = 0, kOneLine = 1, kTwoLines = 2 };
    using Clock = std::function<std::tm()>;

    // A field count above kMaxFields is held at kMaxFields.
    StatusBar(int fields, int kind);
    ~StatusBar();
    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;

    // Lays the fields out across the display; a clock bar shows its clock at once.
    void Layout(int displayWidth, int cellWidth);
    // Field index 0..n-1; an equal text changes nothing. Out-of-range indexes are ignored.
    void SetText(int index, const char* text);
    std::string Text(int index) const;
    void ShowClock();

    int Fields() const { return count; }
    int Kind() const { return kind; }
    // Cell heights the bar takes: two when the offset is that of a two-line bar.
    int Lines(int cellHeight) const;
    const std::vector<StatusField>& FieldLayout() const { return layout; }
    // How many times a field was redrawn (changed).
    int Redraws() const { return redraws; }
    int FontIndex(int index) const;

    // The clock the bars read (local time by default); tests inject one.
    static void SetClock(Clock clock);
    // The bar texts reach while it exists (the latest made).
    static StatusBar* Current();
    // For callers that only know "the status bar": the current bar's field, or, before any bar
    // exists, a kept text (logged) that the next bar made takes over.
    static void ShowText(int index, const char* text);
    static std::string Shown(int index);

private:
    int count;
    int kind;
    std::array<std::string, kMaxFields> texts{};
    std::array<int, kMaxFields> fonts{};
    std::vector<StatusField> layout;
    int redraws = 0;
    StatusBar* previous = nullptr;
};

// ---- ButtonBar, ToolBar, ToolButton ---------------------------------------------------------

class ButtonBar : public UI_WINDOW {
public:
    static constexpr std::int16_t kNumberId = 12005;
    // The layout item (taken over like any object's) or, without one, the bar's own row.
    explicit ButtonBar(LayoutItem* layout = nullptr);
    ~ButtonBar() override;
};

class ToolBar : public ButtonBar {
public:
    static constexpr std::int16_t kNumberId = 12004;
    explicit ToolBar(LayoutItem* layout = nullptr);
    ~ToolBar() override;
    // Arrows move among the buttons; Tab and Shift+Tab arriving directly are declined.
    int Event(const UI_EVENT& event) override;
    // The event the arrow key becomes, the key itself when not an arrow, 0 when declined.
    static int MapKey(int logical);
};

// A picture button whose help text (the caller's) is what the help line and item lookups show.
// Without pictures the button shows its help text.
class ToolButton : public Button {
public:
    ToolButton(const char* helpText, const ButtonImages* images, std::int32_t userData,
               UIBFlags flags = uibNone, std::uint32_t options = 0);
    ToolButton(const char* helpText, const ButtonImages* images, Action* action,
               std::int32_t userData, UIBFlags flags = uibNone, std::uint32_t options = 0);
    int Event(const UI_EVENT& event) override;
    const char* HelpText() const { return helpText; }

private:
    const char* helpText;
};
