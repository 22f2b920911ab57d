// Capture file naming: every data file the live screens capture takes its name from one global
// capture name, a base name with a three-digit numbered extension that counts up from capture to
// capture ("scan.000", "scan.001", ...), a fixed name, or no name at all, in which case the file
// is named from the date and time when it is made. The name is stored in the system parameter
// "Captured file name" so that it survives restarts, shown in the status bar, and chosen by the
// operator in the "Capture Filename" dialog together with the note written into each capture.
#pragma once
#include <cstdint>
#include <string>

#include "System/filename.h"
#include "System/sysutil.h"

class Dialog;

class CaptureName {
public:
    // The name for the next capture; empty (not valid) means date-and-time naming.
    const FileBase& Name() const { return name_; }
    void SetName(const FileBase& name) { name_ = name; }
    void Clear() { name_.Reset(); }
    bool IsDateTime() const { return !name_.IsValid() || name_.IsEmpty(); }
    // The capture directory ("!:\") with the name as its file part.
    FileName Path() const;

private:
    FileBase name_;
};
extern CaptureName captureName;

// Sets the capture name from a base name: an empty base means date-and-time naming; a numbered
// extension (or none, "0", "00", "000") starts a series past the highest number of that stem in
// the capture directory; any other extension is a fixed name, emptied when that file exists.
// The result goes to "Captured file name".
void NextCaptureFileName(const FileBase& base);
// After a capture: steps the number past the file just written (emptied when the next one is
// taken too, or the name is not numbered).
void AdvanceCaptureFileName();
// At the real-time start-up: the base from "Captured file name", its next name in the status bar.
void InitCaptureFileName();
// The name the next capture file gets: the capture name, or MMDDhhmm of the time with a counted
// extension when the capture name is empty.
FileBase CaptureFileBase(DosTime now);

// The status-bar texts: "Capture: <state>" and the file text ("File: <name>", "Date/Time" when
// there is no name, names over 20 characters as their first 8, "..." and their last 9).
std::string CaptureStateText(const char* state);
std::string CaptureFileText(const FileBase& name);
// Shows the capture state (when given) in field 3 and the next file in field 4 of the status
// bar; only in the real-time context.
void ShowCaptureFile(const FileBase& name, const char* state);

// The note written into every captured file's header ("" with "No Note").
const char* CaptureNote();

// The dialog state kept between openings.
struct CaptureDialogState {
    char nameText[41] = {};
    std::int16_t dateTime = 0;      // 1: date-and-time names
    std::int16_t workDateTime = 0;  // the dialog's working copy, kept on OK
    std::int16_t noNote = 0;        // 1: captures get no note
    char note[80] = {};
};
CaptureDialogState& CaptureDialog();

// Builds and puts up the "Capture Filename" dialog (not modal); answers it.
Dialog* CaptureFileNameDialog();
// The buttons' work: "&Ok" answers false when the name is not valid (the dialog then comes
// back); "Capture" then starts a real-time capture.
bool CaptureDialogOk();
bool CaptureDialogCapture();
