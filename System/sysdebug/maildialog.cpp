#include "System/sysdebug/maildialog.h"

#include <cstdio>

#include "PC/params/parm.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/text/textwindow.h"
#include "System/debserver.h"
#include "System/sysdebug/sysdebug.h"

namespace {

constexpr int kFieldWidth = 40;
constexpr int kFieldMax = 100;
constexpr int kTextColumns = 55;
constexpr int kTextLines = 14;
constexpr int kTextMax = 20480;

const char* TextOf(parm_text* p) { return p && p->GetText() ? p->GetText() : ""; }
const char* TextOf(const TextField* f) { return f && f->Text() ? f->Text() : ""; }

void Store(parm_text* p, const char* text) {
    if (p) p->SetText(text);
}

}  // namespace

MailDialog::MailDialog(Mode mode)
    : Dialog(mode == Mode::send ? "Send Mail" : "Mail Parms", DF_MODELESS, 0), mode_(mode) {
    const bool settings = mode == Mode::settings;
    reportFlag_ = Psystem && Psystem->mail_errors()->AsLong() == 1;
    recipient_ =
        Field(settings ? "Errors &To" : "&To:", settings ? TextOf(Psystem->mail_errors_to()) : "");
    if (settings) {
        report_ = new (ToolkitHeap()) CheckBox("&Report System Errors to this User",
                                               MemberAction(this, &MailDialog::OnReportToggled, 0),
                                               0, uibNone, reportFlag_ ? 0x80000000u : 0u);
        Add(report_);
    }
    address_ = Field("From &Address:", settings ? TextOf(Psystem->mail_errors_from_address()) : "");
    name_ = Field("From &Name:", settings ? TextOf(Psystem->mail_errors_from_name()) : "");
    if (settings) host_ = Field("Mail &Host:", TextOf(Psystem->mail_errors_mailhost()));
    if (!settings) {
        subject_ = Field("&Subject:", "");
        body_ = new (ToolkitHeap()) TextEdit(kTextColumns, kTextLines, "", kTextMax, 0, 0);
        Add(body_);
    }
    auto* row = new (ToolkitHeap()) RowGroup(0u);
    Add(row);
    row->Add(new (ToolkitHeap()) PushButton("&Ok", MemberAction(this, &MailDialog::OnOk, 0), 0,
                                            uibClose | uibDefault));
    row->Add(new (ToolkitHeap()) PushButton("&Cancel", 0, uibClose));
}

TextField* MailDialog::Field(const char* label, const char* value) {
    Add(new (ToolkitHeap()) Label(label));
    auto* field = new (ToolkitHeap()) EditField(kFieldWidth, value, kFieldMax, 0, 0);
    Add(field);
    return field;
}

int MailDialog::OnReportToggled() {
    reportFlag_ = report_ && report_->IsSelected();
    return 0;
}

int MailDialog::OnOk() {
    const std::string to = TextOf(recipient_);
    const std::string from = TextOf(address_);
    const std::string sender = TextOf(name_);
    if (mode_ == Mode::send) {
        MailRecord(nullptr, to.c_str(), from.c_str(), sender.c_str(), TextOf(subject_),
                   body_ && body_->Text() ? body_->Text() : "");
        return 0;
    }
    const std::string host = TextOf(host_);
    if (Psystem) {
        Psystem->mail_errors()->SetLong(reportFlag_ ? 1 : 0);
        Store(Psystem->mail_errors_to(), to.c_str());
        Store(Psystem->mail_errors_from_address(), from.c_str());
        Store(Psystem->mail_errors_from_name(), sender.c_str());
        Store(Psystem->mail_errors_mailhost(), host.c_str());
    }
    MailConfigure(host.c_str(), reportFlag_ ? to.c_str() : nullptr, from.c_str(), sender.c_str());
    SaveSystemParNow();
    return 0;
}

void ShowSendMail() {
    if (guiObject) guiObject->PutUp(new (guiObject->GuiHeap()) MailDialog(MailDialog::Mode::send));
}

void ShowMailParms() {
    if (guiObject)
        guiObject->PutUp(new (guiObject->GuiHeap()) MailDialog(MailDialog::Mode::settings));
}
