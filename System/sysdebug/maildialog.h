// The mail dialogs of the developer menu: "Send Mail" composes one message that the debug
// server's mailer sends; "Mail Parms" edits the five mail settings of the system list, hands
// them to the mailer and saves system.par.
#pragma once
#include "PC/toolkit/dialog/dialog.h"

class CheckBox;
class TextField;
class UI_TEXT;

class MailDialog : public Dialog {
public:
    enum class Mode { send, settings };
    explicit MailDialog(Mode mode);
    int OnOk();
    int OnReportToggled();

    TextField* Recipient() const { return recipient_; }
    TextField* SenderAddress() const { return address_; }
    TextField* SenderName() const { return name_; }
    TextField* Host() const { return host_; }
    TextField* Subject() const { return subject_; }
    UI_TEXT* Body() const { return body_; }
    CheckBox* ReportBox() const { return report_; }
    bool ReportFlag() const { return reportFlag_; }

private:
    TextField* Field(const char* label, const char* value);

    Mode mode_;
    bool reportFlag_ = false;
    TextField* recipient_ = nullptr;
    TextField* address_ = nullptr;
    TextField* name_ = nullptr;
    TextField* host_ = nullptr;
    TextField* subject_ = nullptr;
    UI_TEXT* body_ = nullptr;
    CheckBox* report_ = nullptr;
};

void ShowSendMail();
void ShowMailParms();
