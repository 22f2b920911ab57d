// The customisable menu entries: a MenuEntryList records every entry a menu builder offers,
// grouped by section (the pull-down it belongs to), with whether the operator wants it shown.
// Builders pass each new entry through the list, which drops hidden entries before they reach
// the menu. Hidden entries are kept in the panel state: under the list's own section one section
// per menu, holding a record with the attribute "Hide" for each hidden entry.
//
// Use: construct, Begin(list name), then per pull-down SetSection(name) and Add(entry) for each
// entry, then End. The panel state stays locked from Begin to End.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "System/dllist.h"

class PanelState;
class UI_POPUP_ITEM;

class MenuEntry : public DLlistElt {
public:
    MenuEntry(const char* section, const char* name, bool shown);

    const char* Section() const { return section_.c_str(); }
    const char* Name() const { return name_.c_str(); }
    bool Shown() const { return shown_; }
    void SetShown(bool shown) { shown_ = shown; }

private:
    std::string section_;
    std::string name_;
    bool shown_;
};

class MenuEntryList {
public:
    // An empty list over a holder of the program's panel state.
    MenuEntryList();
    // On another panel-state holder (a copy of it is kept).
    explicit MenuEntryList(const PanelState& state);
    ~MenuEntryList();
    MenuEntryList(const MenuEntryList&) = delete;
    MenuEntryList& operator=(const MenuEntryList&) = delete;

    // Stores the list name (not copied), takes the panel-state lock and enters its section.
    void Begin(const char* listName);
    // Leaves the list's section and releases the lock (balanced with Begin; nothing without).
    void End();
    // The section under which entries are registered and looked up (not copied).
    void SetSection(const char* name) { section_ = name; }
    const char* Section() const { return section_; }
    const char* ListName() const { return listName_; }

    // True unless the current section's record of that name holds "Hide".
    bool IsShown(const char* plainName);
    // Registers the entry under the current section; answers it when it is to be shown, else
    // deletes it and answers null. A null entry answers null.
    UI_POPUP_ITEM* Add(UI_POPUP_ITEM* entry);

    // The shown flag of the first entry of that name in the current section; nothing when none.
    void SetShown(const char* plainName, bool shown);
    void Toggle(const char* plainName);
    void ToggleShown(const char* plainName) { Toggle(plainName); }

    // Writes every entry's hidden state into the panel state (the file is written at the last
    // unlock).
    void Save();

    // The entry list (null when the list has none).
    DLlist* Entries() { return entries_.get(); }
    PanelState& State() { return *state_; }

    // An entry text without '&', cut at the first tab, without surrounding blanks.
    static std::string PlainName(const char* text);

private:
    std::unique_ptr<DLlist> entries_;
    std::unique_ptr<PanelState> state_;
    const char* section_ = nullptr;
    const char* listName_ = nullptr;
    int begun_ = 0;
};

// Walks the entries of a list in order: Next (of DLlistIter) moves on and answers the element.
class MenuEntryIter : public DLlistIter {
public:
    explicit MenuEntryIter(DLlist* entries) : DLlistIter(entries) {}
    explicit MenuEntryIter(MenuEntryList& list) : DLlistIter(list.Entries()) {}
    // The entry the iterator stands on (null when none, or when that element is not an entry).
    MenuEntry* Current() const;
};

// The program's list of customisable entries (the off-line menus'), when one exists. The menu
// builder that owns it sets it; the "Customize Menus" command edits it.
MenuEntryList* GlobalMenuEntryList();
void SetGlobalMenuEntryList(MenuEntryList* list);
