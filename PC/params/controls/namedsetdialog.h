// The named-set list dialog: a settings file can hold several named sets of one kind (the
// simplified operator interface keeps its profiles this way), each one section of the file
// written through the typed section serializer. The operator picks the set in use here and
// creates, edits and deletes sets; everything kind-specific comes from the caller's provider.
//
// Set names become section values of the settings file, so a name the operator types is checked
// first (NamedSetNameProblem): a name the file format cannot hold is refused with a message and
// the operator gets the entry back to correct it.
#pragma once
#include <cstdint>
#include <string>

#include "PC/toolkit/dialog/dialog.h"

class SectionItem;
class SectionSerializer;
class UI_LIST_BOX;

// One set: its section item tree, whose value is the set's name.
class NamedSet {
public:
    virtual ~NamedSet() = default;
    virtual SectionItem* Root() = 0;
};

// What the caller supplies: the kind, the file, and the set editor.
class NamedSetProvider {
public:
    virtual ~NamedSetProvider() = default;
    // The kind's display name: the dialog's title, and in "New %s" and "Delete %s".
    virtual const char* KindName() = 0;
    // The serializer on the open settings file, positioned in the scope that holds the sets.
    virtual SectionSerializer* Serializer() = 0;
    // The section name every set is stored under.
    virtual const char* SectionName() = 0;
    // A new set for the name; the caller deletes it.
    virtual NamedSet* MakeSet(const char* name) = 0;
    // Lets the operator edit the set; true when it is to be saved.
    virtual bool EditSet(NamedSet* set) = 0;
    // The name of the set in use.
    virtual const char* CurrentName() = 0;
    // Makes the named set the one in use.
    virtual void Select(const char* name) = 0;
};

// The longest set name (the entry's buffer holds one byte more).
constexpr int kNamedSetNameMax = 47;

// Null when the name can be a set name; otherwise the sentence that tells the operator why not.
// An empty name is refused too (the dialog treats it as no entry at all).
const char* NamedSetNameProblem(const char* name);

class NamedSetDialog : public Dialog {
public:
    // Builds the buttons and the list (filled from the file, the set in use selected). The
    // dialog is kept when closed: Run deletes it.
    explicit NamedSetDialog(NamedSetProvider* provider);
    ~NamedSetDialog() override;

    // Shows the dialog modally, deletes it and answers whether it was closed with OK. From the
    // gui's own fiber the dialog cannot be waited for: it is then put up, deletes itself when
    // closed, and the answer is false.
    bool Run();

    // Button handlers (each runs in a fiber of its own, so it may ask questions).
    int OnOk();
    int OnNew();
    int OnEdit();
    int OnDelete();

    // Empties the list and lists every set of the file in byte order, selecting the one of that
    // name (none for null).
    void Refill(const char* select);
    // The name of the selected set; null when no set is selected.
    const char* SelectedName() const;

    UI_LIST_BOX* List() const { return list_; }
    bool Result() const { return result_; }

private:
    // Lets the provider's editor run until the operator gives up or the set's name can be
    // stored; true when the set is to be written.
    bool EditUntilStorable(NamedSet* set, const char* oldName);
    // Tells the operator why a name is refused (a box with the kind's title).
    void Refuse(const char* title, const char* text);
    bool Listed(const char* name) const;

    NamedSetProvider* provider_;
    UI_LIST_BOX* list_ = nullptr;
    bool result_ = false;
};

// Shows the dialog over the provider; true when the operator closed it with OK. Call from a
// fiber that may wait (not the gui's own).
bool EditNamedSets(NamedSetProvider* provider);
