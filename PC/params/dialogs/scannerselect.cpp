#include "PC/params/dialogs/scannerselect.h"

#include <strings.h>

#include <cstring>

#include "PC/params/dialogs/equipservices.h"
#include "PC/params/dialogs/listheads.h"
#include "PC/params/equipconvert.h"
#include "PC/params/equipplist.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"
#include "System/debug.h"
#include "System/servicetrace.h"

namespace {

Action* Handler(ScannerSelectDialog* dialog, int (ScannerSelectDialog::*member)()) {
    return new (ToolkitHeap())
        FnAction(static_cast<void*>(dialog), FnRef(member), 1, ActionArgs::List(acInt));
}

heap* WindowHeap() { return guiObject ? guiObject->GuiHeap() : ToolkitHeap(); }

}  // namespace

ScannerSelectDialog::ScannerSelectDialog(equip_plist* list)
    : Dialog("Scanner Select", DF_KEEP), equip_(list), requiredType_(list->RequiredScannerType()) {}

ScannerSelectDialog::~ScannerSelectDialog() = default;

void ScannerSelectDialog::Fill() {
    entries_.clear();
    for (const std::string& name : EquipmentDirectoryFiles("*.scn")) {
        std::string text;
        if (!ReadFileHead(EquipmentHostPath(name), text)) {
            SayError("Can't open %s", EquipmentFile(name).FullPath());
            continue;
        }
        const ScannerFileHead head = ParseScannerFileHead(text);
        if (!head.valid || (head.type != requiredType_ && head.type != 0)) continue;
        entries_.push_back({true, head.type, name, ScannerDisplayText(name, head.serial)});
    }
}

void ScannerSelectDialog::Build() {
    list_ =
        new (ToolkitHeap()) UI_LIST_BOX(new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT), -40,
                                        10, 1, LF_ENTER_DOUBLE, WOPT_SELECT_CURRENT | LOPT_VSCROLL);
    list_->AddActivateAction(Handler(this, &ScannerSelectDialog::OnOk));
    const char* inForce = equip_->scanner_file()->GetText();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto* item = new (ToolkitHeap())
            UiTextItem(entries_[i].display.c_str(), static_cast<std::int32_t>(i), OPT_NO_LAYOUT);
        list_->AddObject(item);
        if (inForce && strcasecmp(entries_[i].name.c_str(), inForce) == 0) {
            item->SetSelected(true);
            list_->MarkCurrent(item);
        }
    }
    Add(list_);
    auto* row = new (ToolkitHeap()) RowGroup(new (ToolkitHeap()) ColumnLayout(LS_FIT, LS_FIT));
    row->Add(new (ToolkitHeap())
                 PushButton("&Ok", Handler(this, &ScannerSelectDialog::OnOk), 0, uibDefault));
    row->Add(new (ToolkitHeap()) PushButton("&Cancel", 0, uibClose));
    Add(row);
}

int ScannerSelectDialog::OnOk() {
    UI_OBJECT* item = list_ ? GroupBox::SelectedChild(list_) : nullptr;
    const auto index = item ? static_cast<std::size_t>(item->UserData()) : entries_.size();
    if (index >= entries_.size()) {
        Debug("no scanner file selected\n");
        return 0;
    }
    const std::string& name = entries_[index].name;
    const char* current = equip_->scanner_file()->GetText();
    if (std::strcmp(name.c_str(), current ? current : "") != 0) {
        equip_->scanner_file()->SetText(name.c_str());
        changed_ = true;
    }
    if (guiObject) guiObject->TakeDownLater(this);
    return 1;
}

bool SelectScannerFile(equip_plist& list) {
    auto* dialog = new (WindowHeap()) ScannerSelectDialog(&list);
    dialog->Fill();
    if (dialog->Entries().empty()) {
        delete dialog;
        SayError("There are no scanner files compatible with this microscope in %s",
                 EquipmentDirectory().Str());
        return false;
    }
    dialog->Build();
    dialog->Show();
    if (guiObject && guiObject->IsShown(dialog)) {
        dialog->SetStatusFlags(DF_DELETE, 0);
        return false;
    }
    const bool changed = dialog->Changed();
    delete dialog;
    return changed;
}

bool ScannerSelectCommand() {
    TraceServiceCall("ScannerSelectCommand");
    if (!Pequip || !EquipDialogsCanWait("Scanner Select")) return false;
    if (!PotentiostatCheck()) return false;
    ConvertOldEquipFiles();
    if (!SelectScannerFile(*Pequip)) return false;
    const std::string file = SystemEquipmentFile();
    if (!equip_plist::IsBareFileName(file.c_str()) || Pequip->Save(file.c_str()) != 0)
        SayError("Error writing equip file %s", file.c_str());
    RestartRealTime();
    return true;
}
