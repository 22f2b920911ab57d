// The small windows the screens put around their main windows: the log window, the status bar,
// the button and tool bars with their buttons and spacers, and the empty box that automation
// programs fill with their controls.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "PC/toolkit/boxes/messageboxes.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/window/layout.h"
#include "PC/toolkit/window/uiwindow.h"

class UI_TEXT;

// ---- LogWindow ------------------------------------------------------------------------------

// A movable window that accumulates lines of text; the oldest text is dropped past kCapacity.
// With status flag kRememberGeometry its rectangle is kept in the panel state under its title:
// stored when it closes (the restore rectangle when minimised or maximised), taken back when it
// is put up again (never minimised or maximised).
class LogWindow : public UI_WINDOW {
public:
    static constexpr int kCapacity = 20480;
    static constexpr int kFormatBuffer = 4096;
    static constexpr std::uint32_t kRememberGeometry = 0x800000;

    LogWindow(const char* title, std::uint32_t statusFlags);
    LogWindow(const char* title, int left, int top, int width, int height);
    ~LogWindow() override;

    int Event(const UI_EVENT& event) override;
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
    void RestoreGeometry();
    void StoreGeometry();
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

// A strip of text fields along the bottom of the screen; a clock bar shows the time in its last
// field. It is a window of the gui (known to it while it exists) that its owner puts up and
// takes down; without a gui it keeps its texts all the same.
class StatusBar : public UI_WINDOW {
public:
    static constexpr std::int16_t kNumberId = 12000;
    static constexpr int kMaxFields = 10;
    enum Kind { kClock = 0, kOneLine = 1, kTwoLines = 2 };
    using Clock = std::function<std::tm()>;

    // A field count above kMaxFields is held at kMaxFields.
    StatusBar(int fields, int kind);
    ~StatusBar() override;
    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;

    // Lays the fields out when the bar is made and when the display changes.
    int Event(const UI_EVENT& event) override;
    // Lays the fields out across the display; a clock bar shows its clock at once.
    void Layout(int displayWidth, int cellWidth);
    // Field index 0..n-1; an equal text changes nothing. Out-of-range indexes are ignored.
    void SetText(int index, const char* text);
    std::string Text(int index) const;
    void ShowClock();

    int Fields() const { return count; }
    int Kind() const { return kind; }
    // The distance of the bar's lower edge above the screen's: the bars of the three kinds stack
    // up from the bottom.
    int Offset(int cellHeight) const;
    // Cell heights the bar takes: two when the offset is that of a two-line bar.
    int Lines(int cellHeight) const;
    const std::vector<StatusField>& FieldLayout() const { return fieldLayout; }
    Label* Field(int index) const;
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
    // The real-time status bar: made once at the first real-time start-up and kept; the clock
    // ticker refreshes its clock. Null until then.
    static StatusBar* RealtimeBar();
    static void SetRealtimeBar(StatusBar* bar);

private:
    void PlaceFields();
    int count;
    int kind;
    std::array<std::string, kMaxFields> texts{};
    std::array<int, kMaxFields> fonts{};
    std::array<Label*, kMaxFields> fields{};  // children of the bar
    std::vector<StatusField> fieldLayout;
    int redraws = 0;
    StatusBar* previousBar = nullptr;
};

// ---- ButtonBar, ToolBar, ToolButton ---------------------------------------------------------

// A gap of `width` pixels between two buttons of a bar.
class BarLayout : public LayoutItem {
public:
    static constexpr int kGap = 8;
    explicit BarLayout(int width = kGap);
};

// The item of a bar's button that sits at the right end of the bar, whatever is left of it.
class BarEndLayout : public LayoutItem {
public:
    BarEndLayout();
};

// A row of buttons inside a window: full width, as high as its buttons.
class ButtonBar : public UI_WINDOW {
public:
    static constexpr std::int16_t kNumberId = 12005;
    static constexpr int kMargins = 2;
    // The layout item (taken over like any object's) or, without one, the bar's own row.
    explicit ButtonBar(LayoutItem* layout = nullptr);
    ~ButtonBar() override;

    // Adds a gap of BarLayout::kGap (or `width`) pixels after the buttons so far.
    void AddGap(int width = BarLayout::kGap);

protected:
    struct OwnItem {};
    ButtonBar(OwnItem, LayoutItem* layout);
};

// The row of picture buttons directly under a screen's menu bar. The gui knows it while it
// exists (its status step refreshes the buttons' enabled states).
class ToolBar : public ButtonBar {
public:
    static constexpr std::int16_t kNumberId = 12004;
    static constexpr int kMargins = 3;
    explicit ToolBar(LayoutItem* layout = nullptr);
    ~ToolBar() override;
    // Arrows move among the buttons; Tab and Shift+Tab arriving directly are declined.
    int Event(const UI_EVENT& event) override;
    // The event the arrow key becomes, the key itself when not an arrow, 0 when declined.
    static int MapKey(int logical);
    // The bar's own item: full width, as high as its buttons, just under the menu bar.
    static LayoutItem* MakeLayout();
};

// A picture button whose help text (the caller's) is what the help line and item lookups show.
// Without pictures the button shows its help text. Without a layout item of its own (and
// without OPT_NO_LAYOUT) it gets one of its natural size without margins.
class ToolButton : public Button {
public:
    ToolButton(const char* helpText, const ButtonImages* images, std::int32_t userData,
               UIBFlags flags = uibNone, std::uint32_t options = 0);
    ToolButton(const char* helpText, const ButtonImages* images, Action* action,
               std::int32_t userData, UIBFlags flags = uibNone, std::uint32_t options = 0);
    ToolButton(const char* helpText, const ButtonImages* images, Action* action, Action* enable,
               std::int32_t userData, UIBFlags flags = uibNone, std::uint32_t options = 0);
    ToolButton(LayoutItem* layout, const char* helpText, const ButtonImages* images,
               std::int32_t userData, UIBFlags flags = uibNone, std::uint32_t options = 0);
    ToolButton(LayoutItem* layout, const char* helpText, const ButtonImages* images, Action* action,
               std::int32_t userData, UIBFlags flags = uibNone, std::uint32_t options = 0);
    ToolButton(LayoutItem* layout, const char* helpText, const ButtonImages* images, Action* action,
               Action* enable, std::int32_t userData, UIBFlags flags = uibNone,
               std::uint32_t options = 0);
    int Event(const UI_EVENT& event) override;
    const char* HelpText() const { return helpText; }

private:
    void Finish(LayoutItem* layout, const ButtonImages* images, Action* action, Action* enable,
                std::int32_t userData, UIBFlags flags, std::uint32_t options);
    const char* helpText;
};

// ---- MacroDialog ----------------------------------------------------------------------------

// The empty box an automation program fills: its controls go one under the other into a centred
// stack (Content).
class MacroDialog : public ButtonBox {
public:
    explicit MacroDialog(const char* title);
    ~MacroDialog() override;
    LayoutItem* Content() const { return content; }

private:
    LayoutItem* content;  // owned by the dialog's layout item
};
