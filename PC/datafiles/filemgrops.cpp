#include "PC/datafiles/filemgrops.h"

#include <cstring>

#include "PC/datafiles/filemgr.h"
#include "PC/toolkit/boxes/waitbox.h"
#include "PC/toolkit/controls/button.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "System/action.h"

namespace {

EntryDialogHook entryHook;
std::function<bool()> cancelProbe;

// Sets a flag when the wait box's button is pressed (the working fiber looks at it).
class SetFlagAction : public Action {
public:
    explicit SetFlagAction(bool& flag) : flag_(flag) {}
    void Do(const std::byte*, ActionValue&) override { flag_ = true; }

private:
    bool& flag_;
};

LayoutItem* Column() { return new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT); }

// The toolkit form of an entry dialog: labels, fields, check box, "&Ok" and "&Cancel".
class EntryDialog : public Dialog {
public:
    EntryDialog(EntryRequest& request, std::function<EntryCheck(const EntryRequest&)> check)
        : Dialog(request.title.c_str(), DF_KEEP), request_(request), check_(std::move(check)) {
        auto* column = new (ToolkitHeap()) PlainLayout(LP_BELOW, LP_LEFT, LS_FIT, LS_FIT, 0);
        AddToLayout(column);
        for (const std::string& label : request.labels)
            column->Add(new (ToolkitHeap()) Label(Column(), label.c_str()));
        for (std::size_t i = 0; i < request.fields.size(); ++i) {
            if (i < request.fieldLabels.size())
                column->Add(new (ToolkitHeap()) Label(Column(), request.fieldLabels[i].c_str()));
            auto* field =
                new (ToolkitHeap()) EditField(Column(), 30, request.fields[i].c_str(), 80, 0, 0);
            fields_.push_back(field);
            column->Add(field);
        }
        if (!request.checkText.empty()) {
            check_box_ = new (ToolkitHeap()) CheckBox(Column(), request.checkText.c_str());
            column->Add(check_box_);
        }
        auto* buttons = new (ToolkitHeap()) DialogLayout(LP_CENTRE_X, LP_BELOW);
        AddToLayout(buttons);
        auto* ok = new (ToolkitHeap()) FnAction(static_cast<void*>(this), FnRef(&EntryDialog::OnOk),
                                                1, ActionArgs::List(acInt));
        buttons->Add(new (ToolkitHeap()) PushButton(
            new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT), "&Ok", ok, 1, uibDefault));
        buttons->Add(new (ToolkitHeap()) PushButton(
            new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT), "&Cancel", nullptr, 0, uibClose));
    }

    int OnOk() {
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const char* text =
                static_cast<const char*>(fields_[i]->Information(I_GET_TEXT, nullptr, 0));
            request_.fields[i] = text ? text : "";
        }
        if (check_box_) request_.checked = check_box_->IsSelected();
        if (check_(request_) == EntryCheck::Accept) {
            confirmed = true;
            if (guiObject) guiObject->TakeDownLater(this);
        }
        return 0;
    }

    bool confirmed = false;

private:
    EntryRequest& request_;
    std::function<EntryCheck(const EntryRequest&)> check_;
    std::vector<EditField*> fields_;
    CheckBox* check_box_ = nullptr;
};

}  // namespace

bool RunEntryDialog(EntryRequest& request,
                    const std::function<EntryCheck(const EntryRequest&)>& check) {
    if (entryHook) {
        // The hook plays the operator: a bounded number of tries, as a patient one would.
        for (int tries = 0; tries < 16; ++tries) {
            if (!entryHook(request)) return false;
            if (check(request) == EntryCheck::Accept) return true;
        }
        return false;
    }
    if (!guiObject) return false;
    std::unique_ptr<EntryDialog> dialog(new (ToolkitHeap()) EntryDialog(request, check));
    dialog->Show();
    return dialog->confirmed;
}

EntryDialogHook SetEntryDialogHook(EntryDialogHook hook) {
    EntryDialogHook previous = std::move(entryHook);
    entryHook = std::move(hook);
    return previous;
}

// ---- OperationBox -------------------------------------------------------------------------------

std::unique_ptr<OperationBox> OperationBox::Make(const char* title) {
    std::unique_ptr<OperationBox> box(new OperationBox);
    if (guiObject && !cancelProbe) {
        auto* cancel = new (ToolkitHeap()) SetFlagAction(box->cancelled_);
        box->box_ = new (ToolkitHeap()) WaitBox(title, "", 30, 1, cancel, "&Abort");
        guiObject->PutUp(box->box_);
    }
    return box;
}

OperationBox::~OperationBox() {
    if (box_) {
        if (guiObject && guiObject->IsShown(box_)) guiObject->TakeDown(box_);
        // A box the take-down deleted has left the gui's list.
        if (!guiObject || guiObject->IsKnownWindow(box_)) delete box_;
    }
}

void OperationBox::Show(const char* text) {
    if (box_) box_->SetField(text, 0);
}

bool OperationBox::Cancelled() {
    if (cancelProbe) return cancelProbe();
    if (box_ && guiObject) guiObject->Run(false);
    return cancelled_;
}

void OperationBox::SetCancelProbe(std::function<bool()> probe) { cancelProbe = std::move(probe); }

// ---- names --------------------------------------------------------------------------------------

bool IsRootOnly(const FileSpec& spec) {
    return spec.Count() == 0 && std::strlen(spec.Dir().Str()) == 3;
}

bool IsRootDir(const FileName& name) { return name.IsValid() && std::strlen(name.FullPath()) == 3; }

bool SpecIsSeveral(const FileSpec& spec) {
    return spec.Count() > 1 || (spec.Count() == 1 && spec.Names().At(0).HasWildcards());
}

bool SpecNamesDirectory(const FileSpec& spec) {
    if (SpecIsSeveral(spec)) return false;
    if (spec.Count() == 0) return spec.Dir().IsValid() && spec.Dir().Exists();
    const DirName whole(spec.Name().FullPath());
    return whole.IsValid() && whole.Exists();
}

bool FileExistsAt(const FileSpec& given) {
    FileSpec spec = given;
    ResolveCaptureDir(spec);
    if (SpecNamesDirectory(spec)) return true;
    if (spec.Count() == 0) return false;
    file_iter it(spec, FileAttrHidden | FileAttrDirectory);
    return it.Next().IsValid();
}
