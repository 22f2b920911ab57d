#include "PC/params/dialogs/profileselect.h"

#include <strings.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "PC/graphics/access/access.h"
#include "PC/params/dialogs/equipservices.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"
#include "System/bitset.h"
#include "System/debug.h"
#include "System/filespec.h"
#include "System/panelstate.h"
#include "System/safefile.h"
#include "System/servicetrace.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNameFieldWidth = 10;
constexpr int kDescriptionFieldWidth = 40;

Action* Handler(ProfileSelectDialog* dialog, int (ProfileSelectDialog::*member)()) {
    return new (ToolkitHeap())
        FnAction(static_cast<void*>(dialog), FnRef(member), 1, ActionArgs::List(acInt));
}

heap* WindowHeap() { return guiObject ? guiObject->GuiHeap() : ToolkitHeap(); }

bool Exists(const FileName& file) {
    if (!file.IsValid()) return false;
    const std::string host = file.HostPath();
    std::error_code ec;
    return !host.empty() && fs::is_regular_file(host, ec);
}

bool IsReadOnlyProfile(const FileName& pan) {
    if (!Exists(pan)) return false;
    PanelState panel(pan.FullPath());
    NamedFlags attributes;
    panel.ReadAttributes(attributes);
    return attributes.Test(pafReadOnly);
}

std::string ActiveProfile() {
    const char* text = Pequip ? Pequip->profile_name()->GetText() : nullptr;
    return text && *text ? text : "default";
}

// The profiles' files: ".pan" and ".bag" of a name in a directory.
FileName Pan(const DirName& dir, const std::string& name) {
    return ProfileFileName(dir, name.c_str(), "pan");
}
FileName Bag(const DirName& dir, const std::string& name) {
    return ProfileFileName(dir, name.c_str(), "bag");
}

void Remove(const FileName& file) {
    if (!Exists(file)) return;
    std::error_code ec;
    if (!fs::remove(file.HostPath(), ec)) Debug("Profile: could not delete %s\n", file.FullPath());
}

bool CopyFile(const FileName& from, const FileName& to) {
    std::ifstream in(from.HostPath(), std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    const FilePart parts[] = {{text.data(), 0, static_cast<std::uint32_t>(text.size())},
                              {nullptr, 0, 0}};
    return SafeWriteFile(ProfileHostPath(to).c_str(), parts, 0);
}

// The switches the dialog asked for, each run in a fiber of its own once the dialog is down.
std::deque<ProfileSelectDialog::Switch>& PendingSwitches() {
    static std::deque<ProfileSelectDialog::Switch> pending;
    return pending;
}

int RunPendingSwitch() {
    if (PendingSwitches().empty()) return 0;
    const ProfileSelectDialog::Switch next = PendingSwitches().front();
    PendingSwitches().pop_front();
    SwitchProfile(next.name.c_str(), next.discard);
    return 1;
}

void StartSwitch(const ProfileSelectDialog::Switch& request) {
    PendingSwitches().push_back(request);
    FnAction start(FnRef(&RunPendingSwitch), 1, ActionArgs::List(acInt));
    ActionCall(&start);
}

}  // namespace

// ---- Names -------------------------------------------------------------------------------------

bool IsValidProfileName(const std::string& name) {
    if (name.empty() || name.size() > static_cast<std::size_t>(kProfileNameMax)) return false;
    if (!IsBareProfileName(name.c_str())) return false;
    const FileBase base(name.c_str());
    if (!base.IsValid() || base.HasWildcards() || base.ExplicitDot() || *base.Ext()) return false;
    return strcasecmp(base.Name(), name.c_str()) == 0;
}

bool AskProfileName(const char* title, std::string& name) {
    char buffer[kProfileNameMax + 1] = {};
    name.copy(buffer, kProfileNameMax);
    if (AskString(title, "Name:", kNameFieldWidth, buffer, kProfileNameMax, kLabelOk, kLabelCancel,
                  nullptr, nullptr) != 0)
        return false;
    name = buffer;
    return true;
}

bool SaveProfileAs(const DirName& dir, const char* title, bool master, std::string& savedName) {
    if (!ActiveProfilePanelState()) return false;
    if (const auto store = GetProfileServiceHooks().storeScreens) store();
    std::string name;
    for (;;) {
        if (!AskProfileName(title, name)) return false;
        if (IsValidProfileName(name)) break;
        SayError("%s is an invalid name", name.c_str());
    }
    const std::string active = ActiveProfile();
    if (strcasecmp(name.c_str(), active.c_str()) == 0) {
        SayError("Please select a different name to save as a Master");
        return false;
    }
    const FileName target = Pan(dir, name);
    if (master && IsReadOnlyProfile(target)) {
        SayError("Can't save master: the selected master is 'read-only'");
        return false;
    }
    FileName source = Pan(ProfileUserDirectory(), active);
    if (!Exists(source)) source = Pan(ProfileMasterDirectory(), active);
    if (Exists(source)) {
        if (!CopyFile(source, target)) {
            SayError("Can't write %s", target.FullPath());
            return false;
        }
        PanelState copy(target.FullPath());
        NamedFlags none;
        none.InitProfileAttributes();
        copy.WriteAttributes(none);
    }
    savedName = name;
    SaveProfileListsTo(ProfileHostPath(Bag(dir, name)));
    return true;
}

// ---- Items -------------------------------------------------------------------------------------

std::string ProfileListItem::Text() const { return description + "\b" + name; }

// ---- The dialog --------------------------------------------------------------------------------

ProfileSelectDialog::ProfileSelectDialog(const char* currentName, bool pickMode)
    : Dialog("Profile Select", DF_KEEP),
      currentName_(std::string(currentName ? currentName : "").substr(0, kProfileNameMax)),
      pickMode_(pickMode) {}

ProfileSelectDialog::~ProfileSelectDialog() = default;

void ProfileSelectDialog::Build() {
    auto* headings = new (ToolkitHeap()) RowGroup(new (ToolkitHeap()) ColumnLayout(LS_FIT, LS_FIT));
    headings->Add(new (ToolkitHeap()) Label("PROFILE DESCRIPTION"));
    headings->Add(new (ToolkitHeap()) Label("FILE NAME   "));
    Add(headings);
    list_ =
        new (ToolkitHeap()) UI_LIST_BOX(new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT), -40,
                                        12, 1, LF_ENTER_DOUBLE, WOPT_SELECT_CURRENT | LOPT_VSCROLL);
    list_->AddActivateAction(Handler(this, &ProfileSelectDialog::OnLoad));
    Add(list_);
    Fill();

    auto* row = new (ToolkitHeap()) RowGroup(new (ToolkitHeap()) ColumnLayout(LS_FIT, LS_FIT));
    const auto button = [&](const char* text, int (ProfileSelectDialog::*member)(),
                            UIBFlags flags = uibNone) {
        row->Add(new (ToolkitHeap()) PushButton(text, Handler(this, member), 0, flags));
    };
    const auto gap = [&] { row->Add(new (ToolkitHeap()) Label(" ")); };
    if (pickMode_) {
        button("&Ok", &ProfileSelectDialog::OnPick, uibDefault);
    } else {
        button("&Load", &ProfileSelectDialog::OnLoad, uibDefault);
        button("&Describe", &ProfileSelectDialog::OnDescribe);
        gap();
        button("Load &Master", &ProfileSelectDialog::OnLoadMaster);
        row->Add(new (ToolkitHeap()) PushButton(
            "S&ave as Master", Handler(this, &ProfileSelectDialog::OnSaveMaster),
            new (ToolkitHeap()) opaccess::ServiceAccessAction, 0));
        button("Delete Master", &ProfileSelectDialog::OnDeleteMaster);
        gap();
    }
    row->Add(new (ToolkitHeap()) PushButton("&Cancel", 0, uibClose));
    Add(row);
}

void ProfileSelectDialog::FillPass(const DirName& dir, bool masters, bool readOnly) {
    const FileSpec spec(dir, FileBase("*.pan"));
    for (file_iter it(spec); it.Next().IsValid();) {
        if (it.IsDirectory()) continue;
        const FileName file = it.Current();
        const std::string name = file.File().Stem();
        bool listed = false;
        for (const ProfileListItem& item : items_)
            listed = listed || strcasecmp(item.name.c_str(), name.c_str()) == 0;
        if (listed || !IsBareProfileName(name.c_str())) continue;
        PanelState panel(file.FullPath());
        NamedFlags attributes;
        panel.ReadAttributes(attributes);
        if (attributes.Test(pafHidden) || attributes.Test(pafReadOnly) != readOnly) continue;
        ProfileListItem item;
        item.name = name;
        item.readOnlyMaster = masters && readOnly;
        item.description = panel.ReadProfileName().value_or("");
        if (item.readOnlyMaster) item.description.insert(0, "!");
        item.matches = ProfileMatchesEquipment(panel);
        items_.push_back(std::move(item));
    }
}

void ProfileSelectDialog::Fill() {
    items_.clear();
    const DirName masters = ProfileMasterDirectory();
    FillPass(masters, true, true);
    FillPass(ProfileUserDirectory(), false, false);
    FillPass(masters, true, false);
    if (!list_) return;
    list_->Information(I_DESTROY, nullptr, 0);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const ProfileListItem& item = items_[i];
        const std::uint32_t options = OPT_NO_LAYOUT | (item.matches ? 0 : OPT_DISABLED);
        auto* object = new (ToolkitHeap())
            UiTextItem(item.Text().c_str(), static_cast<std::int32_t>(i), options);
        list_->AddObject(object);
        if (item.matches && strcasecmp(item.name.c_str(), currentName_.c_str()) == 0) {
            object->SetSelected(true);
            list_->MarkCurrent(object);
        }
    }
    if (list_->screenID != 0) {
        list_->Event(UI_EVENT(S_RESIZE, 0));
        list_->Redisplay();
    }
}

const ProfileListItem* ProfileSelectDialog::Selected() const {
    UI_OBJECT* object = list_ ? GroupBox::SelectedChild(list_) : nullptr;
    if (!object || !object->IsEnabled()) return nullptr;
    const auto index = static_cast<std::size_t>(object->UserData());
    return index < items_.size() && items_[index].matches ? &items_[index] : nullptr;
}

void ProfileSelectDialog::Close() {
    if (guiObject) guiObject->TakeDownLater(this);
}

int ProfileSelectDialog::OnLoad() {
    if (const ProfileListItem* item = Selected()) switch_ = Switch{item->name, false};
    Close();
    return 1;
}

int ProfileSelectDialog::OnPick() {
    accepted_ = true;
    Close();
    return 1;
}

int ProfileSelectDialog::OnDescribe() {
    const ProfileListItem* item = Selected();
    if (!item) return 0;
    const std::string name = item->name;
    PrepareProfile(name.c_str());
    PanelState panel(Pan(ProfileUserDirectory(), name).FullPath());
    char buffer[kProfileDescriptionMax + 1] = {};
    panel.ReadProfileName().value_or("").copy(buffer, kProfileDescriptionMax);
    if (!AskStringOkCancel("Edit", "Description:", kDescriptionFieldWidth, buffer,
                           kProfileDescriptionMax))
        return 0;
    panel.WriteProfileName(buffer);
    Fill();
    return 1;
}

int ProfileSelectDialog::OnLoadMaster() {
    const ProfileListItem* item = Selected();
    if (!item) {
        SayError("Error reading selected profile");
        return 0;
    }
    const std::string name = item->name;
    if (!Exists(Pan(ProfileMasterDirectory(), name))) {
        SayError("Can't load master profile: Master profile doesn't exist");
        return 0;
    }
    if (!AskOkCancel("Delete Confirm", "Your changes to profile %s will be deleted", name.c_str()))
        return 0;
    DeleteUserProfileFiles(name.c_str());
    switch_ = Switch{name, true};
    Close();
    return 1;
}

int ProfileSelectDialog::OnSaveMaster() {
    std::string saved;
    if (!SaveProfileAs(ProfileMasterDirectory(), "Save Master Profile", true, saved)) return 0;
    currentName_ = saved;
    Fill();
    return 1;
}

int ProfileSelectDialog::OnDeleteMaster() {
    if (!AskOkCancel("Delete Master",
                     "WARNING: If you delete a profile, you will not be able to recover it"))
        return 0;
    const DirName masters = ProfileMasterDirectory();
    std::string name;
    for (;;) {
        if (!AskProfileName("Delete Master", name)) return 0;
        if (!IsValidProfileName(name))
            SayError("%s is an invalid name", name.c_str());
        else if (IsReadOnlyProfile(Pan(masters, name)))
            SayError("Can't Delete master: the selected master is 'read-only'");
        else if (!Exists(Pan(masters, name)))
            SayError("Can not find Profile with that name.");
        else
            break;
    }
    if (strcasecmp(name.c_str(), ActiveProfile().c_str()) == 0) {
        SayError("Cannot delete current profile. Change profiles first");
        return 0;
    }
    const DirName users = ProfileUserDirectory();
    for (const FileName& file :
         {Pan(masters, name), Bag(masters, name), Pan(users, name), Bag(users, name)})
        Remove(file);
    Fill();
    return 1;
}

// ---- Running it --------------------------------------------------------------------------------

namespace {

struct DialogOutcome {
    bool accepted = false;
    std::optional<ProfileSelectDialog::Switch> switchTo;
    std::optional<ProfileListItem> selected;
};

// Shows the dialog modally and deletes it; a switch it asked for starts in a fiber of its own.
DialogOutcome RunDialog(const char* currentName, bool pickMode) {
    DialogOutcome outcome;
    if (!EquipDialogsCanWait("Profile Select")) return outcome;
    auto* dialog = new (WindowHeap()) ProfileSelectDialog(currentName, pickMode);
    dialog->Build();
    dialog->Show();
    if (guiObject->IsShown(dialog)) {
        // Put up from the gui's own fiber, which cannot wait for it: nothing comes back.
        Debug("Profile Select: shown without waiting; its choice is not taken\n");
        dialog->SetStatusFlags(DF_DELETE, 0);
        return outcome;
    }
    outcome.accepted = dialog->Accepted();
    outcome.switchTo = dialog->PendingSwitch();
    if (const ProfileListItem* item = dialog->Selected()) outcome.selected = *item;
    delete dialog;
    if (outcome.switchTo) StartSwitch(*outcome.switchTo);
    return outcome;
}

}  // namespace

bool ProfileSelectCommand() {
    TraceServiceCall("ProfileSelectCommand");
    return RunDialog(ActiveProfile().c_str(), false).switchTo.has_value();
}

bool PickProfile(std::string& name, std::string& description) {
    TraceServiceCall("PickProfile");
    const DialogOutcome outcome = RunDialog(name.c_str(), true);
    if (!outcome.accepted || !outcome.selected) return false;
    name = outcome.selected->name;
    description = outcome.selected->description;
    return true;
}
