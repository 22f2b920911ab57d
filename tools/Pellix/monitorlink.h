// The program's side of the monitor library: its eleven exports bound by name at run time. At
// most one link is current (TheMonitor); the sensor modes that show readings apart from the live
// screen open one with their title and line count and fill it while it exists. A missing
// library or entry point leaves the monitor closed (the debug log says which) and every call on
// it does nothing.
#pragma once
#include <memory>
#include <string>

class Win32CFunction;

// The library as the program names it: libPellix.so beside the program.
inline constexpr const char* kMonitorLibrary = "Pellix.dll";

class MonitorLink {
public:
    // `library` is a name ("X.dll", looked up beside the program) or an absolute path.
    explicit MonitorLink(const char* library = kMonitorLibrary);
    virtual ~MonitorLink();
    MonitorLink(const MonitorLink&) = delete;
    MonitorLink& operator=(const MonitorLink&) = delete;

    // Binds the window's start and runs it with the number of lines; when the window came up,
    // binds the other entries. True at once when already open.
    virtual bool Open(int lines);
    // Ends the window when open; the link is closed afterwards in any case.
    virtual void Close();
    // While closed these do nothing (GetValue answers 0.0, GetString null).
    virtual void Hide();
    virtual void Show();
    virtual double GetValue(int line);
    virtual void SetValue(double value, int line);
    virtual const char* GetString(int line);
    virtual void SetString(const char* text, int line);
    virtual void SetUnits(const char* text, int line);
    virtual void SetLabel(const char* text, int line);
    virtual void SetTitle(const char* text);

    bool IsOpen() const { return open_; }

private:
    enum Entry {
        kInit,
        kKill,
        kHide,
        kShow,
        kGetValue,
        kSetValue,
        kGetString,
        kSetString,
        kSetUnits,
        kSetLabel,
        kSetTitle,
        kEntries
    };
    template <class Signature>
    void Bind(Entry entry, const char* name, int resultCode);
    // The entry when the link is open and the entry bound, else null.
    Win32CFunction* Bound(Entry entry) const;

    std::string library_;
    bool open_ = false;
    std::unique_ptr<Win32CFunction> entries_[kEntries];
};

// The current monitor, null when there is none.
MonitorLink* TheMonitor();
// A new link made current and opened with that many lines; a title that is not null is set.
// An earlier monitor is not closed here: callers run CloseMonitor first.
void OpenMonitor(const char* title, int lines, const char* library = kMonitorLibrary);
// Closes and deletes the current monitor, if any.
void CloseMonitor();
