#include "PC/datafiles/exportdialogs.h"

#include <cstdio>
#include <cstring>

#include "PC/datafiles/filehand.h"
#include "PC/datafiles/namedialogs.h"
#include "PC/toolkit/messages.h"

// ---- ExportDialog -------------------------------------------------------------------------------

ExportDialog::ExportDialog(const char* title, int* results, FileName& destination,
                           const FileName& current)
    : OfflineTextDialog(title, results, true), destination_(destination), current_(current) {}

void ExportDialog::AddDestinationFields(const char* directoryLabel) {
    SplitName(destination_, dir_, file_);
    destinationField_ = FieldCount();
    AddTextField(directoryLabel, dir_);
    AddTextField("Destination &File:", file_);
}

FileName ExportDialog::TypedDestination() const {
    return JoinName(Field(destinationField_), Field(destinationField_ + 1));
}

bool ExportDialog::DestinationAccepted(const FileName& destination) {
    if (!destination.IsValid() || destination.File().IsEmpty()) {
        SayError("Invalid destination name");
        return false;
    }
    if (!current_.IsEmpty() && std::strcmp(destination.FullPath(), current_.FullPath()) == 0) {
        SayError("Cannot copy onto itself, try again?");
        return false;
    }
    return !FileNameExists(destination) ||
           AskYesNo(GetTitle(), "%s exists, overwrite?", destination.FullPath());
}

void ExportDialog::AcceptWith(const FileName& destination) {
    destination_ = destination;
    OfflineTextDialog::Accept();
}

// ---- PictureExportDialog ------------------------------------------------------------------------

PictureExportDialog::PictureExportDialog(const char* title, int* results, FileName& destination,
                                         const FileName& current, const char* extension)
    : ExportDialog(title, results, destination, current), extension_(extension) {}

void PictureExportDialog::Accept() {
    char* file = Field(destinationField_ + 1);
    if (file != nullptr && std::strchr(file, '.') == nullptr)
        ForceExtension(file, kFieldChars + 1, extension_);
    const FileName destination = TypedDestination();
    switch (AskAboutDestination(GetTitle(), destination, current_)) {
    case DestinationVerdict::KeepOpen: return;
    case DestinationVerdict::GiveUp: Cancel(); return;
    case DestinationVerdict::Accept: break;
    }
    AcceptWith(destination);
}

// ---- AsciiExportDialog --------------------------------------------------------------------------

bool AsciiColumnsValid(int columns) {
    return columns >= 1 && columns <= 512 && (columns & (columns - 1)) == 0;
}

AsciiExportDialog::AsciiExportDialog(const char* title, int* results, FileName& destination,
                                     const FileName& current, int& columns)
    : ExportDialog(title, results, destination, current), columns_(columns) {
    std::snprintf(columnsText_, sizeof columnsText_, "%d", columns);
}

void AsciiExportDialog::AddColumnsField() {
    columnsField_ = FieldCount();
    AddTextField("Number of &Columns:", columnsText_);
}

void AsciiExportDialog::Accept() {
    const FileName destination = TypedDestination();
    int columns = 0;
    const char* text = Field(columnsField_);
    if (text == nullptr || std::sscanf(text, "%d", &columns) != 1 || !AsciiColumnsValid(columns)) {
        SayError("Number of columns must be power of 2");
        return;
    }
    if (!DestinationAccepted(destination)) return;
    columns_ = columns;
    AcceptWith(destination);
}

// ---- SpreadsheetExportDialog and EcExportDialog ---------------------------------------------------

SpreadsheetExportDialog::SpreadsheetExportDialog(const char* title, FileName& destination,
                                                 const FileName& current)
    : ExportDialog(title, nullptr, destination, current) {}

void SpreadsheetExportDialog::Accept() {
    const FileName destination = TypedDestination();
    if (DestinationAccepted(destination)) AcceptWith(destination);
}

EcExportDialog::EcExportDialog(const char* title, FileName& destination, const FileName& current,
                               int& columns)
    : SpreadsheetExportDialog(title, destination, current), columns_(columns) {
    std::snprintf(columnsText_, sizeof columnsText_, "%d", columns);
}

void EcExportDialog::AddColumnsField() {
    columnsField_ = FieldCount();
    AddTextField("Number of &Columns:", columnsText_);
}

void EcExportDialog::Accept() {
    const char* text = Field(columnsField_);
    int columns = 0;
    if (text == nullptr || std::sscanf(text, "%d", &columns) != 1) columns = 0;
    columns_ = columns;
    SpreadsheetExportDialog::Accept();
}
