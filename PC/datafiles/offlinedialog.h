// The small dialogs of the off-line commands: their own items over a row of buttons, and the
// choice dialog whose list runs a call-back with the index of the entry the operator picks.
// Both are shown modally through Show.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PC/toolkit/controls/button.h"
#include "PC/toolkit/dialog/dialog.h"

class UI_LIST_BOX;

class OfflineDialog : public Dialog {
public:
    explicit OfflineDialog(const char* title);
    ~OfflineDialog() override;

    // Adds a button below the items; its action (taken; may be null) runs when it is pressed,
    // uibClose in the flags closes the dialog after it.
    void AddChoice(const char* text, Action* action, std::int32_t value, UIBFlags flags);

protected:
    LayoutItem* items_ = nullptr;
    LayoutItem* buttons_ = nullptr;
};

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
