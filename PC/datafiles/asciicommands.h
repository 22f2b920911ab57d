// The Utility menu's text commands "ASCII E&xport" and "ASCII I&mport" (UserAsciiExport and
// UserAsciiImport of filecommands.h) over the current off-line file. Each asks for its file,
// keeps the names in the offline list ("Import/Export asc ex dest", "Import/Export asc src",
// "Import/Export asc dest") and runs its job.
//
// The export dialog with its format, header, units and columns choices is not built yet: the
// export writes the Ascii form with the header in raw units, one line per image row when the
// row length is a power of two up to 512 (else one value per line). Electrochemistry and
// force-curve files go to their own exports (ecforceexport.h).
#pragma once

class FileName;

// The columns the export uses for an image of `samples` per line.
int DefaultAsciiColumns(int samples);

// The import and export paths the offline list keeps (its "Import/Export ..." text entries by
// tag); empty names when the list or the entry is missing.
FileName OfflineTransferPath(int tag);
void KeepOfflineTransferPath(int tag, const FileName& name);
