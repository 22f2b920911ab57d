// The Utility menu's text commands "ASCII E&xport" and "ASCII I&mport" (UserAsciiExport and
// UserAsciiImport of filecommands.h) over the current off-line file. Each asks for its file,
// keeps the names in the offline list ("Import/Export asc ex dest", "Import/Export asc src",
// "Import/Export asc dest") and runs its job.
//
// The export dialog with its format, header, units and columns choices is not built yet: the
// export writes the Ascii form with the header in raw units, one line per image row when the
// row length is a power of two up to 512 (else one value per line). The electrochemistry and
// force-curve exports are not built: those files are refused with a box.
#pragma once

// The columns the export uses for an image of `samples` per line.
int DefaultAsciiColumns(int samples);
