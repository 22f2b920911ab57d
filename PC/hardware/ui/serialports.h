// The operator's view of the serial-port assignment: the "Serial Port Configuration" window
// lists the COM ports with the equipment each carries; its "View" and "Edit" buttons open the
// set-up window of the chosen port ("View Port Setup", read-only, or "Edit Port Setup", which
// needs service access). Choosing an equipment type fills in that equipment's line settings;
// an accepted edit keeps one port per equipment type, saves rs232.par and keeps the SECS
// driver's own port file in step, then the port list is rebuilt and the serial handles updated.
//
// The SECS driver takes its port from its own file, not from rs232.par: every fill of the port
// list brings rs232.par into line with the file (and saves it).
//
// Both windows edit one copy of rs232.par that the configuration window owns while it exists.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PC/hardware/rs232plist.h"
#include "PC/toolkit/dialog/dialog.h"
#include "System/filename.h"

class UI_LIST_BOX;

// The equipment type the SECS driver's port carries.
constexpr int kEquipSecsGem = 8;  // "SECSII/GEM"
constexpr int kEquipUps = 6;      // "UPS"

// The edit copy of rs232.par while the configuration window exists, else null.
rs232_plist* SerialEditCopy();

// One fill of the port list over the edit copy: the port that the SECS driver's file names
// (secsPort, -1 for none) becomes "SECSII/GEM", any other "SECSII/GEM" port "NOT USED". The
// entries' texts ("COM 1   Track Ball") for the ports 0..maxIndex, in port order; secsChanged
// is set when the edited port is the SECS port.
std::vector<std::string> ReconcilePortList(rs232_plist& list, int maxIndex, int secsPort,
                                           int editedPort, bool& secsChanged);

class SerialPortConfigWindow : public Dialog {
public:
    SerialPortConfigWindow();
    // Says "Configuration Change" when an edit was accepted; drops the edit copy.
    ~SerialPortConfigWindow() override;
    int Show() override;

    // A fresh edit copy loaded from rs232.par, the list filled; the buttons on the first build.
    void Build();
    void FillPortList(int editedPort);
    // The actions of "Edit" (and the list's activate) and "View".
    int EditPort();
    int ViewPort();

    // The SECS driver's file: its port (0-based, -1 for none) and its baud word.
    int ReadSecsPort();
    const char* ReadSecsBaud();

    UI_LIST_BOX* List() const { return list_; }
    // The port of the list's current entry, -1 with none.
    int CurrentPort() const;

private:
    UI_WINDOW* buttonRow_ = nullptr;
    UI_LIST_BOX* list_ = nullptr;
    FileName fileName_;
    // An edit was accepted while the window was up (a later view or cancelled edit does not
    // take that back).
    bool changed_ = false;
};

// The configuration window while it exists, else null.
SerialPortConfigWindow* CurrentSerialPortConfigWindow();

class PortSetupWindow : public Dialog {
public:
    // One record per equipment type: baud, word size, stop bits and parity choice indexes.
    using DefaultsRecord = std::array<std::int32_t, 4>;

    PortSetupWindow(int port, bool edit);
    ~PortSetupWindow() override;
    int Show() override;

    void InitDefaults();
    void Build();
    // After the operator chose an equipment type: that equipment's line settings, and a say.
    int EquipmentChanged();
    // "&Ok" and "Close".
    int Accept();
    // Rewrites the SECS driver's file with this window's port (COM 0 when the port index is -1)
    // and the baud text; a null text keeps the file's own rate.
    void WriteSecsConfig(const char* baudText);

    // The equipment type of a port (0..17) in the edit copy, and its change.
    static int EquipType(int port);
    static void SetEquipType(int port, int type);
    // The index of the text among the twelve baud choices, -1 when absent.
    static int BaudIndex(const char* text);

    int Port() const { return port_; }
    bool IsEdit() const { return edit_; }
    UI_WINDOW* Controls() const { return controls_; }
    const DefaultsRecord& Defaults(int type) const { return defaults_[type]; }

private:
    parm_select* Field(int field) const;

    UI_WINDOW* buttonRow_ = nullptr;
    UI_WINDOW* controls_ = nullptr;
    FileName fileName_;
    std::array<DefaultsRecord, kEquipTypeCount> defaults_{};
    std::int32_t port_;
    bool edit_;
    // The SECS port's rate as its file gives it and the choice that was shown for it: a rate
    // that is none of the twelve choices is shown as the first, and is kept unless changed.
    std::string fileBaud_;
    std::string shownBaud_;
};

// Creates, fills and shows the configuration window; returns when it has been taken down.
int ShowSerialPortConfiguration();
// The name the main menu and the equipment dialog know it by.
inline int OpenSerialPortDialog() { return ShowSerialPortConfiguration(); }
