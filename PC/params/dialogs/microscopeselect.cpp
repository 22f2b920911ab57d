#include "PC/params/dialogs/microscopeselect.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "PC/graphics/access/access.h"
#include "PC/params/dialogs/equipedit.h"
#include "PC/params/dialogs/equipservices.h"
#include "PC/params/dialogs/listheads.h"
#include "PC/params/equipconvert.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/realtime/datacontext.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"
#include "System/debug.h"
#include "System/servicetrace.h"

namespace fs = std::filesystem;

namespace {

// The handlers ask questions and open further dialogs, so each runs in a fiber of its own.
Action* Handler(MicroscopeSelectDialog* dialog, int (MicroscopeSelectDialog::*member)()) {
    return new (ToolkitHeap())
        FnAction(static_cast<void*>(dialog), FnRef(member), 1, ActionArgs::List(acInt));
}

heap* WindowHeap() { return guiObject ? guiObject->GuiHeap() : ToolkitHeap(); }

}  // namespace

// ---- Entries -----------------------------------------------------------------------------------

bool EquipFileEntry::ReadHead() {
    std::string head;
    if (!ReadFileHead(EquipmentHostPath(name), head)) return false;
    const EquipFileHead parsed = ParseEquipFileHead(head);
    valid = parsed.valid;
    description = parsed.description;
    return true;
}

// ---- The dialog --------------------------------------------------------------------------------

MicroscopeSelectDialog::MicroscopeSelectDialog() : Dialog("Microscope Select", DF_KEEP) {}

MicroscopeSelectDialog::~MicroscopeSelectDialog() = default;

void MicroscopeSelectDialog::Fill() {
    entries_.clear();
    for (const std::string& name : EquipmentDirectoryFiles("*.eqp")) {
        EquipFileEntry entry;
        entry.name = name;
        if (!entry.ReadHead()) {
            SayError("Can't open %s", EquipmentFile(name).FullPath());
            continue;
        }
        if (entry.valid) entries_.push_back(std::move(entry));
    }
    if (entries_.empty()) SayWarning("No equipment files found in %s", EquipmentDirectory().Str());
}

void MicroscopeSelectDialog::Build() {
    list_ =
        new (ToolkitHeap()) UI_LIST_BOX(new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT), -40,
                                        12, 1, LF_ENTER_DOUBLE, WOPT_SELECT_CURRENT | LOPT_VSCROLL);
    list_->AddActivateAction(Handler(this, &MicroscopeSelectDialog::OnOk));
    Add(list_);
    const std::string inForce = SystemEquipmentFile();
    const EquipFileEntry* select = nullptr;
    for (const EquipFileEntry& e : entries_)
        if (strcasecmp(e.name.c_str(), inForce.c_str()) == 0) select = &e;
    FillList(select);

    auto* row = new (ToolkitHeap()) RowGroup(new (ToolkitHeap()) ColumnLayout(LS_FIT, LS_FIT));
    row->Add(new (ToolkitHeap())
                 PushButton("&Ok", Handler(this, &MicroscopeSelectDialog::OnOk), 0, uibDefault));
    if (opaccess::ServiceAccessOn()) {
        row->Add(new (ToolkitHeap())
                     PushButton("&Edit", Handler(this, &MicroscopeSelectDialog::OnEdit), 0));
        row->Add(new (ToolkitHeap())
                     PushButton("&New", Handler(this, &MicroscopeSelectDialog::OnNew), 0));
        row->Add(new (ToolkitHeap())
                     PushButton("&Delete", Handler(this, &MicroscopeSelectDialog::OnDelete), 0));
    }
    row->Add(new (ToolkitHeap()) PushButton("&Cancel", 0, uibClose));
    Add(row);
}

void MicroscopeSelectDialog::FillList(const EquipFileEntry* select) {
    list_->Information(I_DESTROY, nullptr, 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto* item = new (ToolkitHeap()) UiTextItem(entries_[i].description.c_str(),
                                                    static_cast<std::int32_t>(i), OPT_NO_LAYOUT);
        list_->AddObject(item);
        if (&entries_[i] == select) {
            item->SetSelected(true);
            list_->MarkCurrent(item);
        }
    }
    if (list_->screenID != 0) {
        Relayout();
        Redisplay();
    }
}

EquipFileEntry* MicroscopeSelectDialog::Selected() {
    UI_OBJECT* item = list_ ? GroupBox::SelectedChild(list_) : nullptr;
    if (!item) return nullptr;
    const auto index = static_cast<std::size_t>(item->UserData());
    return index < entries_.size() ? &entries_[index] : nullptr;
}

void MicroscopeSelectDialog::Close() {
    if (guiObject) guiObject->TakeDownLater(this);
}

int MicroscopeSelectDialog::OnOk() {
    LoadSelectedEquipFile();
    return 1;
}

void MicroscopeSelectDialog::LoadSelectedEquipFile() {
    const EquipFileEntry* entry = Selected();
    if (!entry) {
        Debug("no equip file selected\n");
        return;
    }
    const std::string name = entry->name;
    auto list = std::make_unique<equip_plist>(nullptr);
    list->Init();
    if (!EquipmentFile(name).IsValid() || list->Load(name.c_str()) != 0) {
        SayError("Error reading equip file %s", name.c_str());
        return;
    }
    if (DataContext::IsRealtime() && strcasecmp(name.c_str(), SystemEquipmentFile().c_str()) == 0) {
        Debug("same context\n");
        Close();
        return;
    }
    if (const auto staysOn = GetEquipDialogHooks().profilingStaysOn; staysOn && staysOn()) {
        Debug("Profiling not disabled properly.\n");
        return;
    }
    ReplaceDataContext();
    ReleaseProfile();
    Debug("switch to %s\n", name.c_str());
    delete Pequip;
    Pequip = list.release();
    SetSystemEquipmentFile(name.c_str());
    SaveSystemParameters();
    changed_ = true;
    if (Pequip->GetMicroscope() == microscopeSeriesOrrin) {
        Debug("Stage files chosen by microscope \"%s\" and profiler \"%s\"\n",
              Pequip->microscope()->ItemText(Pequip->GetMicroscope()),
              Pequip->profiler()->ItemText(Pequip->GetProfiler()));
        AskOk("Note re Halmor Equipment", "This choice assumes specific hardware.\n\n%s%s",
              "Halmor window titles will not take effect\n",
              "until the next time you start up Corvane software.");
    }
    Close();
}

int MicroscopeSelectDialog::OnEdit() {
    EquipFileEntry* entry = Selected();
    if (!entry) return OnNew();
    EquipFileEntry edited = *entry;
    if (!EditEquipFile(edited)) return 0;
    // The entry may have moved in the list while the editor was up: find it by its old name.
    for (EquipFileEntry& e : entries_)
        if (e.name == entry->name) {
            e = edited;
            FillList(&e);
            break;
        }
    return 1;
}

int MicroscopeSelectDialog::OnNew() {
    EquipFileEntry entry;
    if (!EditEquipFile(entry)) return 0;
    entries_.push_back(entry);
    FillList(&entries_.back());
    return 1;
}

int MicroscopeSelectDialog::OnDelete() {
    const EquipFileEntry* entry = Selected();
    if (!entry) return 0;
    const std::string name = entry->name;
    if (!AskCancelOk("Equipment Delete", "%s will be permanetly deleted", name.c_str())) return 0;
    const FileName file = EquipmentFile(name);
    std::error_code ec;
    if (!file.IsValid() || !fs::remove(file.HostPath(), ec)) {
        SayError("Can't delete %s", file.IsValid() ? file.FullPath() : name.c_str());
        return 0;
    }
    std::erase_if(entries_, [&](const EquipFileEntry& e) { return e.name == name; });
    FillList(nullptr);
    return 1;
}

// ---- Commands ----------------------------------------------------------------------------------

bool SelectEquipmentFile() {
    auto* dialog = new (WindowHeap()) MicroscopeSelectDialog;
    dialog->Fill();
    dialog->Build();
    dialog->Show();
    if (guiObject && guiObject->IsShown(dialog)) {
        // Put up from the gui's own fiber, which cannot wait: deleted when closed.
        dialog->SetStatusFlags(DF_DELETE, 0);
        return false;
    }
    const bool changed = dialog->Changed();
    delete dialog;
    return changed;
}

bool MicroscopeSelectCommand() {
    TraceServiceCall("MicroscopeSelectCommand");
    if (!EquipDialogsCanWait("Microscope Select")) return false;
    if (!PotentiostatCheck()) return false;
    ConvertOldEquipFiles();
    if (!SelectEquipmentFile()) return false;
    RestartRealTime();
    return true;
}

const char* EquipmentTitle() {
    static char title[256];
    if (!Pequip) return "";
    const char* scanner = Pequip->scanner_file()->GetText();
    std::snprintf(title, sizeof title, "%s (%s)", Pequip->BuildDescription(),
                  scanner ? scanner : "");
    return title;
}
