#include "PC/toolkit/menus/menuentrylist.h"

#include <cstring>

#include "PC/toolkit/menus/menuentry.h"
#include "System/panelstate.h"

namespace {

MenuEntryList* globalList = nullptr;

const char* OrEmpty(const char* text) { return text ? text : ""; }

NamedFlags HideFlags(bool hidden) {
    NamedFlags flags;
    flags.InitItemAttributes();
    flags.Set(iafHide, hidden);
    return flags;
}

}  // namespace

MenuEntryList* GlobalMenuEntryList() { return globalList; }
void SetGlobalMenuEntryList(MenuEntryList* list) { globalList = list; }

MenuEntry::MenuEntry(const char* section, const char* name, bool shown)
    : section_(OrEmpty(section)), name_(OrEmpty(name)), shown_(shown) {}

MenuEntry* MenuEntryIter::Current() const {
    return dynamic_cast<MenuEntry*>(DLlistIter::Current());
}

// ---- MenuEntryList ------------------------------------------------------------------------------

MenuEntryList::MenuEntryList() : MenuEntryList(panelState) {}

MenuEntryList::MenuEntryList(const PanelState& state)
    : entries_(new DLlist(true)), state_(std::make_unique<PanelState>(state)) {}

MenuEntryList::~MenuEntryList() {
    while (begun_ > 0) End();
    if (globalList == this) globalList = nullptr;
}

std::string MenuEntryList::PlainName(const char* text) {
    std::string name;
    for (const char* p = OrEmpty(text); *p && *p != '\t'; ++p)
        if (*p != '&') name += *p;
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::size_t last = name.find_last_not_of(' ');
    return name.substr(first, last - first + 1);
}

void MenuEntryList::Begin(const char* listName) {
    listName_ = listName;
    state_->Lock();
    if (listName_) state_->SelectSection(listName_);
    ++begun_;
}

void MenuEntryList::End() {
    if (begun_ == 0) return;
    --begun_;
    if (listName_) state_->SelectSection(nullptr);
    state_->Unlock();
}

bool MenuEntryList::IsShown(const char* plainName) {
    if (!plainName) return true;
    PanelState& state = *state_;
    // Outside Begin ... End the list takes the lock and enters its section for this look-up.
    const bool open = begun_ > 0;
    state.Lock();
    if (!open && listName_) state.SelectSection(listName_);
    state.SelectSection(OrEmpty(section_));
    NamedFlags flags = HideFlags(false);
    state.ReadFlags(plainName, flags);
    state.SelectSection(nullptr);
    if (!open && listName_) state.SelectSection(nullptr);
    state.Unlock();
    return !flags.Test(iafHide);
}

UI_POPUP_ITEM* MenuEntryList::Add(UI_POPUP_ITEM* entry) {
    if (!entry) return nullptr;
    const std::string name = PlainName(entry->Text());
    const bool shown = IsShown(name.c_str());
    entries_->Append(new MenuEntry(OrEmpty(section_), name.c_str(), shown));
    if (shown) return entry;
    delete entry;
    return nullptr;
}

void MenuEntryList::SetShown(const char* plainName, bool shown) {
    if (!plainName) return;
    MenuEntryIter it(entries_.get());
    while (it.Next())
        if (MenuEntry* e = it.Current(); e && std::strcmp(e->Section(), OrEmpty(section_)) == 0 &&
                                         std::strcmp(e->Name(), plainName) == 0) {
            e->SetShown(shown);
            return;
        }
}

void MenuEntryList::Toggle(const char* plainName) {
    if (!plainName) return;
    MenuEntryIter it(entries_.get());
    while (it.Next())
        if (MenuEntry* e = it.Current(); e && std::strcmp(e->Section(), OrEmpty(section_)) == 0 &&
                                         std::strcmp(e->Name(), plainName) == 0) {
            e->SetShown(!e->Shown());
            return;
        }
}

void MenuEntryList::Save() {
    if (!entries_) return;
    PanelState& state = *state_;
    const bool open = begun_ > 0;
    state.Lock();
    if (!open && listName_) state.SelectSection(listName_);
    const char* section = nullptr;
    MenuEntryIter it(entries_.get());
    while (it.Next()) {
        MenuEntry* e = it.Current();
        if (!e) continue;
        if (!section || std::strcmp(section, e->Section()) != 0) {
            if (section) state.SelectSection(nullptr);
            state.SelectSection(e->Section());
            section = e->Section();
        }
        state.WriteFlags(e->Name(), HideFlags(!e->Shown()));
    }
    if (section) state.SelectSection(nullptr);
    if (!open && listName_) state.SelectSection(nullptr);
    state.Unlock();
}
