// Editing one equipment configuration: EditEquipFile runs the "Equipment - %s" dialog on a
// temporary equipment list and saves the file afterwards, choosing or changing its name from the
// configuration ("wrenxt.eqp", then "wrenxt0.eqp", "wrenxt1.eqp", ... when taken). Pequip is
// never edited here.
//
// The dialog shows "Description", "Controller" and "Microscope" and below them the rows the
// configuration has (rebuilt after every choice that decides which rows exist); "&Advanced..."
// adds the serial stage, temperature controller, analog and text rows. "&Ok" checks the
// microscope and the scanner file before it accepts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PC/toolkit/dialog/dialog.h"

class equip_plist;
class parm;
struct EquipFileEntry;

// Edits the entry's file (an empty name: a new file). True when a file was written or moved to
// a new name, or the serial-port assignment changed; the entry then holds the file's name and
// description. A new or moved file never takes the place of another: when the default name and
// its 99 numbered forms are all taken, the save is refused with a message.
bool EditEquipFile(EquipFileEntry& entry);

// The name a new or moved file takes: the default name when free, else the default stem with
// 0, 1, ... 98 and the same extension; `own` (the file's present name) counts as free. Empty
// when every candidate is taken.
std::string ChooseEquipFileName(const std::string& defaultName, const std::string& own);

class EquipmentDialog : public Dialog {
public:
    // The list is edited in place (not owned); `name` is the file's name, empty for a new one.
    EquipmentDialog(equip_plist* list, const std::string& name);
    ~EquipmentDialog() override;

    // Puts the rows and buttons in (again), and lays the dialog out when it is shown.
    void Build();

    // "&Ok": the checks; the dialog closes accepted when they pass.
    int OnOk();
    int OnScanner();
    int OnSerial();
    int OnAdvanced();
    // The change call-backs of the rows: the consistency rules, then a rebuild of the rows or
    // a redraw; and the description's.
    int RulesAndRebuild();
    int RulesAndRedraw();
    int DescriptionChanged();

    bool Accepted() const { return accepted_; }
    bool Advanced() const { return advanced_; }
    bool AutoDescription() const { return autoDescription_; }
    equip_plist* List() const { return list_; }
    // The labels of the rows shown, in order.
    std::vector<std::string> RowLabels() const;

private:
    void AddRow(UI_WINDOW* column, parm* parameter, Action* changed);

    equip_plist* list_;
    bool advanced_ = false;
    bool autoDescription_ = true;
    bool accepted_ = false;
    UI_WINDOW* fixedRows_ = nullptr;
    UI_WINDOW* rows_ = nullptr;
    UI_WINDOW* buttons_ = nullptr;
};
