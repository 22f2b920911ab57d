#include "PC/hardware/ui/serialports.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "PC/graphics/access/access.h"
#include "PC/hardware/rs232.h"
#include "PC/hardware/secsportfile.h"
#include "PC/params/controls/parmcontrol.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"

namespace {

std::unique_ptr<rs232_plist> editCopy;
SerialPortConfigWindow* currentConfigWindow = nullptr;

constexpr const char* kNoAccessText =
    "You must have Service Access enabled\nto Edit Serial Port Configurations";

heap* WindowHeap() { return guiObject ? guiObject->GuiHeap() : ToolkitHeap(); }

// The windows' actions may show further windows and wait for them, so each runs in a fiber of
// its own on the core thread.
template <class W>
Action* Handler(W* window, int (W::*member)()) {
    return new (ToolkitHeap())
        FnAction(static_cast<void*>(window), FnRef(member), 1, ActionArgs::List(acInt));
}

int LastPort() {
    RS232Manager* manager = GetRS232Manager();
    return manager ? manager->MaxIndex() : rs232_plist::kComCount - 1;
}

// Shows the window and waits until it has been taken down, then deletes it. From the gui's own
// fiber the window cannot be waited for: it is put up and deleted when closed.
void ShowAndDelete(Dialog* window) {
    window->Show();
    if (guiObject && guiObject->IsShown(window)) {
        window->SetStatusFlags(DF_DELETE, 0);
        return;
    }
    delete window;
}

}  // namespace

rs232_plist* SerialEditCopy() { return editCopy.get(); }

SerialPortConfigWindow* CurrentSerialPortConfigWindow() { return currentConfigWindow; }

std::vector<std::string> ReconcilePortList(rs232_plist& list, int maxIndex, int secsPort,
                                           int editedPort, bool& secsChanged) {
    std::vector<std::string> texts;
    maxIndex = std::min(maxIndex, rs232_plist::kComCount - 1);
    for (int i = 0; i <= maxIndex; ++i) {
        parm_select* type = list.Port(i + 1, kRs232EquipType);
        const bool isSecs = type->get_value() == kEquipSecsGem;
        if (secsPort == i && editedPort == i) secsChanged = true;
        if (isSecs && i != secsPort)
            type->set_value(kEquipTypeNotUsed);
        else if (!isSecs && i == secsPort)
            type->set_value(kEquipSecsGem);
        char text[64];
        std::snprintf(text, sizeof text, "COM %d   %s", i + 1, type->ItemText(type->get_value()));
        texts.push_back(text);
    }
    return texts;
}

// ---- The configuration window ------------------------------------------------------------------

SerialPortConfigWindow::SerialPortConfigWindow() : Dialog("Serial Port Configuration", DF_KEEP) {
    SecsConfigFileName(fileName_);
    currentConfigWindow = this;
}

SerialPortConfigWindow::~SerialPortConfigWindow() {
    if (changed_)
        SayMessage("Configuration Change", "%s", "Serial Port Configuration has changed.");
    editCopy.reset();
    if (currentConfigWindow == this) currentConfigWindow = nullptr;
}

int SerialPortConfigWindow::Show() { return Dialog::Show(); }

void SerialPortConfigWindow::Build() {
    editCopy = std::make_unique<rs232_plist>(nullptr);
    editCopy->InitParms();
    // A missing or foreign file leaves the defaults, which the fill then saves.
    editCopy->Load(rs232_plist::kFileName);
    const bool first = list_ == nullptr;
    FillPortList(-1);
    if (!first) return;
    Add(list_);
    auto* row = new (ToolkitHeap()) RowGroup(std::uint32_t{0});
    row->Add(new (ToolkitHeap())
                 PushButton("Edit", Handler(this, &SerialPortConfigWindow::EditPort), 0, uibNone));
    row->Add(new (ToolkitHeap()) PushButton(
        "View", Handler(this, &SerialPortConfigWindow::ViewPort), 0, uibDefault));
    row->Add(new (ToolkitHeap()) PushButton("Done", 0, uibClose));
    Add(row);
    buttonRow_ = row;
}

void SerialPortConfigWindow::FillPortList(int editedPort) {
    serCommManager.secsChanged = 0;
    if (!list_) {
        list_ =
            new (ToolkitHeap()) UI_LIST_BOX(new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT),
                                            24, -5, 1, LF_ROWS | LF_ENTER_DOUBLE, LOPT_VSCROLL);
        list_->AddActivateAction(Handler(this, &SerialPortConfigWindow::ViewPort));
    }
    bool secsChanged = false;
    const std::vector<std::string> texts =
        ReconcilePortList(*editCopy, LastPort(), ReadSecsPort(), editedPort, secsChanged);
    serCommManager.secsChanged = secsChanged ? 1 : 0;
    for (std::size_t i = 0; i < texts.size(); ++i)
        list_->AddObject(new (ToolkitHeap())
                             UiTextItem(texts[i].c_str(), static_cast<std::int32_t>(i), 0));
    // Kept on every fill: the list now follows the SECS driver's file.
    editCopy->Save(rs232_plist::kFileName);
}

int SerialPortConfigWindow::CurrentPort() const {
    UI_OBJECT* current = list_ ? list_->Current() : nullptr;
    return current ? current->UserData() : -1;
}

int SerialPortConfigWindow::EditPort() {
    const int port = CurrentPort();
    if (port < 0) return 0;
    if (!opaccess::ServiceAccessOn()) {
        SayMessage("Error", "%s", kNoAccessText);
        return 0;
    }
    // What an earlier cancelled edit left in the copy is dropped.
    editCopy->Load(rs232_plist::kFileName);
    serCommManager.updated = 0;
    auto* setup = new (WindowHeap()) PortSetupWindow(port, true);
    setup->Build();
    ShowAndDelete(setup);
    if (!serCommManager.updated) return 0;
    changed_ = true;
    list_->Information(I_DESTROY, nullptr, 0);
    FillPortList(port);
    if (list_->screenID != 0) {
        list_->Event(UI_EVENT(S_RESIZE, 0));
        list_->Redisplay();
    }
    serCommManager.UpdateSerComm();
    return 1;
}

int SerialPortConfigWindow::ViewPort() {
    const int port = CurrentPort();
    if (port < 0) return 0;
    editCopy->Load(rs232_plist::kFileName);
    auto* setup = new (WindowHeap()) PortSetupWindow(port, false);
    setup->Build();
    ShowAndDelete(setup);
    return 1;
}

int SerialPortConfigWindow::ReadSecsPort() { return ::ReadSecsPort(fileName_.FullPath()); }

const char* SerialPortConfigWindow::ReadSecsBaud() { return ::ReadSecsBaud(fileName_.FullPath()); }

// ---- The set-up window -------------------------------------------------------------------------

PortSetupWindow::PortSetupWindow(int port, bool edit)
    : Dialog(edit ? "Edit Port Setup" : "View Port Setup", DF_KEEP), port_(port), edit_(edit) {
    SecsConfigFileName(fileName_);
    serCommManager.updated = 0;
    InitDefaults();
}

PortSetupWindow::~PortSetupWindow() = default;

int PortSetupWindow::Show() { return Dialog::Show(); }

void PortSetupWindow::InitDefaults() {
    // Choice indexes: baud 110..115200 (0..11), word size 7/8, stop bits 1/2, parity O/E/N.
    constexpr DefaultsRecord b1200 = {4, 1, 0, 2}, b9600 = {7, 1, 0, 2}, b19200 = {8, 1, 0, 2},
                             b57600 = {10, 1, 0, 2}, b19200Even = {8, 1, 0, 1},
                             b9600Seven = {7, 0, 0, 0};
    defaults_ = {
        b1200,  b19200, b19200, b19200,     b9600,      b19200, b1200, b19200, b9600,
        b19200, b19200, b57600, b19200Even, b19200Even, b9600,  b9600, b9600,  b9600,
        b9600,  b9600,  b9600,  b9600Seven, b19200,     b57600, b9600, b9600,  b9600,
    };
}

parm_select* PortSetupWindow::Field(int field) const { return editCopy->Port(port_ + 1, field); }

int PortSetupWindow::EquipType(int port) {
    return editCopy ? editCopy->Port(port + 1, kRs232EquipType)->get_value() : kEquipTypeNotUsed;
}

void PortSetupWindow::SetEquipType(int port, int type) {
    if (editCopy) editCopy->Port(port + 1, kRs232EquipType)->set_value(type);
}

int PortSetupWindow::BaudIndex(const char* text) { return SecsBaudChoice(text); }

void PortSetupWindow::Build() {
    SetStatusFlags(DF_MODAL, 0);
    if (EquipType(port_) == kEquipSecsGem && currentConfigWindow) {
        // The driver's own rate; one that is none of the choices shows as the first.
        fileBaud_ = currentConfigWindow->ReadSecsBaud();
        Field(kRs232Baud)->set_value(std::max(BaudIndex(fileBaud_.c_str()), 0));
        shownBaud_ = Field(kRs232Baud)->ItemText(Field(kRs232Baud)->get_value());
    }
    const bool first = controls_ == nullptr;
    if (first) {
        auto* group = new (ToolkitHeap()) RowGroup(std::uint32_t{0});
        for (int field : {kRs232Baud, kRs232Parity, kRs232WordSize, kRs232StopBits})
            group->Add(new (ToolkitHeap()) ParmControl(Field(field)));
        group->Add(new (ToolkitHeap()) ParmControl(
            Field(kRs232EquipType), Handler(this, &PortSetupWindow::EquipmentChanged)));
        group->Enable(edit_);
        Add(group);
        controls_ = group;
    }
    if (!first) return;
    auto* row = new (ToolkitHeap()) RowGroup(std::uint32_t{0});
    if (edit_) {
        row->Add(new (ToolkitHeap())
                     PushButton("&Ok", Handler(this, &PortSetupWindow::Accept), 0, uibDefault));
        row->Add(new (ToolkitHeap()) PushButton("&Cancel", 0, uibClose));
    } else {
        row->Add(new (ToolkitHeap())
                     PushButton("Close", Handler(this, &PortSetupWindow::Accept), 0, uibDefault));
    }
    Add(row);
    buttonRow_ = row;
}

int PortSetupWindow::EquipmentChanged() {
    const int type = EquipType(port_);
    if (type == kEquipTypeNotUsed || type < 0 || type >= kEquipTypeCount) return 0;
    const DefaultsRecord& d = defaults_[type];
    Field(kRs232Baud)->set_value(d[0]);
    Field(kRs232Parity)->set_value(d[3]);
    Field(kRs232WordSize)->set_value(d[1]);
    Field(kRs232StopBits)->set_value(d[2]);
    if (guiObject) guiObject->RequestUpdate();
    std::string name = EquipTypeNames[type];
    if (type == kEquipUps) name += " (APC)";
    SayMessage("Equipment Change", "Default parameters have been set for the %s.", name.c_str());
    return 1;
}

int PortSetupWindow::Accept() {
    if (edit_) {
        const int type = EquipType(port_);
        // One port per equipment type ("NOT USED" included).
        for (int i = 0; i <= LastPort(); ++i)
            if (i != port_ && EquipType(i) == type) SetEquipType(i, kEquipTypeNotUsed);
        editCopy->Save(rs232_plist::kFileName);
        const std::string chosen = Field(kRs232Baud)->ItemText(Field(kRs232Baud)->get_value());
        const int secsPort = currentConfigWindow ? currentConfigWindow->ReadSecsPort() : -1;
        const bool secsEdited = type == kEquipSecsGem;
        if (secsEdited || secsPort == port_) {
            // A driver rate that none of the choices could show stays unless it was changed.
            const char* write =
                SecsBaudToWrite(fileBaud_.c_str(), shownBaud_.c_str(), chosen.c_str());
            if (!secsEdited) port_ = -1;
            WriteSecsConfig(write);
            if (!write)
                SayWarning(
                    "The SECS driver's baud rate \"%s\" is none of the port's rates:\n"
                    "it was kept.",
                    fileBaud_.c_str());
        }
        serCommManager.updated = 1;
    }
    if (guiObject) guiObject->TakeDownLater(this);
    return 1;
}

void PortSetupWindow::WriteSecsConfig(const char* baudText) {
    ::WriteSecsConfig(fileName_.FullPath(), port_ + 1, baudText);
}

int ShowSerialPortConfiguration() {
    auto* window = new (WindowHeap()) SerialPortConfigWindow;
    window->Build();
    ShowAndDelete(window);
    return 0;
}
