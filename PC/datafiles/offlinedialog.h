// The small dialogs of the off-line commands. The form family (OfflineDialog built with its
// "&Ok"/"&Cancel" row, OfflineTextDialog) stacks text fields over the caller's buffers, check
// boxes and radio choice lists, runs modally through Run, answers whether the operator accepted
// and deletes itself; a subclass may check the entries in Accept and keep the dialog open. The
// list family (OfflineListDialog, OfflineChoiceDialog) shows a list over a row of buttons through
// Show; the caller then asks which items are checked and deletes it (or leaves it to the gui).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PC/toolkit/controls/button.h"
#include "PC/toolkit/dialog/dialog.h"

class UI_LIST_BOX;

class CheckBox;
class GroupBox;
class OfflineDialog;
class RadioGroup;

// The pending dialog of the off-line screens (null when none): deleted before a screen is
// rebuilt or drawn on. A pending dialog deleted elsewhere is forgotten.
void DeletePendingOfflineDialog();
void SetPendingOfflineDialog(OfflineDialog* dialog);

class OfflineDialog : public Dialog {
public:
    static constexpr int kMaxFields = 16;
    static constexpr int kFieldChars = 80;  // a caller's buffer of 81 bytes suffices

    // A list dialog's base: its items over a row of buttons, no "&Ok"/"&Cancel".
    explicit OfflineDialog(const char* title);
    // A form: with buttons, the "&Ok" (Accept) and "&Cancel" (Cancel) row; with the top row, a
    // row above the fields for value-bound controls.
    OfflineDialog(const char* title, bool withButtons, bool withTopRow, std::uint32_t flags = 0);
    ~OfflineDialog() override;

    // A label and an edit field over the caller's buffer (at most 80 characters). A 17th field
    // is refused (false) and the 16 held stay as they are.
    bool AddTextField(const char* label, char* buffer);
    // A check box on the field stack; its action (taken; may be null) runs when it is toggled.
    CheckBox* AddCheckBox(const char* text, Action* action, bool checked);
    // A titled group on the field stack, and a check box in it (as above).
    GroupBox* AddGroup(const char* title);
    CheckBox* AddCheckBox(GroupBox* group, const char* text, Action* action, bool checked);
    // A push button on the button row: with close, it closes the dialog after its action.
    void AddButton(const char* text, Action* action, bool close, bool isDefault);
    void AddCloseButton(const char* text, bool isDefault);
    // An object on the top row (when the dialog has one, else on the field stack).
    void AddToTopRow(UI_OBJECT* object);

    // Shows the dialog modally; answers whether it was accepted. The dialog is gone afterwards.
    bool Run();
    // "&Ok": accepts and closes; subclasses check their entries first.
    virtual void Accept();
    // "&Cancel": closes without accepting.
    void Cancel();

    bool Accepted() const { return accepted_; }
    bool Closing() const { return closing_; }
    int FieldCount() const { return fieldCount_; }
    char* Field(int index) const;

    // Adds a button below the items; its action (taken; may be null) runs when it is pressed,
    // uibClose in the flags closes the dialog after it.
    void AddChoice(const char* text, Action* action, std::int32_t value, UIBFlags flags);

protected:
    // Sets accepted and takes the dialog down once the event is processed.
    void Finish(bool accepted);

    LayoutItem* items_ = nullptr;
    LayoutItem* buttons_ = nullptr;
    LayoutItem* topRow_ = nullptr;
    LayoutItem* fields_ = nullptr;
    char* buffers_[kMaxFields] = {};
    int fieldCount_ = 0;
    bool accepted_ = false;
    bool closing_ = false;

private:
    int OkPressed();
    int CancelPressed();
    bool* runResult_ = nullptr;  // Run's, while it waits
    bool* gone_ = nullptr;
};

// A form with radio choice lists beside its fields; Accept copies each list's chosen index into
// the caller's results array.
class OfflineTextDialog : public OfflineDialog {
public:
    static constexpr int kMaxChoices = 16;

    OfflineTextDialog(const char* title, int* results, bool withButtons);

    // A titled radio group with one button per text (value: its index), the one at `initial`
    // selected; results[list] is set to `initial` at once. False for a 17th list.
    bool AddChoiceList(const char* title, const char* const* texts, int initial);
    // The index chosen in that list now (-1 for a list that does not exist).
    int Choice(int list) const;
    int ChoiceCount() const { return choiceCount_; }

    void Accept() override;

private:
    LayoutItem* choices_ = nullptr;
    RadioGroup* groups_[kMaxChoices] = {};
    int choiceCount_ = 0;
    int* results_ = nullptr;
};

// A list of check-box items (bit 0 of an item's flags: checked at first; bit 1: a separator of
// dashes follows it, columns x the longest text - 1 long) over a row of buttons.
class OfflineListDialog : public OfflineDialog {
public:
    // rows and columns size the list (rows of 1 or more also give it a scroll bar); onChoice
    // (taken; may be null) runs with the item's index when an item is chosen.
    OfflineListDialog(const char* title, const char* const* texts, const short* itemFlags, int rows,
                      int columns, Action* onChoice, bool withButtons);
    ~OfflineListDialog() override;

    // The texts of the list's items as shown, separators included.
    const std::vector<std::string>& Shown() const { return shown_; }
    // True when the item of that text index exists and is checked.
    bool SelectItem(int index) const;
    void UncheckItem(int index);
    void CheckAllItems();
    void SetAllItemsFlag();  // every item unchecked

private:
    CheckBox* Item(int index) const;
    int Chosen(std::int32_t index);

    std::vector<std::string> shown_;
    std::vector<CheckBox*> items_list_;  // owned by the list
    UI_LIST_BOX* list_ = nullptr;        // owned by the dialog's items
    Action* onChoice_ = nullptr;         // owned
};

// The separator text of a list: columns x the longest text's length - 1 dashes.
std::string ListSeparator(const char* const* texts, int columns);

class OfflineChoiceDialog : public OfflineDialog {
public:
    // texts: the entries, ended by a null; selected: the entry current at first; width (in
    // characters), lines and columns of the list; onChoice (taken) runs with the entry's index
    // each time another entry becomes current.
    OfflineChoiceDialog(const char* title, const char* const* texts, int selected, int width,
                        int lines, int columns, Action* onChoice);
    ~OfflineChoiceDialog() override;

    // Shows the dialog modally; answers the index of the entry current when it went away.
    int Show() override;

    // Makes the entry current as a pick by the operator does (its call-back runs); nothing for
    // an index outside the list.
    void Choose(int index);
    int Selected() const { return selected_; }
    const std::vector<std::string>& Entries() const { return entries_; }
    UI_LIST_BOX* List() const { return list_; }

    // The list's report: the entry at index became current.
    void Picked(int index);

private:
    std::vector<std::string> entries_;
    int selected_ = 0;
    UI_LIST_BOX* list_ = nullptr;  // owned by the dialog's items
    Action* onChoice_ = nullptr;   // owned
};
