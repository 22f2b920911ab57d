// The Utility menu's picture commands "TIFF &Export", "JPEG &Export" and "TIFF &Import"
// (UserTiffExport, UserJpegExport and UserTiffImport of filecommands.h). Each asks for its file,
// keeps the name in the offline list ("Import/Export tiff ex dest", "Export jpeg ex dest",
// "Import/Export tiff src"; "Import/Export tiff dest" is the import's) and an export's directory
// in the system list's "Current destination dos path", runs its job and tells the file manager
// of the file it made.
//
// The export dialogs ask "Background" ("Normal", "Reverse") and the destination; in the one-image
// view of a file of a single image, TIFF also asks "TIFF Type" and JPEG "Source" ("Screen",
// "File"). RunTiffExport and RunJpegExport take every choice.
#pragma once
#include "System/filename.h"

// What an export dialog chooses.
struct PictureExportChoice {
    FileName destination;
    bool reverse = false;   // "Background": "Reverse"
    bool imagePro = false;  // "TIFF Type": "ImagePro File"
    bool screen = true;     // "Source": "Screen" (else "File", the current image)
};

// The exports once their dialog was answered: keep the destination, run the job, note the new
// file. True when the file was written.
bool RunTiffExport(const PictureExportChoice& choice);
bool RunJpegExport(const PictureExportChoice& choice);

// The offline list's entries of the picture commands.
constexpr int kTagTiffSource = 0x10d7;       // "Import/Export tiff src"
constexpr int kTagTiffDestination = 0x10d8;  // "Import/Export tiff dest"
constexpr int kTagTiffExport = 0x10d9;       // "Import/Export tiff ex dest"
constexpr int kTagJpegExport = 0x10da;       // "Export jpeg ex dest"

// The text of an offline-list entry as a file name (empty without the list or the entry), and
// the storing of one (nothing without them).
FileName OfflinePathEntry(int tag);
void SetOfflinePathEntry(int tag, const char* text);
