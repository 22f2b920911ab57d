// The Utility menu's text commands "ASCII E&xport" and "ASCII I&mport" (UserAsciiExport and
// UserAsciiImport of filecommands.h) over the current off-line file. The export asks "Format",
// "Save Header", the units of the first three images, the columns (one image row per line when
// the row length is a power of two up to 512, else 1 at first) and the destination; the import
// asks the source and destination names. Each keeps the names in the offline list
// ("Import/Export asc ex dest", "Import/Export asc src", "Import/Export asc dest") and runs its
// job. The electrochemistry and force-curve exports are not built: those files are refused with
// a box.
#pragma once

// The columns the export uses for an image of `samples` per line.
int DefaultAsciiColumns(int samples);
