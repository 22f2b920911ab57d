// The "Profile Select" dialog over the hardware profiles: switch the active profile, edit a
// profile's description, load a master over the user copy, save the active profile as a new
// master and delete masters. The real-time menu opens it in full mode (ProfileSelectCommand);
// the simplified operator panel in pick mode (PickProfile), only to choose a profile.
//
// The list is filled in three passes over "*.pan" files: the read-only masters (marked "!"),
// the user copies, the writable masters; "Hidden" profiles are never listed, a name already
// listed is skipped, and a profile whose restrictions do not admit the configuration in force
// is listed but cannot be chosen. Names the operator types are taken only as bare file stems.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "PC/toolkit/dialog/dialog.h"
#include "System/filename.h"

class UI_LIST_BOX;

// The longest profile name the program takes, and the longest description.
constexpr int kProfileNameMax = 8;
constexpr int kProfileDescriptionMax = 64;

struct ProfileListItem {
    std::string name;         // the file stem
    std::string description;  // the item's text before the column separator ("!" included)
    bool readOnlyMaster = false;
    bool matches = true;  // the restrictions admit the configuration in force
    // The description (with its "!"), the column separator, the stem.
    std::string Text() const;
};

class ProfileSelectDialog : public Dialog {
public:
    ProfileSelectDialog(const char* currentName, bool pickMode);
    ~ProfileSelectDialog() override;

    void Build();
    // Empties the list and fills it again (after every change the dialog makes).
    void Fill();

    // The buttons' actions (each in a fiber of its own).
    int OnLoad();
    int OnPick();
    int OnDescribe();
    int OnLoadMaster();
    int OnSaveMaster();
    int OnDeleteMaster();

    // The selected item (null when none).
    const ProfileListItem* Selected() const;
    const std::vector<ProfileListItem>& Items() const { return items_; }
    UI_LIST_BOX* List() const { return list_; }
    bool PickMode() const { return pickMode_; }
    bool Accepted() const { return accepted_; }
    const std::string& CurrentName() const { return currentName_; }

    // The switch "&Load" or "Load &Master" asked for; it runs once the dialog is down.
    struct Switch {
        std::string name;
        bool discard = false;
    };
    const std::optional<Switch>& PendingSwitch() const { return switch_; }

private:
    void FillPass(const DirName& dir, bool masters, bool readOnly);
    void Close();

    std::string currentName_;
    bool pickMode_;
    bool accepted_ = false;
    std::optional<Switch> switch_;
    std::vector<ProfileListItem> items_;
    UI_LIST_BOX* list_ = nullptr;
};

// Full mode with Pequip's "Profile name", modal; true when a switch was started.
bool ProfileSelectCommand();
// Pick mode with the caller's name: on "&Ok" the chosen item's name and description are copied
// out and the answer is true.
bool PickProfile(std::string& name, std::string& description);

// The name question: "Name:" and a field of 10 characters taking at most 8, "&Ok" and
// "&Cancel"; true for "&Ok" (the name then holds the entry).
bool AskProfileName(const char* title, std::string& name);

// Saves the active profile under a name the operator gives, into `dir`; the master form writes a
// master profile (the program wires only that one). Nothing without an active profile. The
// new name is left in `savedName`; false when nothing was saved.
bool SaveProfileAs(const DirName& dir, const char* title, bool master, std::string& savedName);

// A name the operator typed that can name a profile: a bare file stem without wildcards and
// without extension that reads back as typed.
bool IsValidProfileName(const std::string& name);
