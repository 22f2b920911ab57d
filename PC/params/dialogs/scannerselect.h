// The scanner calibration file (".scn") of a configuration: the "Scanner Select" dialog lists
// the scanner files of the equipment directory whose type the configuration needs (or type 0,
// "None", which suits every configuration) and sets the list's "Scanner file". The Equipment
// dialog's "&Scanner" opens it on the list being edited; the real-time menu's "Sca&nner" command
// on Pequip, which it then saves.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PC/toolkit/dialog/dialog.h"

class equip_plist;
class UI_LIST_BOX;

// One scanner file of the list.
struct ScannerFileEntry {
    bool valid = false;
    std::int32_t type = 0;
    std::string name;
    std::string display;  // "<name>   \b<serial>", or the name
};

class ScannerSelectDialog : public Dialog {
public:
    // The list is edited in place (not owned); the type it needs is taken now.
    explicit ScannerSelectDialog(equip_plist* list);
    ~ScannerSelectDialog() override;

    // Every "*.scn" file with a scanner header of the required type or 0 becomes an entry (one
    // that cannot be opened is said: "Can't open %s").
    void Fill();
    void Build();
    // "&Ok" and the list's double click.
    int OnOk();

    const std::vector<ScannerFileEntry>& Entries() const { return entries_; }
    UI_LIST_BOX* List() const { return list_; }
    bool Changed() const { return changed_; }
    std::int32_t RequiredType() const { return requiredType_; }

private:
    equip_plist* equip_;
    std::vector<ScannerFileEntry> entries_;
    UI_LIST_BOX* list_ = nullptr;
    std::int32_t requiredType_ = 0;
    bool changed_ = false;
};

// Shows the dialog for the list; false at once, with "There are no scanner files compatible
// with this microscope in %s", when no file suits it. True when "Scanner file" changed.
bool SelectScannerFile(equip_plist& list);

// The real-time menu's command: a running potentiostat program stopped, old equipment files
// converted, the dialog on Pequip; after a change Pequip is saved under the system "Equipment
// file", the device managers are made again and real time is asked for.
bool ScannerSelectCommand();
