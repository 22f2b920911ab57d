#include "System/sysdebug/bugreport.h"

#include <cstdio>
#include <cstring>

#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/text/textwindow.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/filespec.h"
#include "System/sysdebug/hidden.h"
#include "System/sysutil.h"

namespace {

constexpr int kNameWidth = 25;
constexpr int kNameMax = 30;
constexpr int kTextColumns = 55;
constexpr int kTextLines = 14;
constexpr int kTextMax = 20480;
constexpr std::size_t kComputerNameBuffer = 128;

std::string Date(DosTime t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u/%02u/%04u", t.Month(), t.Day(), t.Year());
    return text;
}

// ",last,first,," or ",whole,,,".
std::string NameFields(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const auto blank = name.rfind(' ');
    if (blank == std::string::npos) return "," + name + ",,,";
    return "," + name.substr(blank + 1) + "," + name.substr(0, blank) + ",,";
}

// The report goes to q: when that drive holds anything, else to the current directory.
FileName ReportFile() {
    FileName file("q:\\");
    file_iter search(FileSpec("q:\\*.*"));
    search.Next();
    if (!search.Valid()) file.SetDir(driveTable.CurrentDir());
    FileBase base;
    base.Set("bug.txt");
    file.SetFile(base);
    return file;
}

BugReportContext ProgramContext() {
    BugReportContext c;
    c.version = IdentityString(IdentityVersion);
    c.today = DosTime::Now();
    c.programStamp = ProgramFileStamp();
    try {
        char host[kComputerNameBuffer] = {};
        ComputerName(host, sizeof host);
        c.computerName = host;
        c.hasComputerName = true;
    } catch (...) {
        Debug("Error in sysdebug adding system name to bug report.\n");
    }
    return c;
}

}  // namespace

std::string BugReportRecord(const std::string& name, const std::string& description, bool feature,
                            const char* abortDump, const BugReportContext& context) {
    std::string r = feature && !abortDump ? "Feature" : "TBP";
    r += "," + context.version + "," + Date(context.today) + NameFields(name);
    if (context.hasComputerName) r += " Computer name: " + context.computerName;
    r += "\r\n\"";
    for (char c : description) r += c == '"' ? '\'' : c;
    r += "\r\n\r\n";
    if (abortDump) {
        r += "AbortDump: ";
        r += abortDump;
    } else {
        const DosTime s = context.programStamp;
        char line[128];
        std::snprintf(line, sizeof line, "Report Version %s %02u/%02u/%04u %02u:%02u:%02u\r\n",
                      context.version.c_str(), s.Month(), s.Day(), s.Year(), s.Hours(), s.Minutes(),
                      s.Seconds());
        r += line;
    }
    r += "\r\n\"\r\n";
    return r;
}

BugReportDialog::BugReportDialog(const char* abortDump)
    : Dialog("Bug Report", DF_MODELESS, 0),
      dump_(abortDump ? abortDump : ""),
      hasDump_(abortDump != nullptr) {
    Add(new (ToolkitHeap()) Label("&Name:"));
    name_ = new (ToolkitHeap()) EditField(kNameWidth, "", kNameMax, 0, 0);
    Add(name_);
    Add(new (ToolkitHeap()) Label("&Description:"));
    description_ = new (ToolkitHeap()) TextEdit(kTextColumns, kTextLines, "", kTextMax, 0, 0);
    Add(description_);
    if (hasDump_) {
        Add(new (ToolkitHeap()) Label("&Abort Dump:"));
        Add(new (ToolkitHeap()) TextEdit(kTextColumns, kTextLines, dump_.c_str(),
                                         static_cast<int>(dump_.size()) + 1, 0, 0));
    }
    auto* row = new (ToolkitHeap()) RowGroup(0u);
    Add(row);
    row->Add(new (ToolkitHeap()) PushButton(
        "&Ok",
        new (ToolkitHeap()) FnAction(static_cast<void*>(this), FnRef(&BugReportDialog::OnOk), 1,
                                     ActionArgs::List(acInt)),
        0, uibDefault));
    row->Add(new (ToolkitHeap()) PushButton("&Cancel", 0, uibClose));
    if (!hasDump_) {
        feature_ = new (ToolkitHeap()) CheckBox("&Feature request");
        Add(feature_);
    }
}

int BugReportDialog::OnOk() {
    const std::string name = name_->Text() ? name_->Text() : "";
    if (name.empty()) {
        SayError("Please enter your name");
        name_->Event(UI_EVENT(S_CURRENT, 0));
        return 0;
    }
    std::string description = description_->Text() ? description_->Text() : "";
    if (description.empty()) {
        SayError("Please enter a description of what you were doing");
        return 0;
    }
    const FileName file = ReportFile();
    std::FILE* out = std::fopen(file.HostPath().c_str(), "a+b");
    if (!out) {
        SayError("Cannot open file %s", file.FullPath());
        return 0;
    }
    const std::string record =
        BugReportRecord(name, description, feature_ && feature_->IsSelected(),
                        hasDump_ ? dump_.c_str() : nullptr, ProgramContext());
    std::fwrite(record.data(), 1, record.size(), out);
    std::fclose(out);
    if (guiObject) guiObject->TakeDownLater(this);
    if (file.Drive() != 'q')
        SayMessage("Bug Report", "Please submit bug report file %s\n%s\n%s", file.FullPath(),
                   BugReportDepartment().c_str(), BugReportAddress().c_str());
    return 0;
}

void ShowBugReport() {
    if (guiObject) guiObject->PutUp(new (guiObject->GuiHeap()) BugReportDialog);
}

void ShowAbortBugReport(const char* dumpText) {
    if (guiObject) guiObject->PutUp(new (guiObject->GuiHeap()) BugReportDialog(dumpText));
}
