// The Utility menu's text commands "ASCII E&xport" and "ASCII I&mport" (UserAsciiExport and
// UserAsciiImport of filecommands.h) over the current off-line file. The export asks "Format",
// "Save Header", the units of the first three images, the columns (one image row per line when
// the row length is a power of two up to 512, else 1 at first) and the destination; the import
// asks the source and destination names. Each keeps the names in the offline list
// ("Import/Export asc ex dest", "Import/Export asc src", "Import/Export asc dest") and runs its
// job. Electrochemistry and force-curve files go to their own exports (ecforceexport.h).
#pragma once

class AsciiImport;
class FileName;

// The columns the export uses for an image of `samples` per line.
int DefaultAsciiColumns(int samples);

// Runs the import with the current file closed (asking to save it first): the import may write
// over it. A failed import opens the closed file again; a new file is shown in the Files window.
bool RunAsciiImport(AsciiImport& job);

// Keeps an export's destination as "Import/Export asc ex dest" and, when its directory exists,
// that directory as "Current destination dos path".
void KeepAsciiExportDestination(const FileName& destination);

// The import and export paths the offline list keeps (its "Import/Export ..." text entries by
// tag); empty names when the list or the entry is missing.
FileName OfflineTransferPath(int tag);
void KeepOfflineTransferPath(int tag, const FileName& name);
