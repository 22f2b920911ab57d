// The equipment file in force: the main menu's "&Microscope Select" opens the "Microscope Select"
// dialog, which lists the equipment files of the equipment directory by their descriptions,
// loads the chosen one into Pequip and, with service access, offers new, edit and delete. The
// real-time start opens it too when no microscope is configured or the profile is refused.
//
// Only bare file names of the equipment directory are listed, loaded, edited or deleted.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "PC/toolkit/dialog/dialog.h"

class UI_LIST_BOX;

// One equipment file of the list.
struct EquipFileEntry {
    bool valid = false;
    std::string name;  // file part in the equipment directory; empty for a new file
    std::string description = "No description";

    // Reads the description from the file's header again; false when the file cannot be opened.
    bool ReadHead();
};

class MicroscopeSelectDialog : public Dialog {
public:
    MicroscopeSelectDialog();
    ~MicroscopeSelectDialog() override;

    // Every "*.eqp" file whose header names the equipment list becomes an entry; a file that
    // cannot be opened is said ("Can't open %s"); none: "No equipment files found in %s".
    void Fill();
    // The list control from the entries (the file in force selected) and the button row.
    void Build();

    // The button actions (each in a fiber of its own).
    int OnOk();
    int OnEdit();
    int OnNew();
    int OnDelete();
    // Loads the selected entry into Pequip (the dialog's "&Ok" and the list's double click).
    void LoadSelectedEquipFile();

    // The selected entry (null when none).
    EquipFileEntry* Selected();
    const std::vector<EquipFileEntry>& Entries() const { return entries_; }
    UI_LIST_BOX* List() const { return list_; }
    bool Changed() const { return changed_; }

private:
    void FillList(const EquipFileEntry* select);
    void Close();

    std::vector<EquipFileEntry> entries_;
    UI_LIST_BOX* list_ = nullptr;
    bool changed_ = false;
};

// Shows the dialog modally; true when an equipment file was loaded into Pequip.
bool SelectEquipmentFile();

// The main menu's command: a running potentiostat program stopped, old equipment files
// converted, the dialog; after a load the device managers are made again and real time is asked
// for. False when nothing was loaded (and without a screen to show the dialog on).
bool MicroscopeSelectCommand();
// The name the main menu calls it by.
inline bool EquipmentSelect() { return MicroscopeSelectCommand(); }

// "%s (%s)": the built description of Pequip and its scanner file (valid until the next call).
const char* EquipmentTitle();
