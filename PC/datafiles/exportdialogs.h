// The export dialogs: choice lists over the caller's results array, then the destination fields
// (directory, file). The picture dialogs force their extension when the file text has no dot and
// ask their questions (try again, overwrite); the ASCII dialog reads its columns field first and
// reports its refusals with an error box, staying open.
#pragma once
#include "PC/datafiles/offlinedialog.h"
#include "System/filename.h"

class ExportDialog : public OfflineTextDialog {
public:
    // current: the file exported, which the destination must not be.
    ExportDialog(const char* title, int* results, FileName& destination, const FileName& current);

    // The destination fields, filled from the destination (added after the other fields).
    void AddDestinationFields(const char* directoryLabel = "Destination Dos &Directory:");

protected:
    // The destination of the two destination fields.
    FileName TypedDestination() const;
    // The checks of a typed destination told with error boxes (empty, the exported file itself),
    // then the overwrite question; false keeps the dialog open.
    bool DestinationAccepted(const FileName& destination);
    // Copies the choices into the results and closes with OK.
    void AcceptWith(const FileName& destination);

    FileName& destination_;
    FileName current_;
    int destinationField_ = -1;
    char dir_[kFieldChars + 1] = {};
    char file_[kFieldChars + 1] = {};
};

// TIFF or JPEG: the extension ("tif", "jpg") is set on a file text without a dot.
class PictureExportDialog : public ExportDialog {
public:
    PictureExportDialog(const char* title, int* results, FileName& destination,
                        const FileName& current, const char* extension);
    void Accept() override;

private:
    const char* extension_;
};

class AsciiExportDialog : public ExportDialog {
public:
    // columns: shown at first, set to the columns typed when the dialog accepts.
    AsciiExportDialog(const char* title, int* results, FileName& destination,
                      const FileName& current, int& columns);
    void Accept() override;

    // Adds the columns field (before the destination fields).
    void AddColumnsField();

private:
    char columnsText_[kFieldChars + 1] = {};
    int columnsField_ = -1;
    int& columns_;
};

// The force-curve export's dialog: check boxes of its own (their actions keep the choices) and
// the destination, checked as the ASCII export's is.
class SpreadsheetExportDialog : public ExportDialog {
public:
    SpreadsheetExportDialog(const char* title, FileName& destination, const FileName& current);
    void Accept() override;
};

// The electrochemistry export's dialog: a columns field before the destination. Any number is
// taken (the export limits it); a text that does not read as one counts as 0.
class EcExportDialog : public SpreadsheetExportDialog {
public:
    EcExportDialog(const char* title, FileName& destination, const FileName& current, int& columns);
    void AddColumnsField();
    void Accept() override;

private:
    char columnsText_[kFieldChars + 1] = {};
    int columnsField_ = -1;
    int& columns_;
};

// The columns the ASCII export accepts: 1 to 512 and a power of two (so that every chunk but an
// image's last ends on a line end).
bool AsciiColumnsValid(int columns);
