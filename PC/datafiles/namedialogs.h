// The dialogs that ask for file names and check them before they accept: DestinationDialog
// (where an export of the current data file goes, with an optional forced extension) and
// ImportDialog (the file to import and the data file to make). The callers add the text fields
// in a fixed order (directory then file; for an import the source pair then the destination
// pair) and Run the dialog. A refused entry asks whether to try again: Yes keeps the dialog open
// with the entries as typed, No closes it unaccepted.
#pragma once
#include <cstddef>

#include "PC/datafiles/offlinedialog.h"
#include "System/filename.h"

// Forces the extension (without the dot) on a file text in place: everything after its first
// "." becomes the extension unless it already is one (case ignored); a text without a dot gets
// "." and the extension. Never writes past size - 1 characters.
void ForceExtension(char* text, std::size_t size, const char* extension);

// The question for a destination that cannot be taken (null when it can, apart from existing).
const char* DestinationRefusal(const FileName& destination, const FileName& current);
// The same for an import.
const char* ImportRefusal(const FileName& source, const FileName& destination);

// What the questions about a destination decided.
enum class DestinationVerdict { Accept, KeepOpen, GiveUp };
// Refusals as try-again questions (No gives up), then an existing file's overwrite question (No
// keeps the dialog open); asked with the dialog's title.
DestinationVerdict AskAboutDestination(const char* title, const FileName& destination,
                                       const FileName& current);
// The name of a directory text and a file text (invalid without a file part).
FileName JoinName(const char* dir, const char* file);
// The two field texts of a name: its directory and its file part (each at most 80 characters).
void SplitName(const FileName& name, char* dir, char* file);

class DestinationDialog : public OfflineDialog {
public:
    // extension: forced on the file name, or null.
    DestinationDialog(FileName& destination, const char* title, const char* extension);
    void Accept() override;

private:
    FileName& destination_;
    const char* extension_;
};

class ImportDialog : public OfflineDialog {
public:
    ImportDialog(FileName& source, FileName& destination, const char* title);
    void Accept() override;

private:
    FileName& source_;
    FileName& destination_;
};

// A DestinationDialog over the name's directory and file, run; true when a name was accepted
// (it is then in `destination`).
bool ShowDestinationDialog(FileName& destination, const char* title, const char* extension);
// An ImportDialog over the names' directories and files, run.
bool ShowImportDialog(FileName& source, FileName& destination, const char* title);
