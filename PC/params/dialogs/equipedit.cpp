#include "PC/params/dialogs/equipedit.h"

#include <stdio.h>  // renameat2
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "PC/hardware/rs232.h"
#include "PC/hardware/rs232plist.h"
#include "PC/hardware/ui/serialports.h"
#include "PC/params/controls/parmcontrol.h"
#include "PC/params/dialogs/equipservices.h"
#include "PC/params/dialogs/microscopeselect.h"
#include "PC/params/dialogs/scannerselect.h"
#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/plists/scanner.h"
#include "PC/params/parm.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"
#include "System/debug.h"

namespace {

constexpr int kNumberedNames = 99;

Action* Handler(EquipmentDialog* dialog, int (EquipmentDialog::*member)()) {
    return new (ToolkitHeap())
        FnAction(static_cast<void*>(dialog), FnRef(member), 1, ActionArgs::List(acInt));
}

heap* WindowHeap() { return guiObject ? guiObject->GuiHeap() : ToolkitHeap(); }

// The serial-port assignment as saved: its change while an equipment file is edited counts as
// an edit of the configuration.
std::string SerialAssignment() {
    rs232_plist list;
    const std::string host = list.HostFileOf(rs232_plist::kFileName);
    std::ifstream in(host, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Moves a file of the equipment directory to a new name; never over an existing file.
bool MoveEquipmentFile(const std::string& from, const std::string& to) {
    const std::string source = EquipmentHostPath(from);
    const std::string target = EquipmentHostPath(to);
    if (source.empty() || target.empty()) return false;
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link refuses an existing target too.
    if (::link(source.c_str(), target.c_str()) != 0) return false;
    ::unlink(source.c_str());
    return true;
}

std::string DefaultFileNameOf(equip_plist& list) { return list.DefaultFileName().Name(); }

// The refusal when every name is taken; the file keeps what it had.
void SayNamesTaken(const std::string& defaultName, bool isNew, const std::string& own) {
    const FileBase base(defaultName.c_str());
    const std::string stem = base.Stem();
    const std::string ext = base.Ext();
    std::string text = "The names " + defaultName + " and " + stem + "0." + ext + " to " + stem +
                       std::to_string(kNumberedNames - 1) + "." + ext + " are all taken in " +
                       EquipmentDirectory().Str() + ".\n";
    text += isNew ? "The new equipment file was not saved." : own + " keeps its name.";
    SayError("%s", text.c_str());
}

}  // namespace

// ---- Names -------------------------------------------------------------------------------------

std::string ChooseEquipFileName(const std::string& defaultName, const std::string& own) {
    const auto free = [&](const std::string& name) {
        return (!own.empty() && strcasecmp(name.c_str(), own.c_str()) == 0) ||
               !EquipmentFileExists(name);
    };
    if (free(defaultName)) return defaultName;
    const FileBase base(defaultName.c_str());
    const std::string stem = base.Stem();
    const std::string ext = base.Ext();
    for (int n = 0; n < kNumberedNames; ++n) {
        const std::string candidate = stem + std::to_string(n) + (ext.empty() ? "" : "." + ext);
        if (free(candidate)) return candidate;
    }
    return {};
}

// ---- Editing a file ----------------------------------------------------------------------------

bool EditEquipFile(EquipFileEntry& entry) {
    const bool isNew = entry.name.empty();
    const std::string oldName = entry.name;
    auto edited = std::make_unique<equip_plist>(nullptr);
    auto original = std::make_unique<equip_plist>(nullptr);
    edited->Init();
    original->Init();
    if (!isNew && (!EquipmentFile(entry.name).IsValid() || edited->Load(entry.name.c_str()) != 0 ||
                   original->Load(entry.name.c_str()) != 0)) {
        SayError("Error reading %s", entry.name.c_str());
        return false;
    }
    const std::string serialBefore = SerialAssignment();

    auto* dialog = new (WindowHeap()) EquipmentDialog(edited.get(), entry.name);
    dialog->Build();
    dialog->Show();
    // Shown from the gui's own fiber the call could not wait: nothing was accepted.
    if (guiObject && guiObject->IsShown(dialog)) guiObject->TakeDown(dialog);
    const bool accepted = dialog->Accepted();
    delete dialog;

    bool result = false;
    if (accepted) {
        edited->Reconcile(false);
        if (edited->IsModified()) {
            Debug("%s modified\n", isNew ? "New" : entry.name.c_str());
            if (!isNew && edited->Save(entry.name.c_str()) != 0) {
                SayError("Error writing %s", entry.name.c_str());
                return false;
            }
            const std::string defaultName = DefaultFileNameOf(*edited);
            const bool rename =
                isNew || (defaultName != DefaultFileNameOf(*original) &&
                          !(EquipmentFile(defaultName) == EquipmentFile(entry.name)));
            std::string target = entry.name;
            if (rename) {
                target = ChooseEquipFileName(defaultName, entry.name);
                if (target.empty()) {
                    SayNamesTaken(defaultName, isNew, entry.name);
                    // An existing file was saved under its own name; a new one was not written.
                    if (isNew) return false;
                    target = entry.name;
                }
            }
            if (isNew) {
                if (edited->Save(target.c_str()) != 0) {
                    SayError("Error writing %s", target.c_str());
                    return false;
                }
                entry.name = target;
            } else if (strcasecmp(target.c_str(), entry.name.c_str()) != 0) {
                Debug("rename %s -> %s\n", entry.name.c_str(), target.c_str());
                if (MoveEquipmentFile(entry.name, target))
                    entry.name = target;
                else
                    SayError("Can't rename %s to %s", entry.name.c_str(), target.c_str());
            }
            entry.ReadHead();
            // The file in force, also when it moved: selecting it again must load it.
            const std::string inForce = SystemEquipmentFile();
            if (strcasecmp(entry.name.c_str(), inForce.c_str()) == 0 ||
                (!isNew && strcasecmp(oldName.c_str(), inForce.c_str()) == 0)) {
                SetSystemEquipmentFile("");
                Debug("force change\n");
            }
            result = true;
        }
    }
    if (SerialAssignment() != serialBefore) {
        SetSystemEquipmentFile("");
        result = true;
    }
    return result;
}

// ---- The dialog --------------------------------------------------------------------------------

EquipmentDialog::EquipmentDialog(equip_plist* list, const std::string& name)
    : Dialog(DF_KEEP), list_(list) {
    const std::string title = "Equipment - " + (name.empty() ? std::string("New") : name);
    SetTitle(title.c_str());
    const char* description = list_->GetDescription();
    if (list_->DescriptionMatches())
        autoDescription_ = true;
    else
        autoDescription_ = !(description && *description);
    list_->Reconcile(autoDescription_);
}

EquipmentDialog::~EquipmentDialog() = default;

void EquipmentDialog::AddRow(UI_WINDOW* column, parm* parameter, Action* changed) {
    column->Add(changed ? new (ToolkitHeap()) ParmControl(parameter, changed)
                        : new (ToolkitHeap()) ParmControl(parameter));
}

void EquipmentDialog::Build() {
    equip_plist& e = *list_;
    const bool first = fixedRows_ == nullptr;
    if (first) {
        fixedRows_ = new (ToolkitHeap()) GroupBox(new (ToolkitHeap()) ColumnLayout(LS_FIT, LS_FIT));
        AddRow(fixedRows_, e.description(), Handler(this, &EquipmentDialog::DescriptionChanged));
        AddRow(fixedRows_, e.controller(), Handler(this, &EquipmentDialog::RulesAndRebuild));
        AddRow(fixedRows_, e.microscope(), Handler(this, &EquipmentDialog::RulesAndRebuild));
        Add(fixedRows_);
        rows_ = new (ToolkitHeap()) GroupBox(new (ToolkitHeap()) ColumnLayout(LS_FIT, LS_FIT));
    } else {
        rows_->Destroy();
    }
    const auto rebuild = [&] { return Handler(this, &EquipmentDialog::RulesAndRebuild); };
    const auto redraw = [&] { return Handler(this, &EquipmentDialog::RulesAndRedraw); };
    const int c = e.GetController();
    const int m = e.GetMicroscope();
    const int x = e.GetExtender();
    if (e.IsMicroscopeTypeA() && c != controllerG4 && c != controllerG4a && c > 0)
        AddRow(rows_, e.extender(), rebuild());
    if (x > 0) AddRow(rows_, e.sensor(), redraw());
    AddRow(rows_, e.ec_pot(), redraw());
    if (m >= 12) AddRow(rows_, e.tip_exchange(), redraw());
    AddRow(rows_, e.vision(), redraw());
    if (m >= 10) AddRow(rows_, e.zoom_system(), redraw());
    if (m >= 9 && m <= 17) AddRow(rows_, e.air_table(), redraw());
    if (m == 13 || m >= 16) AddRow(rows_, e.robot(), nullptr);
    if (m >= 13) AddRow(rows_, e.secs(), nullptr);
    if (m >= 9) AddRow(rows_, e.profiler(), redraw());
    if (e.GetRobot() == robotTrackVireoEquipe) AddRow(rows_, e.number_of_cassettes(), redraw());
    if (advanced_) {
        if (m > 5) AddRow(rows_, e.serial_stage(), nullptr);
        if (FindComPortForEquip(kEquipTypeTempController) > 0)
            AddRow(rows_, e.temp_controller(), nullptr);
        if (e.IsMicroscopeTypeA() && !e.IsLattixExtender()) AddRow(rows_, e.analog_2(), nullptr);
        for (parm* text :
             {static_cast<parm*>(e.scanner_file()), static_cast<parm*>(e.profile_name()),
              static_cast<parm*>(e.controller_dadi()), static_cast<parm*>(e.microscope_dadi()),
              static_cast<parm*>(e.input_dadi()), static_cast<parm*>(e.custom_dadi())})
            AddRow(rows_, text, nullptr);
    }

    if (first) Add(rows_);
    if (first || advanced_) {
        if (buttons_) {
            Subtract(buttons_);
            delete buttons_;
        }
        buttons_ = new (ToolkitHeap()) RowGroup(new (ToolkitHeap()) ColumnLayout(LS_FIT, LS_FIT));
        buttons_->Add(new (ToolkitHeap()) PushButton("&Cancel", 0, uibClose));
        buttons_->Add(new (ToolkitHeap())
                          PushButton("&Scanner", Handler(this, &EquipmentDialog::OnScanner), 0));
        buttons_->Add(new (ToolkitHeap())
                          PushButton("&Ok", Handler(this, &EquipmentDialog::OnOk), 0, uibDefault));
        buttons_->Add(new (ToolkitHeap())
                          PushButton("Serial...", Handler(this, &EquipmentDialog::OnSerial), 0));
        if (!advanced_)
            buttons_->Add(new (ToolkitHeap()) PushButton(
                "&Advanced...", Handler(this, &EquipmentDialog::OnAdvanced), 0));
        Add(buttons_);
    }
    if (screenID != 0) {
        Relayout();
        Redisplay();
    }
}

std::vector<std::string> EquipmentDialog::RowLabels() const {
    std::vector<std::string> labels;
    for (UI_WINDOW* column : {fixedRows_, rows_}) {
        if (!column) continue;
        for (UI_OBJECT* o = column->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
            if (auto* control = dynamic_cast<ParmControl*>(o))
                labels.emplace_back(control->Parameter()->Label());
    }
    return labels;
}

int EquipmentDialog::RulesAndRebuild() {
    list_->Reconcile(autoDescription_);
    Build();
    return 1;
}

int EquipmentDialog::RulesAndRedraw() {
    if (list_->Reconcile(autoDescription_) && guiObject) guiObject->RequestUpdate();
    return 1;
}

int EquipmentDialog::DescriptionChanged() {
    const char* text = list_->GetDescription();
    if (!text || !*text) {
        list_->UpdateDescription();
        if (guiObject) guiObject->RequestUpdate();
    }
    autoDescription_ = list_->DescriptionMatches();
    return 1;
}

int EquipmentDialog::OnScanner() {
    SelectScannerFile(*list_);
    if (guiObject) guiObject->RequestUpdate();
    return 1;
}

int EquipmentDialog::OnSerial() {
    OpenSerialPortDialog();
    Build();
    return 1;
}

int EquipmentDialog::OnAdvanced() {
    advanced_ = true;
    Build();
    return 1;
}

int EquipmentDialog::OnOk() {
    if (list_->GetMicroscope() == microscopeNone) {
        SayError("No microscope type selected");
        return 0;
    }
    const char* scannerText = list_->scanner_file()->GetText();
    const std::string scanner = scannerText ? scannerText : "";
    if (!EquipmentFileExists(scanner)) {
        SayError("No scanner selected");
        return 0;
    }
    scanner_plist scan(nullptr);
    scan.Init();
    if (scan.Load(scanner.c_str()) != 0) {
        SayError("Invalid scanner file '%s'", scanner.c_str());
        return 0;
    }
    const std::int32_t type = scan.scanner_type()->AsLong();
    if (type != 0 && type != list_->RequiredScannerType()) {
        SayError("Incompatible scanner file '%s'", scanner.c_str());
        return 0;
    }
    accepted_ = true;
    if (guiObject) guiObject->TakeDownLater(this);
    return 1;
}
