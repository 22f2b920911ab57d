// The in-program "Debug" window and its one controller. While the window is open the enabled
// debug types reach the debug server's console; its menu sets the type filter and the log
// files ("&Filter"), clear the console ("&Clear") and pause what passes through it ("&Pause").
// The window keeps its place and state in the panel state under its title.
// While it is open with the type "DSP" enabled, a watch logs every change of the eight
// dual-port words from 0x1F60.
#pragma once
#include <array>
#include <cstdarg>
#include <cstdint>

#include "PC/graphics/bars/bars.h"
#include "System/debug.h"
#include "PC/toolkit/dialog/dialog.h"

class DebugFilterDialog;
class MenuBar;
class PullDownItem;

class DebugWindow : public LogWindow {
public:
    DebugWindow();
    // The window going away is its closing.
    ~DebugWindow() override;
    // The text goes to the console, not to the window's own text area.
    void AddText(const char* text) override;
    int Event(const UI_EVENT& event) override;
    // Puts the text into the window's own area.
    void PostValue(const char* text);
    // Yields until a key reaches the window.
    void WaitKey();
    bool KeyHit() const { return keyHit_; }
    // The menu bar's entry with that text ("&Filter", "&Clear", "&Pause"), or null.
    PullDownItem* MenuEntry(const char* text) const;

private:
    ::MenuBar* menuBar_ = nullptr;
    bool keyHit_ = false;
};

class DebugFilterDialog : public Dialog {
public:
    static constexpr int kFirstType = 2;
    static constexpr int kLastType = 30;
    DebugFilterDialog();
    ~DebugFilterDialog() override;
    int OnTypeChanged(UI_OBJECT* box);
};

class DebugWindowControl {
public:
    void Init();
    void Show();
    void OnClose();
    bool IsOpen() const { return window_ != nullptr; }
    bool IsPaused() const { return paused_; }
    static bool TypeEnabled(int type);
    static const char* TypeName(int type);
    void SetType(int type, bool enabled);
    int TogglePause();
    int ShowFilter();
    DebugWindow* Window() const { return window_; }
    DebugFilterDialog* Filter() const { return filter_; }

private:
    friend class DebugFilterDialog;
    DebugWindow* window_ = nullptr;
    DebugFilterDialog* filter_ = nullptr;
    bool paused_ = false;
};

// The one controller.
extern DebugWindowControl debugWindowControl;

int ClearDebugConsole();
int DebugPause(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Starts or stops the dual-port watch in a fiber of its own; returns at once.
void SetDualPortWatch(bool on);
bool DualPortWatchRunning();
void ApplyDebugLogSettings();
// The hook DebugOutput calls when it does not write the text itself.
int DebugWindowHook(DebugType type, const char* format, va_list args);
